#include "cells/xhexagontree.h"

#include "cells/xhexagon.h"

#include <QParallelAnimationGroup>

XHexagonTree::XHexagonTree(Widget* owner, XHexagon* root)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this)), m_pRootNode(root)
{
    if (m_pRootNode) {
        m_pRootNode->setNodeTree(this);
    }
}

XHexagonTree::~XHexagonTree()
{
    delete m_pRootNode;
    delete m_pShowAnimationGroup;
    delete m_pLeaveAnimationGroup;
    delete m_pExpandAnimationGroup;
    delete m_pReduceAnimationGroup;
}

QString XHexagonTree::getRootNodeName() const
{
    return hasRootNode() ? m_pRootNode->getText() : QString();
}

bool XHexagonTree::hasRootNode() const
{
    return m_pRootNode && m_pRootNode->isRootNode();
}
