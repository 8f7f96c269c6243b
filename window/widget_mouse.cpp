// Pointer input on the main window: hover, the click that collapses or
// expands a cell, the double click that opens a file, a folder or a cell's
// carousel, dragging a whole cell by its root, and dragging one member to
// another place, beside another cell, into a collapsed cell or onto another
// member (which swaps the two). What a member's drag comes to when it is
// released is widget_release.cpp's.
//
// Everything here runs on the GUI thread. Node fields are read and written
// under m_rwLock held for reading; the window's operations that change links
// (detachNode, addNodeToNode, attachNode) take it for writing themselves, so
// no lock is held while they are called, nor while a box or a file operation
// runs.

#include "window/widget.h"

#include "carousel/xthirdstatuswidget.h"
#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xlineedit.h"
#include "engine/xnodefilemanager.h"
#include "engine/xshfileops.h"
#include "log/xlogmanager.h"
#include "platform/fileurl.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QReadLocker>
#include <QTimer>
#include <QWriteLocker>

namespace {

const int kClickMs = 300;
// A release counts for a click only when the pointer moved less than this
// (horizontal plus vertical distance) since the press.
const int kStillDistance = 6;
// A press that finds the counter above this starts it again.
const int kClickCountCeiling = 8;
const double kNormalRadius = 37.0;
const QSize kCardIconSize(256, 256);

} // namespace

bool Widget::carouselShown() const
{
    return m_pThirdStatusWidget.ifMade() && m_pThirdStatusWidget.ifMade()->isVisible();
}

void Widget::mousePressEvent(QMouseEvent* event)
{
    // The carousel covers the cells: what the pointer does over it never
    // reaches a node hidden behind it.
    if (carouselShown()) {
        return;
    }
    m_bIsBusyFileMgrMEvent = XNodeFileManager::isBusy();
    if (m_bIsBusyFileMgrMEvent) {
        writeLog(QStringLiteral("mousePressEvent is Busy!"), LogLevel_Normal);
        return;
    }
    writeLog("MyLog Widget::mousePressEvent:" + QString::number(winId()), LogLevel_Normal);
    if (m_pLBPressedHitNode || m_bLBPressed) {
        endLostDrag();
        update();
        return;
    }
    // Its focus-out ends the rename, which may change the cell: before the
    // lock is taken.
    if (m_pNodeEdit.ifMade() && m_pNodeEdit->isVisible()) {
        m_pNodeEdit->clearFocus();
    }

    QReadLocker locker(&m_rwLock);
    m_bNodeTreeMoved = false;
    m_pLBPressedHitNode = nullptr;
    m_pLBPressedHitTree = nullptr;
    m_pDropTargetTree = nullptr;
    m_pressPos = event->globalPos();

    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        // The timer runs once per click sequence, from its first press.
        if (m_nClickCount == 0) {
            m_pClickTimer->start(kClickMs);
        } else if (m_nClickCount > kClickCountCeiling) {
            m_nClickCount = 0;
        }
        ++m_nClickCount;
    }
    m_pClickNode = nullptr;
    m_pClickTree = nullptr;

    if (left) {
        writeLog(QStringLiteral("MyLog Widget::mousePressEvent! Qt::LeftButton"), LogLevel_Normal);
    }
    if (left && !m_xHexagonTreeList.isEmpty()) {
        writeLog(QStringLiteral("MyLog Widget::mousePressEvent m_xHexagonTreeList > 0"),
                 LogLevel_Normal);
        const QPointF pos = event->localPos();
        for (int i = 0; i < m_xHexagonTreeList.size(); ++i) {
            XHexagonTree* tree = m_xHexagonTreeList.at(i);
            XHexagon* node = tree->hitNode(pos);
            if (!node) {
                continue;
            }
            m_pLBPressedHitTree = tree;
            m_pClickNode = node;
            m_pClickTree = tree;
            if (i != 0) {
                m_xHexagonTreeList.removeAt(i);
                m_xHexagonTreeList.prepend(tree);
                update();
            }
            m_pLBPressedHitNode = node;
            if (!node->isRootNode()) {
                // The member stays hidden in its place while its clone is dragged.
                m_pLBPressedHitNode = node->clone();
                node->setShowType(XHexagon::ShowType_GONE);
                writeLog("MyLog Widget::mousePressEvent---XHexagon::ShowType_GONE "
                         "m_pLBPressedHitNode text:" +
                             node->getText(),
                         LogLevel_Normal);
            }
            writeLog(QStringLiteral("MyLog Widget::mousePressEvent m_pLBPressedHitNode"),
                     LogLevel_Normal);
            m_bLBPressed = true;
            m_pressOffset = pos - m_pLBPressedHitNode->getHeartpos();
            break;
        }
    }
    if (!m_pLBPressedHitNode) {
        writeLog(QStringLiteral("MyLog Widget::mousePressEvent hitenode is null"), LogLevel_Normal);
    }
    writeLog(QStringLiteral("MyLog Widget::mousePressEvent! Qt::LeftButton end"), LogLevel_Normal);
    QWidget::mousePressEvent(event);
}

void Widget::endLostDrag()
{
    writeLog("MyLog Widget::mousePressEvent:  lost mouseReleaseEvent :" +
                 QString::number(m_bLBPressed ? 1 : 0),
             LogLevel_Critical);
    XHexagon* pressed = m_pLBPressedHitNode;
    if (pressed) {
        writeLog("MyLog Widget::mousePressEvent:  lost mouseReleaseEvent :" + pressed->getText(),
                 LogLevel_Critical);
    }
    // What the drag changed is undone or kept: the hidden member shows
    // again in its place, a moved cell keeps its new place. A pressed member
    // is always dragged as a copy, which still is one when its source has
    // gone meanwhile.
    XHexagon* clone = pressed && !pressed->isRootNode() ? pressed : nullptr;
    {
        QReadLocker locker(&m_rwLock);
        if (clone) {
            if (XHexagon* source = clone->getCloneSrc()) {
                source->setShowType(XHexagon::ShowType_VISIBLE);
            }
        } else if (pressed) {
            pressed->setShowType(XHexagon::ShowType_VISIBLE);
        }
        for (const auto& border : qAsConst(m_freeBorderList)) {
            border.first->setBorderHighNight(0);
        }
    }
    m_freeBorderList.clear();
    const bool moved = m_bNodeTreeMoved;
    m_bLBPressed = false;
    m_bNodeTreeMoved = false;
    m_pLBPressedHitNode = nullptr;
    m_pLBPressedHitTree = nullptr;
    m_pDropTargetTree = nullptr;
    if (clone) {
        clone->update();
        disposeClone(clone);
    }
    if (moved) {
        saveConfig();
    }
}

void Widget::disposeClone(XHexagon* clone)
{
    // The clone keeps the cell pointer of its source but belongs to no cell.
    // When that cell is gone by now (the drag took its only node), the delete
    // job could not reach the clone through it: the clone, the GUI thread's
    // alone, goes here. So does a clone whose source was deleted during the
    // drag: it stands for nothing, and nothing is saved for it.
    bool cellGone = false;
    {
        QReadLocker locker(&m_rwLock);
        cellGone = !m_xHexagonTreeList.contains(clone->getNodeTree());
    }
    if (cellGone || !clone->getCloneSrc()) {
        delete clone;
        return;
    }
    tdSafeDeleteNode(clone);
}

void Widget::mouseMoveEvent(QMouseEvent* event)
{
    if (carouselShown()) {
        return;
    }
    if (m_bIsBusyFileMgrMEvent) {
        writeLog(QStringLiteral("MyLog Widget::mouseMoveEvent is Busy!"), LogLevel_Normal);
        return;
    }
    const QPointF pos = event->localPos();
    if (m_bLBPressed && event->buttons() == Qt::LeftButton) {
        QReadLocker locker(&m_rwLock);
        if (!m_xHexagonTreeList.isEmpty()) {
            XHexagon* pressed = m_pLBPressedHitNode;
            if (!pressed) {
                writeLog(QStringLiteral("MyLog Widget::mouseMoveEvent hitenode is null"),
                         LogLevel_Normal);
            } else if (pressed->isRootNode()) {
                if (m_pLBPressedHitTree && !m_pLBPressedHitTree->isLockmove()) {
                    pressed->setMarkFlag(XHexagon::MarkFlag_Paint | XHexagon::MarkFlag_Move, true);
                    pressed->moveToPos(pos - m_pressOffset, true, true);
                    m_bNodeTreeMoved = true;
                }
            } else {
                pressed->setMarkFlag(XHexagon::MarkFlag_Paint | XHexagon::MarkFlag_Move, true);
                pressed->moveToPos(pos - m_pressOffset, true, true);
                for (const auto& border : qAsConst(m_freeBorderList)) {
                    if (border.first->getR() == kNormalRadius) {
                        border.first->setBorderHighNight(0);
                    } else {
                        writeLog("QWidget::mouseMoveEvent-----pNode->getR()=37 but getR() is: " +
                                     QString::number(border.first->getR(), 'g'),
                                 LogLevel_Normal);
                    }
                }
                for (XHexagonTree* tree : qAsConst(m_xHexagonTreeList)) {
                    if (!tree->findFreeBorders(pressed, &m_freeBorderList)) {
                        continue;
                    }
                    m_pDropTargetTree = tree;
                    if (!m_freeBorderList.isEmpty() && m_freeBorderList.first().first) {
                        m_nDropBorder = m_freeBorderList.first().first->hitFreeBorder(pressed);
                    }
                    break;
                }
            }
        }
    } else if (event->buttons() == Qt::NoButton) {
        QReadLocker locker(&m_rwLock);
        XHexagon* hit = nullptr;
        for (XHexagonTree* tree : qAsConst(m_xHexagonTreeList)) {
            hit = tree->hitNode(pos);
            if (hit) {
                break;
            }
        }
        if (!hit) {
            leaveHoverNodes();
        } else if (!m_hoverNodeMap.contains(hit)) {
            XHexagon* old = nullptr;
            XHexagonTree* oldTree = nullptr;
            for (XHexagon* node : qAsConst(m_hoverNodeMap)) {
                old = node;
                oldTree = node->getNodeTree();
                node->leaveHover();
            }
            m_hoverNodeMap.clear();
            hit->enterHover();
            XHexagonTree* hitTree = hit->getNodeTree();
            if (old && oldTree) {
                if (oldTree != hitTree) {
                    oldTree->startLeaveAnimation();
                }
                old->startHoverOutAnimation();
            }
            if (hitTree) {
                if (hitTree != oldTree) {
                    hitTree->startShowAnimation();
                }
                hit->startHoverInAnimation();
            }
            m_hoverNodeMap.insert(hit, hit);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void Widget::leaveHoverNodes()
{
    // Only when a node was hovered: moving over empty space costs nothing.
    if (m_hoverNodeMap.isEmpty()) {
        return;
    }
    QReadLocker locker(&m_rwLock);
    for (XHexagon* node : qAsConst(m_hoverNodeMap)) {
        node->leaveHover();
        if (XHexagonTree* tree = node->getNodeTree()) {
            tree->startLeaveAnimation();
        }
        node->startHoverOutAnimation();
    }
    m_hoverNodeMap.clear();
    update();
}

void Widget::leaveEvent(QEvent* event)
{
    leaveHoverNodes();
    update();
    QWidget::leaveEvent(event);
}

void Widget::enterEvent(QEvent* event)
{
    update();
    QWidget::enterEvent(event);
}

void Widget::keyPressEvent(QKeyEvent*) {}

void Widget::mouseReleaseEvent(QMouseEvent* event)
{
    writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent!"), LogLevel_Normal);
    if (m_bIsBusyFileMgrMEvent) {
        writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent---m_bIsBusyFileMgrMEvent"),
                 LogLevel_Normal);
        return;
    }
    if (event->button() == Qt::LeftButton && m_nClickCount != 0 &&
        (QPointF(event->globalPos()) - m_pressPos).manhattanLength() < kStillDistance) {
        ++m_nClickCount;
    }
    // Counted all the same: the release that ends the double click which
    // opened the carousel keeps that click sequence from becoming a click.
    if (carouselShown()) {
        return;
    }

    int cells = 0;
    {
        QReadLocker locker(&m_rwLock);
        cells = m_xHexagonTreeList.size();
    }
    if (!m_bLBPressed || cells == 0) {
        writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent is double click!"),
                 LogLevel_Normal);
    } else {
        writeLog("MyLog Widget::mouseReleaseEvent---treecount:" + QString::number(cells),
                 LogLevel_Normal);
        m_bLBPressed = false;
        XHexagon* pressed = m_pLBPressedHitNode;
        bool cellDrag = true;
        {
            QReadLocker locker(&m_rwLock);
            cellDrag = !pressed || pressed->isRootNode();
        }
        if (cellDrag) {
            if (m_bNodeTreeMoved) {
                writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent m_bNodeTreeMoved "
                                        ":saveConfig"),
                         LogLevel_Normal);
                saveConfig();
                m_bNodeTreeMoved = false;
            }
            writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent m_bNodeTreeMoved"),
                     LogLevel_Normal);
        } else {
            writeLog("MyLog Widget::mouseReleaseEvent---m_pLBPressedHitNode text:" +
                         pressed->getText(),
                     LogLevel_Normal);
            if (pressed->getBorderNodeCount() == 0 && pressed->isClone() &&
                pressed->getCloneSrc()) {
                dropMemberNode(pressed, pressed->getCloneSrc());
            }
            // Whatever became of the source, the clone goes.
            pressed->update();
            writeLog("MyLog Widget::mouseReleaseEvent tdSafeDeleteNode :" + pressed->getText(),
                     LogLevel_Normal);
            disposeClone(pressed);
            m_pLBPressedHitNode = nullptr;
        }
    }

    // Sides still lit by the drag go dark, however it ended.
    if (!m_freeBorderList.isEmpty()) {
        QReadLocker locker(&m_rwLock);
        for (const auto& border : qAsConst(m_freeBorderList)) {
            border.first->setBorderHighNight(0);
        }
        m_freeBorderList.clear();
    }
    m_pLBPressedHitNode = nullptr;
    m_pLBPressedHitTree = nullptr;
    m_pDropTargetTree = nullptr;
    QWidget::mouseReleaseEvent(event);
}

void Widget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (carouselShown()) {
        return;
    }
    m_bIsBusyFileMgrMEvent = false;
    writeLog(QStringLiteral("MyLog Widget::mouseDoubleClickEvent"), LogLevel_Normal);

    QList<XThirdStatusItemData> items;
    QString path;
    {
        QReadLocker locker(&m_rwLock);
        XHexagon* node = nullptr;
        XHexagonTree* tree = nullptr;
        for (XHexagonTree* candidate : qAsConst(m_xHexagonTreeList)) {
            node = candidate->hitNode(event->localPos());
            if (node) {
                tree = candidate;
                break;
            }
        }
        if (!node) {
            return;
        }
        if (node->isRootNode()) {
            QList<XHexagon*> nodes;
            tree->getAllNodes(nodes);
            if (nodes.size() <= 1) {
                return;
            }
            tree->startLeaveAnimation();
            for (XHexagon* member : qAsConst(nodes)) {
                if (member == node) {
                    continue;
                }
                XThirdStatusItemData item;
                item.image = member->getIcon().pixmap(kCardIconSize, QIcon::Normal).toImage();
                item.name = member->getShortName();
                item.path = member->getFullPath();
                items.append(item);
            }
        } else {
            const QString realName = getNodeRealName(node->getNodeKey());
            path = realName.isEmpty() ? node->getFullPath()
                                      : configEntryPath(node->getRootDirName()) + "/" + realName;
        }
    }
    if (path.isEmpty()) {
        // Shown without the lock: the layer runs its own animations.
        m_pThirdStatusWidget->setItems(items);
        xShowRootNode(false);
        return;
    }
    writeLog("doubleClick filepath: " + path, LogLevel_Normal);
    if (QFileInfo(path).isDir()) {
        const QString url = path + "/";
        if (!QDesktopServices::openUrl(platformFileUrl(url))) {
            writeLog("double click failed:" + url, LogLevel_Warning);
        }
        return;
    }
    openDoubleClickedFile(path);
}

void Widget::startNodeLeaveAnimation(XHexagon* node)
{
    if (!node) {
        return;
    }
    // A drag clone keeps the cell pointer of its source, whose cell may be
    // gone by now.
    XHexagonTree* tree = node->getNodeTree();
    if (tree && m_xHexagonTreeList.contains(tree)) {
        tree->startLeaveAnimation();
    }
    node->startHoverOutAnimation();
}

void Widget::timeoutClickSlot()
{
    m_pClickTimer->stop();
    // One press and one still release; a double click or a drag counts otherwise.
    if (m_nClickCount == 2) {
        mouseClick();
    }
    m_nClickCount = 0;
    m_pClickNode = nullptr;
    m_pClickTree = nullptr;
}

void Widget::mouseClick()
{
    writeLog(QStringLiteral("MyLog Widget::mouseClick()"), LogLevel_Normal);
    if (!m_pClickTree || !m_pClickNode) {
        return;
    }
    {
        QReadLocker locker(&m_rwLock);
        // The cell may have gone, or changed its root, since the press.
        if (!m_xHexagonTreeList.contains(m_pClickTree) ||
            m_pClickTree->getRootNode() != m_pClickNode || !m_pClickNode->isRootNode()) {
            return;
        }
        if (m_pClickTree->isExpand()) {
            writeLog("MyLog Widget::mouseClick()--->reduceNode:" + m_pClickTree->getRootNodeName(),
                     LogLevel_Normal);
            m_pClickTree->reduceNode(true);
        } else {
            writeLog("MyLog Widget::mouseClick()--->expandNode:" + m_pClickTree->getRootNodeName(),
                     LogLevel_Normal);
            m_pClickTree->expandNode();
        }
    }
    emit sigSaveConfig();
}
