/*
 * Builds a cell around its root hexagon and answers questions about the nodes linked to that root.
 * Each constructor gives the cell a key made from its own address and an empty picture. The named
 * constructors create the root hexagon and hand it to initRoot, which marks and styles it and can
 * make a folder under the config folder. The queries reach members only by walking the root's
 * links, and nodesNow keeps that walk until the global link-change counter moves. The destructor
 * deletes the root and the four animation groups.
 */
#include "cells/xhexagontree.h"

#include "cells/datarootpaths.h"
#include "cells/xcellpicture.h"
#include "cells/xhexagon.h"
#include "cells/xplaceindex.h"

#include <QDir>
#include <QFile>
#include <QParallelAnimationGroup>

// ---- construction --------------------------------------------------------

XHexagonTree::XHexagonTree(XCellHost* owner, XHexagon* root)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this)), m_pRootNode(root),
      m_picture(std::make_unique<XCellPicture>())
{
    // The root may be null, in which case isNull is true and the queries return empty or false.
    if (m_pRootNode) {
        m_pRootNode->setNodeTree(this);
    }
}

XHexagonTree::XHexagonTree(QString name, XCellHost* owner, QPointF centre)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this)),
      m_picture(std::make_unique<XCellPicture>())
{
    // makeDir is true but numbered is false, so an existing folder of this name is taken over as
    // it is instead of getting a numbered name.
    initRoot(name,
             XHexagon::createHexagon(m_pOwnerWnd, this, centre, 37,
                                     QBrush(QColor(0, 0, 0, 50), Qt::SolidPattern),
                                     QPen(QColor(0, 156, 255, 125))),
             true, false);
}

XHexagonTree::XHexagonTree(QString name, XCellHost* owner, QPointF centre, qreal radius,
                           QBrush brush, QPen pen, bool makeDir)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this)),
      m_picture(std::make_unique<XCellPicture>())
{
    initRoot(name, XHexagon::createHexagon(m_pOwnerWnd, this, centre, radius, brush, pen), makeDir,
             true);
}

XHexagonTree::XHexagonTree(QString name, XCellHost* owner, QPointF centre, qreal radius,
                           bool makeDir)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this)),
      m_picture(std::make_unique<XCellPicture>())
{
    initRoot(name, XHexagon::createHexagon(m_pOwnerWnd, this, centre, radius), makeDir, true);
}

void XHexagonTree::initRoot(QString name, XHexagon* root, bool makeDir, bool numbered)
{
    m_pRootNode = root;
    root->setRootNode(true);
    root->setBorderGradient(
        XGradientStyle(QColor(0, 250, 255, 128), QColor(0, 156, 255, 179), 1, 0, 0, 1, 0));
    // Without makeDir the root is styled but gets no text, and no folder is touched.
    if (!makeDir) {
        return;
    }
    const QString base = configFolderPath() + "/";
    if (name.isEmpty()) {
        name = QStringLiteral("新分类");
    }
    // A plain file of a candidate's name counts as taken too.
    if (numbered && QDir(base + name).exists()) {
        // For example, with "Foo" and "Foo(1)" both present, n=1 is taken and n=2 gives "Foo(2)".
        for (qint64 n = 1;; ++n) {
            const QString candidate = name + "(" + QString::number(n) + ")";
            if (!QFile::exists(base + candidate)) {
                name = candidate;
                break;
            }
        }
    }
    if (!QDir(base + name).exists()) {
        QDir().mkdir(base + name);
    }
    root->setText(name);
}

XHexagonTree::~XHexagonTree()
{
    delete m_pRootNode;
    delete m_pShowAnimationGroup;
    delete m_pLeaveAnimationGroup;
    delete m_pExpandAnimationGroup;
    delete m_pReduceAnimationGroup;
}

// ---- queries -------------------------------------------------------------

QString XHexagonTree::getRootNodeName() const
{
    return hasRootNode() ? m_pRootNode->getText() : QString();
}

bool XHexagonTree::hasRootNode() const
{
    return m_pRootNode && m_pRootNode->isRootNode();
}

void XHexagonTree::getAllNodes(QList<XHexagon*>& list) const
{
    if (m_pRootNode) {
        m_pRootNode->getNodeList(list);
    }
}

const QList<XHexagon*>& XHexagonTree::nodesNow() const
{
    const quint64 stamp = XHexagon::linkChanges();
    // The walk is also redone while the list is empty, so a cell with no nodes walks again on
    // every call.
    if (m_nodesNowRoot != m_pRootNode || m_nodesNowStamp != stamp || m_nodesNow.isEmpty()) {
        m_nodesNow.clear();
        getAllNodes(m_nodesNow);
        m_nodesNowRoot = m_pRootNode;
        m_nodesNowStamp = stamp;
    }
    return m_nodesNow;
}

bool XHexagonTree::hasNode(XHexagon* node) const
{
    if (!node || !m_pRootNode) {
        return false;
    }
    // The index answers only while it holds the whole cluster; otherwise the root's cluster is
    // searched member by member.
    if (m_pPlaceIndex && m_pPlaceIndex->holdsCluster()) {
        return m_pPlaceIndex->contains(node);
    }
    return m_pRootNode->clusterHas([node](const XHexagon* member) { return member == node; });
}

XHexagon* XHexagonTree::hitNode(QPointF point) const
{
    return m_pRootNode ? m_pRootNode->hitNode(point) : nullptr;
}

bool XHexagonTree::checkNearReducedRoot(XHexagon* node) const
{
    // The reduced-root test applies only while the cell is collapsed; an expanded cell always
    // gives false.
    if (!m_pRootNode || m_bIsExpand) {
        return false;
    }
    return m_pRootNode->isNearRoot(node);
}

QList<XHexagon*> XHexagonTree::plainMembers() const
{
    QList<XHexagon*> members;
    getAllNodes(members);
    QList<XHexagon*> plain;
    for (XHexagon* node : qAsConst(members)) {
        if (!node->isRootNode()) {
            plain.append(node);
        }
    }
    return plain;
}
