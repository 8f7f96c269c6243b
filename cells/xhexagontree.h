#pragma once

#include "cells/xcellpicture.h"

#include <QBrush>
#include <QList>
#include <QPair>
#include <QPen>
#include <QPointF>
#include <QString>

#include <memory>

class QPainter;
class QParallelAnimationGroup;
class XCellHost;
class XHexagon;
class XPlaceIndex;

// One storage cell: the nodes linked to its root. The cell keeps no member
// list; its members are the nodes reachable from the root over the links.
// Deleting the cell deletes the root and with it every node still linked.
//
// The layout operations run with the main window's lock held for writing,
// the queries with it held for reading; the cell has no lock of its own.
class XHexagonTree
{
public:
    XHexagonTree(XCellHost* owner, XHexagon* root);
    // A named root at centre; its folder is made when missing, name as given.
    XHexagonTree(QString name, XCellHost* owner, QPointF centre);
    // With makeDir the name is numbered on a clash and the folder made;
    // without it no folder is touched and the root stays unnamed.
    XHexagonTree(QString name, XCellHost* owner, QPointF centre, qreal radius, QBrush brush,
                 QPen pen, bool makeDir);
    XHexagonTree(QString name, XCellHost* owner, QPointF centre, qreal radius, bool makeDir);
    ~XHexagonTree();

    XHexagonTree(const XHexagonTree&) = delete;
    XHexagonTree& operator=(const XHexagonTree&) = delete;

    QString getTreeKey() const { return m_strTreeKey; }
    XHexagon* getRootNode() const { return m_pRootNode; }
    QString getRootNodeName() const;
    bool hasRootNode() const;
    bool isNull() const { return m_pRootNode == nullptr; }
    bool isExpand() const { return m_bIsExpand; }
    bool isLockmove() const { return m_bIsLockmove; }
    bool isHovered() const { return m_bIsHovered; }
    void getAllNodes(QList<XHexagon*>& list) const;
    // getAllNodes, walked again only after a node was linked or unlinked
    // anywhere (XHexagon::linkChanges): the painters ask on every paint.
    // GUI thread.
    const QList<XHexagon*>& nodesNow() const;
    bool hasNode(XHexagon* node) const;
    XHexagon* hitNode(QPointF point) const;
    bool checkNearReducedRoot(XHexagon* node) const;

    void setLockmove(bool lock) { m_bIsLockmove = lock; }
    void setHovered(bool hovered) { m_bIsHovered = hovered; }

    // Side 0 takes the first free side of dest; 1 to 6 must be free.
    bool addNodeToNode(XHexagon* dest, XHexagon* src, int side);
    bool attachNode(XHexagon* dest, XHexagon* src, int side);
    bool moveClusterNextTo(XHexagon* dest, XHexagon* src, int side);
    bool detachNode(XHexagon* node);
    // Whether the nodes present in around[1..6] (the six neighbours of one
    // place, by side) are joined into one group by links among themselves.
    static bool standTogether(XHexagon* const around[7]);
    bool findFreeBorders(XHexagon* dragged, QList<QPair<XHexagon*, int>>* out);
    void updateLayout(bool relayout);
    // For a run of attaches (loading a cell): while deferred, a successful
    // addNodeToNode places and links only what it attaches, and ending the
    // deferral lays the cell out once, as the run's last attach would have.
    // Only the attach operations may change the cell meanwhile.
    void deferLayout(bool defer);
    bool isLayoutDeferred() const { return m_bLayoutDeferred; }

    void draw(QPainter* painter);
    // draw() in two steps, for painting several cells as one (XCellStack):
    // true with *blit when the cell is to be drawn from its picture, which
    // the caller blits; false when drawNodesNow is to paint it node by node.
    bool preparePicture(QPainter* painter, XCellPicture::Blit* blit);
    void drawNodesNow(QPainter* painter);
    void expandNode();
    void reduceNode(bool animate);
    void startShowAnimation();
    void startLeaveAnimation();
    void startNodeShowAnimation(XHexagon* node);
    void releaseAnimations();
    bool renameRootNode(QString name, bool checkDir);

private:
    void initRoot(QString name, XHexagon* root, bool makeDir, bool numbered);
    QList<XHexagon*> plainMembers() const;
    // Links src at side d of dest, and to the two neighbours of dest that
    // flank that side.
    void linkAtSide(XHexagon* dest, XHexagon* src, int side);
    // Links node to every member of dest's cluster standing next to it.
    void closeLinks(XHexagon* dest, XHexagon* node);
    // The member of node's cluster on the grid place `place`.
    XHexagon* memberAt(XHexagon* node, QPointF place);
    // Keeps the place index on node's anchor; drops the index when it can
    // no longer know the cluster.
    void indexPlace(XHexagon* node);
    // A new place index of dest's cluster and of the piece about to join it.
    void indexJoin(XHexagon* dest, const QList<XHexagon*>& piece);

    XCellHost* m_pOwnerWnd = nullptr;
    QString m_strTreeKey;
    XHexagon* m_pRootNode = nullptr;
    bool m_bIsLockmove = false;
    bool m_bIsExpand = true;
    bool m_bIsHovered = false;
    QParallelAnimationGroup* m_pShowAnimationGroup = nullptr;
    QParallelAnimationGroup* m_pLeaveAnimationGroup = nullptr;
    QParallelAnimationGroup* m_pExpandAnimationGroup = nullptr;
    QParallelAnimationGroup* m_pReduceAnimationGroup = nullptr;

    bool m_bLayoutDeferred = false;
    bool m_bLayoutOwed = false;
    // While the layout is deferred, and while a moved cluster joins: the
    // members by the grid square their anchor lies in. Null otherwise, or
    // once the cell changed in a way it does not follow.
    std::unique_ptr<XPlaceIndex> m_pPlaceIndex;
    // The whole cell as one picture while none of its nodes changes.
    std::unique_ptr<XCellPicture> m_picture;
    // nodesNow's walk: its root and the link changes then.
    mutable QList<XHexagon*> m_nodesNow;
    mutable const XHexagon* m_nodesNowRoot = nullptr;
    mutable quint64 m_nodesNowStamp = 0;
};
