// What a member's drag comes to when the pointer is released: the member
// goes back, swaps places with the member it was dropped on, joins another
// cell beside it or inside a collapsed one, or becomes a cell of its own.
// GUI thread; the locking is the pointer input's (widget_mouse.cpp).

#include "window/widget.h"

#include "cells/datarootpaths.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "log/xlogmanager.h"

#include <QPointer>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

// The stored file of a member: in its cell's folder under the file name of
// its full path.
QString storedFile(XHexagon* node)
{
    // The folder comes from the cell's name, not from the directory in the full path: a full path
    // ending in A/x.txt, held in a cell named B, gives the entry path of B followed by /x.txt.
    return configEntryPath(node->getRootDirName()) + "/" + getFileNameOfPath(node->getFullPath());
}

} // namespace

// The drop is decided under the read lock, then carried out without it. A swap comes first when
// the clone lands on a member of any cell. A swap that reports true, meaning its file exchange
// failed, falls through to moving the source out of its cell. Otherwise the drop ends with the
// swap.
void Widget::dropMemberNode(XHexagon* clone, XHexagon* source)
{
    bool swap = false;
    XHexagon* target = nullptr;
    {
        QReadLocker locker(&m_rwLock);
        // Dropped back: the clone still covers the source's centre.
        if (source->getBorderNodeCount() > 0 && clone->hitNode(source->getHeartpos())) {
            source->setShowType(XHexagon::ShowType_VISIBLE);
            writeLog("MyLog Widget::mouseReleaseEvent!:" + source->getText(), LogLevel_Normal);
            return;
        }
        // The source, hidden, is never found.
        target = hitNode(clone->getHeartpos());
        // A root is never swapped with. A drop on one goes to moveOutOfCell, which may attach the
        // member beside it.
        swap = target && !target->isRootNode();
    }
    if (swap && !swapWithNode(clone, source, target)) {
        return;
    }
    moveOutOfCell(clone, source);
}

bool Widget::swapWithNode(XHexagon* clone, XHexagon* source, XHexagon* target)
{
    // Copied under the lock so that the in-use checks and file operations below run without
    // holding it.
    QString targetKey, targetFolder, sourceKey, sourceFolder, targetFile, sourceFile;
    {
        QReadLocker locker(&m_rwLock);
        targetKey = target->getNodeKey();
        targetFolder = target->getRootDirName();
        sourceKey = source->getNodeKey();
        sourceFolder = source->getRootDirName();
        targetFile = storedFile(target);
        sourceFile = storedFile(source);
    }
    bool exchange = true;
    bool moveInstead = false;
    // Both files already lie in one folder, so only the nodes' contents are exchanged and exchange
    // stays true.
    if (targetFolder == sourceFolder) {
        writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent") +
                     QStringLiteral("同一棵树交换节点，不需要文件交换") +
                     ": strFile1RootNodeName:" + targetFolder,
                 LogLevel_Normal);
    } else {
        const QString inUse = QStringLiteral("节点互换失败,有文件正在使用中");
        // The in-use boxes run an event loop of their own, in which either
        // node may be deleted (its cut file pasted elsewhere).
        const QPointer<XHexagon> targetLeft(target);
        const QPointer<XHexagon> sourceLeft(source);
        // Short-circuit order: the source is checked only if the target's files are usable and
        // both nodes still exist after the target's box.
        const bool gaveUp = checkNodeFilesUsable(target, inUse) || !targetLeft || !sourceLeft ||
                            checkNodeFilesUsable(source, inUse);
        // If either node is gone, nothing is swapped. Only a surviving source is shown again, and
        // false ends the whole drop.
        if (!targetLeft || !sourceLeft) {
            writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent a node of the swap is gone, "
                                    "nothing is swapped"),
                     LogLevel_Warning);
            if (sourceLeft) {
                QReadLocker locker(&m_rwLock);
                source->setShowType(XHexagon::ShowType_VISIBLE);
            }
            return false;
        }
        // Files in use: exchange and moveInstead both stay false, so both nodes reappear
        // unchanged, nothing is saved, and the drop ends.
        if (gaveUp) {
            exchange = false;
        } else {
            const bool switched = xSwitchFile(targetKey, sourceKey, targetFile, sourceFile);
            if (!switched) {
                writeLog(QStringLiteral("switchFile pre operate error!"), LogLevel_Normal);
            }
            writeLog(QStringLiteral("MyLog Widget::mouseReleaseEven xSwitchFile ") +
                         QStringLiteral("非同一棵树，交换节点,先文件交换操作") +
                         ":file1:" + targetFile + ":file2:" + sourceFile,
                     LogLevel_Normal);
            // A failed file switch leaves the contents alone and returns true, so dropMemberNode
            // moves the source out of its cell instead.
            exchange = switched;
            moveInstead = !switched;
        }
    }
    {
        QReadLocker locker(&m_rwLock);
        if (exchange) {
            target->switchContents(source);
            writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent switchContents ") +
                         QStringLiteral("只交换节点") + ":" + target->getText() + ":" +
                         source->getText(),
                     LogLevel_Normal);
        }
        source->setShowType(XHexagon::ShowType_VISIBLE);
        target->setShowType(XHexagon::ShowType_VISIBLE);
        XHexagonTree* targetTree = target->getNodeTree();
        // Animations run only when the target lies in another cell than the one the drag started
        // from.
        if (targetTree != m_pLBPressedHitTree) {
            startNodeLeaveAnimation(clone);
            if (targetTree) {
                targetTree->startShowAnimation();
            }
        }
    }
    if (exchange) {
        writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent saveConfig"), LogLevel_Normal);
        saveConfig();
    }
    return moveInstead;
}

void Widget::moveOutOfCell(XHexagon* clone, XHexagon* source)
{
    const QPointer<XHexagon> sourceLeft(source);
    const bool gaveUp =
        checkNodeFilesUsable(source, QStringLiteral("移动节点失败,有文件正在使用中"));
    // Deleted in the box's event loop: nothing is left to move.
    if (!sourceLeft) {
        writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent the dragged node is gone, "
                                "nothing is moved"),
                 LogLevel_Warning);
        return;
    }
    QString key, folder;
    {
        QReadLocker locker(&m_rwLock);
        source->setShowType(XHexagon::ShowType_VISIBLE);
        // Files in use: the source reappears where it was and nothing moves.
        if (gaveUp) {
            return;
        }
        writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent ") + QStringLiteral("非节点交换") +
                     ":detachNode",
                 LogLevel_Normal);
        key = source->getNodeKey();
        folder = source->getRootDirName();
    }
    // The key maps follow the file through every move.
    const auto currentPath = [this, source] {
        QReadLocker locker(&m_rwLock);
        return source->getFullPath();
    };
    XHexagon* node = source;
    // Passed by address so that, when the source was its cell's last node, detachNode discards
    // that cell and clears m_pLBPressedHitTree.
    if (!detachNode(&m_pLBPressedHitTree, &node)) {
        // Still where it was: nothing else may be tried with it.
        return;
    }

    XHexagon* attachTo = nullptr;
    int side = 0;
    XHexagonTree* dropTree = nullptr;
    {
        QReadLocker locker(&m_rwLock);
        source->setShowType(XHexagon::ShowType_VISIBLE);
        // The first lit side still free wins. Every lit side is unlit whether chosen or not, and
        // the list is emptied.
        for (const auto& border : qAsConst(m_freeBorderList)) {
            if (!attachTo && border.first->isBorderFree(border.second)) {
                attachTo = border.first;
                side = border.second;
                m_nDropBorder = side;
            }
            border.first->setBorderHighNight(0);
        }
        m_freeBorderList.clear();
        // The drop cell is used only while it is still in the list, because detachNode may just
        // have discarded it.
        if (m_pDropTargetTree && m_xHexagonTreeList.contains(m_pDropTargetTree)) {
            dropTree = m_pDropTargetTree;
        }
    }

    if (attachTo && dropTree && side != 0) {
        XHexagonTree* attachTree = nullptr;
        QString newFolder;
        {
            QReadLocker locker(&m_rwLock);
            attachTree = attachTo->getNodeTree();
            newFolder = attachTo->getRootDirName();
        }
        bool joined = false;
        // The file moves first. On failure, folder stays the old one, so makeOwnCell moves the
        // file from where it still lies. On success, the fallback starts from the new folder.
        if (!moveToMoveAppDir(key, currentPath(), folder, newFolder)) {
            writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent attachNode moveToMoveAppDir "
                                    "Error! addNodeToNode is Not Run!"),
                     LogLevel_Warning);
        } else {
            folder = newFolder;
            joined = addNodeToNode(attachTree, attachTo, source, side);
        }
        if (joined) {
            QReadLocker locker(&m_rwLock);
            if (XHexagon* root = attachTree->getRootNode()) {
                // Joining a collapsed cell hides the member at its root's centre.
                if (!attachTree->isExpand()) {
                    source->setShowType(XHexagon::ShowType_GONE);
                    source->moveToPos(root->getHeartpos(), false, false);
                }
                source->setBackgroundOpacity(root->getBackgroundOpacity());
            }
            writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent ") +
                         QStringLiteral("添加当前节点到此节点上,保存配置文件"),
                     LogLevel_Normal);
            writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent saveConfig()"),
                     LogLevel_Normal);
        }
        if (joined) {
            saveConfig();
        } else {
            // Out of its cell already: it must not vanish from the cells and
            // the next save while its file stays behind.
            makeOwnCell(clone, source, folder);
        }
        // m_pLBPressedHitTree may be null after the detach, which also counts as a different cell
        // and runs the animations.
        if (m_pLBPressedHitTree != dropTree) {
            QReadLocker locker(&m_rwLock);
            startNodeLeaveAnimation(clone);
            if (m_xHexagonTreeList.contains(dropTree)) {
                dropTree->startShowAnimation();
            }
        }
        return;
    }

    XHexagon* collapsedRoot = nullptr;
    {
        QReadLocker locker(&m_rwLock);
        for (XHexagonTree* tree : qAsConst(m_xHexagonTreeList)) {
            // Checked only after no free side was taken: the first cell whose collapsed root lies
            // near the clone receives the member.
            if (tree->checkNearReducedRoot(clone)) {
                collapsedRoot = tree->getRootNode();
                break;
            }
        }
    }
    if (collapsedRoot) {
        QString newFolder;
        {
            QReadLocker locker(&m_rwLock);
            newFolder = collapsedRoot->getRootDirName();
        }
        if (!moveToMoveAppDir(key, currentPath(), folder, newFolder)) {
            writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent attachNode moveToMoveAppDir "
                                    "Error! addNodeToNode is Not Run!"),
                     LogLevel_Warning);
            // The file is still in the old folder, so the new cell is made from there.
            makeOwnCell(clone, source, folder);
            return;
        }
        if (!attachNode(collapsedRoot, source)) {
            // The file has already moved, so the fallback cell starts from the new folder.
            makeOwnCell(clone, source, newFolder);
            return;
        }
        {
            QReadLocker locker(&m_rwLock);
            source->setShowType(XHexagon::ShowType_GONE);
            source->moveToPos(collapsedRoot->getHeartpos(), false, false);
        }
        // true: the member takes the collapsed cell's root opacity along with its icon.
        rereadIcon(source, true);
        saveConfig();
        return;
    }

    makeOwnCell(clone, source, folder);
}

// The node becomes the root of a new cell at the clone's centre, and its file is moved from folder
// into the folder the node then reports as its root's.
void Widget::makeOwnCell(XHexagon* clone, XHexagon* node, QString folder)
{
    XHexagonTree* tree = nullptr;
    {
        QReadLocker locker(&m_rwLock);
        startNodeLeaveAnimation(clone);
        node->setShowType(XHexagon::ShowType_VISIBLE);
        node->setMarkFlag(XHexagon::MarkFlag_Paint | XHexagon::MarkFlag_Move, true);
        node->moveToPos(clone->getHeartpos(), true, true);
        tree = new XHexagonTree(this, node);
        tree->startShowAnimation();
    }
    {
        QWriteLocker locker(&m_rwLock);
        // Prepended under the write lock. The front of the list is also where breakupTree looks
        // for freshly made cells.
        m_xHexagonTreeList.prepend(tree);
    }
    writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent ") + QStringLiteral("节点成为一颗树"),
             LogLevel_Normal);
    QString key, path, newFolder;
    {
        QReadLocker locker(&m_rwLock);
        key = node->getNodeKey();
        path = node->getFullPath();
        newFolder = node->getRootDirName();
    }
    // A failed move leaves the node as its own cell all the same, and the configuration is still
    // saved.
    if (!moveToMoveAppDir(key, path, folder, newFolder)) {
        writeLog(QStringLiteral("the subNode is independent! moveToMoveAppDir error!"),
                 LogLevel_Warning);
    } else {
        rereadIcon(node, false);
    }
    writeLog(QStringLiteral("MyLog Widget::mouseReleaseEvent saveConfig --->OType_SaveConfigJson "),
             LogLevel_Normal);
    saveConfig();
}

void Widget::rereadIcon(XHexagon* node, bool takeRootOpacity)
{
    QString path;
    {
        QReadLocker locker(&m_rwLock);
        path = node->getConfigFullPath();
    }
    // Without the lock: icon extraction may take a while.
    XNodeFileInfo info;
    // If no file info is found, the icon and opacity stay as they were.
    if (!getFileInfo(path, &info)) {
        return;
    }
    QIcon icon = info.bigIcon;
    if (icon.isNull()) {
        writeLog("bigIcon is Null! path:" + path, LogLevel_Warning);
        // A null big icon falls back to the small one, which may itself be null.
        icon = info.smallIcon;
    }
    QReadLocker locker(&m_rwLock);
    node->setIcon(icon);
    // The opacity is copied only when the node has a cell with a root.
    if (takeRootOpacity && node->getNodeTree() && node->getNodeTree()->getRootNode()) {
        node->setBackgroundOpacity(node->getNodeTree()->getRootNode()->getBackgroundOpacity());
    }
}
