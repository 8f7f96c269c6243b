#pragma once

#include <QString>

class QParallelAnimationGroup;
class Widget;
class XHexagon;

// One storage cell: the nodes linked to its root. The cell keeps no member
// list; its members are the nodes reachable from the root over the links.
// Deleting the cell deletes the root and with it every node still linked.
class XHexagonTree
{
public:
    XHexagonTree(Widget* owner, XHexagon* root);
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

    void setLockmove(bool lock) { m_bIsLockmove = lock; }
    void setHovered(bool hovered) { m_bIsHovered = hovered; }

private:
    Widget* m_pOwnerWnd = nullptr;
    QString m_strTreeKey;
    XHexagon* m_pRootNode = nullptr;
    bool m_bIsLockmove = false;
    bool m_bIsExpand = true;
    bool m_bIsHovered = false;
    QParallelAnimationGroup* m_pShowAnimationGroup = nullptr;
    QParallelAnimationGroup* m_pLeaveAnimationGroup = nullptr;
    QParallelAnimationGroup* m_pExpandAnimationGroup = nullptr;
    QParallelAnimationGroup* m_pReduceAnimationGroup = nullptr;
};
