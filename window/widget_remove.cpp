// Removing nodes from cells: releasing a stored file to the desktop,
// dissolving a cell, and unlinking a node under the window's lock, with the
// pieces that fall off becoming cells of their own.

#include "window/widget.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"

#include <QThread>

void Widget::tdSafeDeleteNode(XHexagon* node)
{
    if (!node) {
        return;
    }
    writeLog("MyLog Widget::tdSafeDeleteNode() node Name:" + node->getText(), LogLevel_Normal);
    auto* item = new XFileThreadItem(this, OType_SafeDeleteNode);
    item->hitNode = node;
    XNodeFileManager::appendItem(item);
}

bool Widget::detachNode(XHexagonTree** tree, XHexagon** node)
{
    if (!tree || !*tree || !node || !*node) {
        return false;
    }
    XHexagonTree* cell = *tree;
    XHexagon* target = *node;

    // The links and the list are read and changed under one hold of the lock,
    // so the counts logged are the ones the change saw.
    QWriteLocker locker(&m_rwLock);
    writeLog("MyLog Widget::detachNode NodeTreeName:" + cell->getRootNodeName() +
                 ":nTreeCount:" + QString::number(m_xHexagonTreeList.size()),
             LogLevel_Normal);
    XHexagon* neighbours[7] = {nullptr};
    for (int side = 1; side <= 6; ++side) {
        neighbours[side] = target->getBorderNode(side);
    }

    // A node its cell does not hold (a drag's copy) has nothing to unlink;
    // it still counts as detached, so its caller goes on to delete it.
    cell->detachNode(target);

    if (cell->isNull()) {
        m_xHexagonTreeList.removeAll(cell);
        *tree = nullptr;
        discardTree(cell);
    }
    const QString countLine = QStringLiteral("MyLog Widget::detachNode strTreeCount:");
    writeLog(countLine + ":nTreeCount:" + QString::number(m_xHexagonTreeList.size()),
             LogLevel_Normal);

    for (int side = 1; side <= 6; ++side) {
        XHexagon* neighbour = neighbours[side];
        if (neighbour && neighbour->getNodeTree() &&
            !neighbour->getNodeTree()->hasNode(neighbour)) {
            breakupTree(neighbour);
        }
    }
    writeLog(countLine + ":nTreeCount:" + QString::number(m_xHexagonTreeList.size()),
             LogLevel_Normal);
    return true;
}

void Widget::breakupTree(XHexagon* node)
{
    if (!node) {
        return;
    }
    // Only the two front cells are asked: a piece just made for an earlier
    // neighbour, and the cell the removal happened in, stand there.
    if (!m_xHexagonTreeList.isEmpty() && m_xHexagonTreeList.at(0)->hasNode(node)) {
        return;
    }
    if (m_xHexagonTreeList.size() > 1 && m_xHexagonTreeList.at(1)->hasNode(node)) {
        return;
    }
    auto* piece = new XHexagonTree(this, node);
    m_xHexagonTreeList.prepend(piece);
    QList<XHexagon*> members;
    node->getNodeList(members);
    for (XHexagon* member : qAsConst(members)) {
        if (member != node) {
            member->setNodeTree(piece);
        }
    }
}

void Widget::discardTree(XHexagonTree* tree)
{
    // A cell without root holds no node, but its animation groups live on the
    // GUI thread and may still run there: it is deleted there.
    auto drop = [this, tree] {
        if (m_pLBPressedHitTree == tree) {
            m_pLBPressedHitTree = nullptr;
        }
        if (m_pDropTargetTree == tree) {
            m_pDropTargetTree = nullptr;
        }
        if (m_pMenuHitTree == tree) {
            m_pMenuHitTree = nullptr;
        }
        if (m_pClickTree == tree) {
            m_pClickTree = nullptr;
        }
        delete tree;
    };
    if (QThread::currentThread() == thread()) {
        drop();
    } else {
        QMetaObject::invokeMethod(this, drop, Qt::QueuedConnection);
    }
}
