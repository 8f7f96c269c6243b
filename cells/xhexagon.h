#pragma once

#include "cells/xclusterwalk.h"
#include "cells/xgradientstyle.h"

#include <QBrush>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QAbstractAnimation;
class QFontMetrics;
class QPainter;
class QParallelAnimationGroup;
class QPropertyAnimation;
class XCellHost;
class XHexagonTree;

// One hexagonal node of a storage cell: the cell's root or a stored file or
// folder. Nodes on touching grid places hold reciprocal links to each other;
// a cell finds its members by walking those links from its root.
//
// Sides: 1 left, 2 upper left, 3 upper right, 4 right, 5 lower right,
// 6 lower left; side s faces side s + 3 (mod 6) of the neighbour.
//
// Deleting a node deletes its whole connected cluster. A node that is to go
// alone must first be unlinked by its cell.
//
// Threads. A node in a cell is shared by the GUI thread and the file engine's
// worker, and the main window's lock (XCellHost::cellLock) says who may touch it:
// - Links, cell pointer, geometry (centre, anchor, radius, corners) and mark
//   flags: the worker writes them only while it holds the lock for writing
//   (attaching, detaching, laying a cell out); the GUI thread while it holds
//   the lock in either mode (drags, painting's marks, and the animations,
//   whose ticks take it for reading: XNodeAnimation).
// - Texts, icon, paths, key, root flag, show type, hover, lit sides, the
//   opacities and the other animated properties: written on the GUI thread
//   while it holds the lock in either mode; by the worker only under the lock
//   held for writing (the icon read again when a node is attached).
// - The worker reads a node in a cell only while it holds the lock for
//   writing; the GUI thread, the lock's only reader, while it holds it in
//   either mode. So the worker never meets the GUI thread on a node.
// No thread asks for the lock for writing while it holds it for reading; the
// GUI thread holds it for reading around nested event loops (the context
// menu), in which animations tick and take it for reading again.
// A node in no cell (a drag's copy, a dropped file's node before it is
// attached) belongs to the thread that made it.
// One image a node's painting put on the painter: an image at a point, an
// image into a rectangle or a pixmap into a rectangle, at an opacity. A
// shared image (one of the window's) is read when drawn, not copied.
struct XNodeBlit
{
    enum Kind
    {
        ImageAt,
        ImageIn,
        PixmapIn
    };
    Kind kind = ImageAt;
    const QImage* shared = nullptr;
    QImage image;
    QPixmap pixmap;
    QRectF target;
    double opacity = 1.0;
};

class XHexagon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QPointF heartpos READ getHeartpos WRITE setHeartpos)
    Q_PROPERTY(QRectF imgRect READ getImgRect WRITE setImgRect)
    Q_PROPERTY(QRectF txtRect READ getTxtRect WRITE setTxtRect)
    Q_PROPERTY(double radius READ getR WRITE setRadius)
    Q_PROPERTY(QPointF expendImgPos READ getExpendImgPos WRITE setExpendImgPos)
    Q_PROPERTY(QPointF reduceImgPos READ getReduceImgPos WRITE setReduceImgPos)
    Q_PROPERTY(double opacity READ getOpacity WRITE setOpacity)

public:
    enum MarkFlag
    {
        MarkFlag_Paint = 1, // still to be painted in this paint pass
        MarkFlag_Move = 2,  // follows the node being moved
        MarkFlag_Visit = 4, // not yet collected by getNodeList
    };
    enum ShowType
    {
        ShowType_VISIBLE = 0,
        ShowType_GONE = 1,
    };

    // Half the horizontal grid pitch and the row step of the hexagon grid.
    static const double GridHalfPitch;
    static const double GridRowStep;

    XHexagon(XCellHost* owner, XHexagonTree* tree, QPointF center, qreal radius, QBrush brush,
             QPen pen);
    ~XHexagon() override;

private:
    XHexagon(XCellHost* owner, XHexagonTree* tree, QPointF center, qreal radius, QBrush brush,
             QPen pen, bool withKey);

public:
    static XHexagon* createHexagon(XCellHost* owner, XHexagonTree* tree, QPointF center,
                                   qreal radius);
    static XHexagon* createHexagon(XCellHost* owner, XHexagonTree* tree, QPointF center,
                                   qreal radius, QBrush brush, QPen pen);
    // As createHexagon, but without a key: the caller gives it one
    // (setNodeKey or makeNodeKey) before the node meets a key map. A load
    // gives most nodes their stored key, and the fresh one was thrown away.
    static XHexagon* createUnkeyedHexagon(XCellHost* owner, QPointF center, qreal radius);

    // The 32-digit key recipe, fed with the time in seconds and an object's
    // address; cells use it for their own key.
    static QString makeObjectKey(const void* object);
    QString makeNodeKey();
    QString getNodeKey() const { return m_strNodeKey; }
    void setNodeKey(QString key) { m_strNodeKey = key; }

    // Links. The cell keeps them reciprocal; setBorderNode writes one side only.
    XHexagon* leftNode() const { return m_pLeftNode; }
    XHexagon* leftTopNode() const { return m_pLeftTopNode; }
    XHexagon* rightTopNode() const { return m_pRightTopNode; }
    XHexagon* rightNode() const { return m_pRightNode; }
    XHexagon* rightBottomNode() const { return m_pRightBottomNode; }
    XHexagon* leftBottomNode() const { return m_pLeftBottomNode; }
    XHexagon* getBorderNode(int side) const;
    void setBorderNode(int side, XHexagon* node);
    // Counts the changes of any node's links, process-wide: what a walk over
    // the links found holds for as long as the count stays what it was.
    static quint64 linkChanges();
    static int oppositeSide(int side);
    bool isBorderFree(int side) const;
    int getBorderNodeCount() const;

    // Geometry.
    QPointF getHeartpos() const { return m_heartPos; }
    void setHeartpos(QPointF pos);
    QPointF getAnchorPos() const { return m_anchorPos; }
    double getR() const { return m_radius; }
    void setRadius(double radius);
    XCellHost* getOwner() const { return m_pOwner; }
    XHexagonTree* getNodeTree() const { return m_pNodeTree; }
    void setNodeTree(XHexagonTree* tree) { m_pNodeTree = tree; }
    QPolygonF getPolygon() const { return m_polygon; }
    void updateGeometry();
    static QPointF neighbourCenter(double x, double y, int side);
    QPointF neighbourCenterOfAnchor(int side) const;
    QRectF getInnerRect() const;
    QRectF getInnerSquareRect() const;
    // The hexagon's bounding box grown by one pixel on each side.
    QRectF getBoxRect() const;

    // Hit tests.
    bool containsPoint(double x, double y) const;
    XHexagon* hitNode(QPointF p);
    int isInAttachRing(double x, double y) const;
    int hitFreeBorder(XHexagon* other) const;
    bool isNearRoot(XHexagon* other) const;
    bool clusterHasRoot();

    // Cluster walks.
    int getMarkFlags() const { return m_markFlags; }
    void setMarkFlag(int bits, bool wholeCluster);
    void getNodeList(QList<XHexagon*>& list);
    // The first node of the cluster, in getNodeList's order, for which
    // found(node) is true; null when none is. The walk stops there.
    template <typename Found> XHexagon* firstInWalk(Found found)
    {
        return firstFound<Walk::DepthFirst>(found);
    }
    // Whether the cluster holds a node for which found(node) is true. The
    // walk goes breadth first from this node and stops at the first such
    // node, so a question about a near node costs no whole walk.
    template <typename Found> bool clusterHas(Found found)
    {
        return firstFound<Walk::BreadthFirst>(found) != nullptr;
    }

    void moveToPos(QPointF pos, bool withMarked, bool resetAnchor);

    // Texts, icon and paths.
    QString getText() const { return m_strText; }
    void setText(QString text);
    QString getShortName() const { return m_strShortName; }
    QIcon getIcon() const { return m_icon; }
    void setIcon(QIcon icon);
    bool isRootNode() const { return m_bIsRoot; }
    void setRootNode(bool isRoot)
    {
        m_bIsRoot = isRoot;
        m_bBlitsKept = false;
    }
    int getShowType() const { return m_showType; }
    void setShowType(int type);
    bool isHovered() const { return m_bHovered; }
    double getBackgroundOpacity() const { return m_backgroundOpacity; }
    void setBackgroundOpacity(double opacity);
    QString getFullPath();
    void setFullPath(QString path);
    QString getConfigFullPath();
    QString getRelativeConfigFullPath();
    // The same, given the node's file name as getNodeRealName has it.
    QString getRelativeConfigFullPath(const QString& realName);
    QString getRelativeFullPath();
    QString getRootDirName() const;

    // Copies.
    XHexagon* clone();
    bool switchContents(XHexagon* other);
    XHexagon* getCloneSrc() const { return m_pCloneSrc; }
    bool isClone() const { return m_pCloneSrc != nullptr; }
    // The source is being deleted: the copy stands for nothing any more.
    void clearCloneSrc() { m_pCloneSrc = nullptr; }

    // Painting.
    void draw(QPainter* painter);
    void update();
    // Everything the node draws lies within it.
    QRect repaintRect() const;
    // New each time the node keeps the images it blits (not when it moves
    // them along by whole pixels); 0 while it keeps none.
    std::uint64_t blitsEpoch() const { return m_bBlitsKept ? m_blitsEpoch : 0; }
    bool isDeferPaint() const { return m_bDeferPaint; }
    void setDeferPaint(bool defer) { m_bDeferPaint = defer; }
    XGradientStyle getBorderGradient() const { return m_borderGradient; }
    void setBorderGradient(XGradientStyle style)
    {
        m_borderGradient = style;
        m_bBlitsKept = false;
    }
    int getBorderHighNight() const { return m_highSides; }
    void setBorderHighNight(int mask);

    // Animated properties.
    QRectF getImgRect() const { return m_imgRect; }
    void setImgRect(QRectF rect);
    QRectF getTxtRect() const { return m_txtRect; }
    void setTxtRect(QRectF rect);
    QPointF getExpendImgPos() const { return m_expendImgPos; }
    void setExpendImgPos(QPointF pos);
    QPointF getReduceImgPos() const { return m_reduceImgPos; }
    void setReduceImgPos(QPointF pos);
    double getOpacity() const { return m_opacity; }
    void setOpacity(double opacity);

    // Hover.
    void enterHover();
    void leaveHover();
    void startHoverInAnimation();
    void startHoverOutAnimation();
    void startExpandArrowGroup();
    void startReduceArrowGroup();

    // Text layout of names and titles, shared by painting and its tests.
    // Breaks the name before the first character at which the running width
    // reaches width; *wrapped tells whether a break went in.
    static QString wrapName(const QString& name, const QFontMetrics& metrics, int width,
                            bool* wrapped);
    // The title as drawn in an area of the given width: shortened with "…"
    // when it is long and does not fit.
    static QString shortenTitle(const QString& title, const QFontMetrics& metrics,
                                double areaWidth);

protected slots:
    void xSetShowType();

private:
    // A number for a walk that marks the nodes it reached, shared by no
    // other walk on any thread.
    static quint64 nextWalkNumber();
    // An epoch of kept images no node of any thread had before.
    static std::uint64_t nextBlitsEpoch();
    using Walk = XClusterWalk<XHexagon>;
    friend Walk;
    // The first node of the cluster, in the walk's order from this node, for
    // which found(node) is true; null when none is. The walk stops there.
    template <Walk::Order order, typename Found> XHexagon* firstFound(Found found)
    {
        const quint64 walk = nextWalkNumber();
        m_walkNumber = walk;
        if (found(this)) {
            return this;
        }
        XHexagon* first = nullptr;
        Walk::walk<order>(this, [walk, &found, &first](XHexagon*, int, XHexagon* node) {
            if (node->m_walkNumber == walk) {
                return XWalkStep::Skip;
            }
            node->m_walkNumber = walk;
            if (!found(node)) {
                return XWalkStep::Enter;
            }
            first = node;
            return XWalkStep::Stop;
        });
        return first;
    }

    XHexagon*& borderSlot(int side);
    // The neighbours at sides 1 to 6.
    std::array<XHexagon*, 6> links() const
    {
        return {m_pLeftNode,  m_pLeftTopNode,     m_pRightTopNode,
                m_pRightNode, m_pRightBottomNode, m_pLeftBottomNode};
    }
    // Sets bits on every node reached over neighbours missing some of them;
    // the count of nodes reached, this one included.
    int markCluster(int bits);
    // Puts the node itself at pos, clearing its move mark.
    void placeAt(QPointF pos, bool resetAnchor);
    // Whether the kept images, moved by shift, are what painting afresh there
    // would put on the painter.
    bool blitsFollowShift(QPointF shift) const;
    // Paints the node itself, without its neighbours.
    void drawSelf(QPainter* painter);
    void drawParts(QPainter* painter);
    void drawBody(QPainter* painter, const QRectF& box);
    void drawTitle(QPainter* painter, const QRectF& box);
    QPen outlinePen(const QRectF& box) const;
    QPropertyAnimation* makeAnimation(const char* property);
    static XGradientStyle normalBorderStyle();
    static void stopAnimation(QAbstractAnimation* animation);

    XHexagon* m_pLeftNode = nullptr;
    XHexagon* m_pLeftTopNode = nullptr;
    XHexagon* m_pRightTopNode = nullptr;
    XHexagon* m_pRightNode = nullptr;
    XHexagon* m_pRightBottomNode = nullptr;
    XHexagon* m_pLeftBottomNode = nullptr;
    // What the cluster walks and the input region read of every node they
    // pass lies beside the links, and what moving a node writes right after:
    // a walk touches two cache lines a node and a move four, not five and
    // ten. m_walkNumber is the number of the last getNodeList walk that
    // reached the node.
    quint64 m_walkNumber = 0;
    int m_markFlags = 0;
    int m_showType = ShowType_VISIBLE;
    QPolygonF m_polygon;
    XCellHost* m_pOwner = nullptr;
    QPointF m_heartPos;
    QPointF m_anchorPos;
    double m_radius = 0.0;
    QPointF m_leftTopPos;
    QPointF m_topPos;
    QPointF m_rightTopPos;
    QPointF m_rightBottomPos;
    QPointF m_bottomPos;
    QPointF m_leftBottomPos;
    bool m_bBlitsKept = false;
    QString m_strNodeKey;
    QIcon m_icon;
    QString m_strText;
    QString m_strShortName;
    QString m_strFullPath;
    XHexagonTree* m_pNodeTree = nullptr;
    QBrush m_brush;
    QPen m_pen;
    XGradientStyle m_borderGradient;
    XGradientStyle m_innerGradient;
    bool m_bIsRoot = false;
    bool m_bHovered = false;
    int m_highSides = 0;
    XHexagon* m_pCloneSrc = nullptr;
    bool m_bDeferPaint = false;
    QRectF m_imgRect;
    QRectF m_txtRect;
    QPointF m_expendImgPos;
    QPointF m_reduceImgPos;
    double m_opacity = 1.0;
    double m_backgroundOpacity = 1.0;
    QPropertyAnimation* m_pRadiusGrowAnim = nullptr;
    QPropertyAnimation* m_pRadiusShrinkAnim = nullptr;
    QPropertyAnimation* m_pExpendInAnim = nullptr;
    QPropertyAnimation* m_pExpendOutAnim = nullptr;
    QPropertyAnimation* m_pReduceInAnim = nullptr;
    QPropertyAnimation* m_pReduceOutAnim = nullptr;
    QParallelAnimationGroup* m_pExpandGroup = nullptr;
    QParallelAnimationGroup* m_pReduceGroup = nullptr;
    // The images the node's last painting blitted, in order, with the render
    // hints it ran under. Painting again with nothing changed only blits
    // them; every change asks for a repaint through update(), which drops
    // them, as do the few changes that do not repaint by themselves. A move
    // by whole pixels shifts them instead (placeAt).
    std::vector<XNodeBlit> m_blits;
    int m_blitHints = 0;
    std::uint64_t m_blitsEpoch = 0;
    // Set while the destructor takes the cluster down, so a cycle of links
    // never deletes this node a second time.
    bool m_bDeleting = false;
};
