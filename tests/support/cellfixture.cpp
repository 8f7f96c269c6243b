/*
 * Builds cells and members on a main window through the window's own calls, and takes the window's
 * read-write lock wherever a walk or a link of nodes could meet the file worker's save.
 * cellWithFiles and drop go through addNode, as a user's drop does, while member links a bare node
 * straight into the tree.
 */
#include "support/cellfixture.h"

#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QDir>
#include <QReadLocker>
#include <QWriteLocker>

namespace fenrot::test {

namespace {

QList<XHexagon*> nodesOf(Widget* window, XHexagonTree* tree)
{
    // A walk marks the nodes it passes; the worker's save walks them too.
    QReadLocker locker(&WidgetState(*window).rwLock());
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    return nodes;
}

} // namespace

XHexagonTree* CellFixture::cell(const QString& name, QPoint centre) const
{
    return m_window->createTree(name, centre, true);
}

XHexagonTree* CellFixture::freshCell(const QString& name, QPoint centre) const
{
    // Removing the folder first keeps the name free, so cell does not number it.
    QDir(cellDir(name)).removeRecursively();
    return cell(name, centre);
}

XHexagonTree* CellFixture::cellWithFiles(const QString& name, QPoint centre,
                                         const QStringList& files) const
{
    XHexagonTree* tree = freshCell(name, centre);
    for (const QString& file : files) {
        const QString path = desktop() + "/" + file;
        writeFile(path, file.toUtf8());
        // A failed add only warns, so the cell comes back with fewer members.
        if (!m_window->addNode(tree->getRootNode(), path)) {
            qWarning("the member %s was not added", qPrintable(file));
        }
    }
    // The adds' save requests, before a test counts its own.
    QCoreApplication::processEvents();
    waitIdle();
    return tree;
}

XHexagon* CellFixture::member(XHexagonTree* tree, int side, const QString& name) const
{
    return member(tree, tree->getRootNode(), side, name);
}

XHexagon* CellFixture::member(XHexagonTree* tree, XHexagon* dest, int side,
                              const QString& name) const
{
    // The node starts unlinked at the origin, and addNodeToNode places it; the write lock keeps
    // the worker's walk out while the links change.
    XHexagon* node = XHexagon::createHexagon(m_window, nullptr, QPointF(0, 0), 37);
    node->setText(name);
    node->setFullPath(cellDir(tree->getRootNodeName()) + "/" + name);
    QWriteLocker locker(&WidgetState(*m_window).rwLock());
    if (!tree->addNodeToNode(dest, node, side)) {
        // The node never joined the tree, so nothing else holds it.
        delete node;
        return nullptr;
    }
    return node;
}

XHexagon* CellFixture::drop(XHexagon* dest, const QString& path) const
{
    XHexagonTree* tree = dest->getNodeTree();
    // The new node is the first one present after the add that was not there before, in
    // getAllNodes order.
    const QList<XHexagon*> before = nodesOf(m_window, tree);
    if (!m_window->addNode(dest, path)) {
        return nullptr;
    }
    for (XHexagon* node : nodesOf(m_window, tree)) {
        if (!before.contains(node)) {
            return node;
        }
    }
    return nullptr;
}

XHexagon* memberNamed(XHexagonTree* tree, const QString& text)
{
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    for (XHexagon* node : qAsConst(nodes)) {
        if (node->getText() == text) {
            return node;
        }
    }
    return nullptr;
}

void waitIdle()
{
    // The check runs twice around processEvents because a job ending can post a save request that
    // only queues once events run, so a single idle check could pass too early.
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
}

} // namespace fenrot::test
