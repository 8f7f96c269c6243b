// Removing nodes from cells: releasing a stored file to the desktop,
// dissolving a cell, and unlinking a node under the window's lock, with the
// pieces that fall off becoming cells of their own.

#include "window/widget.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xmsgbox.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QStringBuilder>
#include <QThread>

#include <cstdlib>

namespace {

// The cell folder that holds a member's file when its cell's name no longer
// leads there: a piece cut off from its cell has no named root, yet its files
// still lie in the folder of the cell it came from. That folder is taken
// from the recorded full path, and only when it is a cell folder, directly
// in the config folder, and holds the file under its stored name.
// *seen: the file was found there, through its links.
QString folderOfStoredFile(const QString& folderName, const QString& realName,
                           const QString& recordedPath, bool* seen)
{
    *seen = false;
    if (!isPlainFileName(realName)) {
        return folderName;
    }
    if (QFileInfo::exists(configEntryPath(folderName) + "/" + realName)) {
        *seen = true;
        return folderName;
    }
    const QFileInfo file(recordedPath);
    if (recordedPath.isEmpty() || file.fileName() != realName || !file.exists()) {
        return folderName;
    }
    const QFileInfo cellDir(file.canonicalPath());
    if (cellDir.path() != QFileInfo(configFolderPath()).canonicalFilePath() ||
        !isPlainFileName(cellDir.fileName())) {
        return folderName;
    }
    writeLog("safeDeleteNode file is not in its cell's folder, found by its path in:" +
                 cellDir.fileName() + ":" + recordedPath,
             LogLevel_Warning);
    return cellDir.fileName();
}

// Copies config.json into the logs folder under the given name; never
// replaces a file there.
bool copyConfigTo(const QString& target)
{
    return QFile::copy(configFilePath(), target);
}

} // namespace

void Widget::removeNode(XHexagon* node)
{
    if (!node || !node->getNodeTree()) {
        return;
    }
    writeLog("MyLog Widget::removeNode pNode: " + node->getText(), LogLevel_Normal);
    if (!node->isRootNode()) {
        writeLog(QStringLiteral("MyLog Widget::removeNode:") + QStringLiteral("释放到桌面"),
                 LogLevel_Normal);
        tdSafeDeleteNode(node);
        return;
    }

    XMsgBox box(this, QStringLiteral("确认解散所有文件？"), 0);
    if (box.exec() != QDialog::Accepted) {
        return;
    }
    writeLog(QStringLiteral("MyLog Widget::removeNode:") + QStringLiteral("解散收纳格"),
             LogLevel_Normal);

    const QString backupBase = QCoreApplication::applicationDirPath() + "/logs/config" +
                               QDateTime::currentDateTime().toString("yyyy_MM_dd__HH_mm");
    if (QDir(configFolderPath()).exists()) {
        const QString target = backupBase + ".json";
        if (copyConfigTo(target)) {
            writeLog("MyLog Widget::removeNode copy config.json success:" + target,
                     LogLevel_Normal);
        } else {
            writeLog("MyLog Widget::removeNode copy config.json failed", LogLevel_Warning);
        }
    }

    XHexagonTree* tree = node->getNodeTree();
    tree->releaseAnimations();
    QList<XHexagon*> nodes;
    XHexagon* root = nullptr;
    bool loneRoot = false;
    {
        // Whether the root goes too is decided before any member's job is
        // queued: the worker detaches members under the lock held for
        // writing, and a count read after them would find a cell just
        // emptied and send its root and folder away with its members.
        QReadLocker locker(&m_rwLock);
        tree->getAllNodes(nodes);
        root = tree->getRootNode();
        loneRoot = root && root->getBorderNodeCount() == 0;
    }
    const QString cellName = tree->getRootNodeName();
    for (XHexagon* member : qAsConst(nodes)) {
        if (member->isRootNode()) {
            continue;
        }
        writeLog(QLatin1String("MyLog Widget::removeNode tdSafeDeleteNode nodeParentName:") %
                     cellName % QLatin1String("nodeName:") % member->getFullPath(),
                 LogLevel_Normal);
        tdSafeDeleteNode(member);
    }

    if (loneRoot) {
        writeLog("MyLog tdSafeDeleteNode RootNodeName:" +
                     (root->isRootNode() ? root->getText() : QString()),
                 LogLevel_Normal);
        tdSafeDeleteNode(root);
        const QString target = backupBase + "_" + QString::number(std::rand()) + ".json";
        if (copyConfigTo(target)) {
            writeLog("===MyLog Widget::removeNode After copy config.json success:" + target,
                     LogLevel_Normal);
        } else {
            writeLog("===MyLog Widget::removeNode After copy config.json failed", LogLevel_Warning);
        }
    }
}

void Widget::tdSafeDeleteNode(XHexagon* node)
{
    if (!node) {
        return;
    }
    writeLog(QLatin1String("MyLog Widget::tdSafeDeleteNode() node Name:") % node->getText(),
             LogLevel_Normal);
    // One removal per node: the first deletes the node once it has run, and
    // a second would reach it on the worker after that. Every removal comes
    // through here, the cut watch's and the menu's alike, in whichever order
    // a menu or a box open meanwhile lets them come.
    if (XNodeFileManager::hasNodeJob(node, OType_SafeDeleteNode)) {
        writeLog(QLatin1String("MyLog Widget::tdSafeDeleteNode the node's removal is queued "
                               "already:") %
                     node->getText(),
                 LogLevel_Normal);
        return;
    }
    auto* item = new XFileThreadItem(this, OType_SafeDeleteNode);
    item->hitNode = node;
    XNodeFileManager::appendItem(item);
}

void Widget::safeDeleteNode(XHexagon* node)
{
    if (!node) {
        return;
    }
    QString folderName;
    QString nodeKey;
    QString fullPath;
    bool isRoot = false;
    int neighbourCount = 0;
    {
        // The GUI thread writes nodes while it holds the lock for reading
        // (animations, drags): the worker reads them only under the lock
        // held for writing.
        QWriteLocker locker(&m_rwLock);
        folderName = node->getRootDirName();
        nodeKey = node->getNodeKey();
        fullPath = node->getFullPath();
        isRoot = node->isRootNode();
        neighbourCount = node->getBorderNodeCount();
        writeLog(QLatin1String("MyLog Widget::safeDeleteNode()!safeDeleteNode:") % folderName %
                     QLatin1Char(':') % node->getText(),
                 LogLevel_Normal);
    }

    if (isRoot) {
        const QString path = configEntryPath(folderName);
        if (neighbourCount > 0) {
            writeLog("safeDeleteNode rootNode dir error! rootNode has subNode! path:" + path,
                     LogLevel_Warning);
            return;
        }
        if (!isPlainFileName(folderName)) {
            // The name would lead out of the config folder: no folder is the
            // cell's, and none is touched.
            writeLog("safeDeleteNode rootNode name is no folder name, no folder removed! path:" +
                         path,
                     LogLevel_Warning);
        } else if (QDir(path).exists()) {
            const QFileInfoList entries = QDir(path).entryInfoList();
            bool holdsFiles = false;
            for (const QFileInfo& entry : entries) {
                if (entry.fileName() != QLatin1String(".") &&
                    entry.fileName() != QLatin1String("..")) {
                    holdsFiles = true;
                }
            }
            if (holdsFiles) {
                writeLog("safeDeleteNode rootNode dir is not empty! path:" + path,
                         LogLevel_Warning);
                writeLog("fileCount : " + QString::number(entries.size()), LogLevel_Normal);
                for (int i = 0; i < entries.size(); ++i) {
                    writeLog("dir file[" + QString::number(i) + "] " + entries.at(i).fileName(),
                             LogLevel_Normal);
                }
                emit sigMsgBox(QStringLiteral("该收纳格中还存在文件，无法删除！"));
                return;
            }
            if (xDeleteFile(nodeKey, path)) {
                writeLog("safeDeleteNode rootNode dir remove success! path:" + path,
                         LogLevel_Normal);
            } else {
                writeLog("safeDeleteNode rootNode dir remove Error! path:" + path,
                         LogLevel_Warning);
            }
        }
    }

    const QString realName = getNodeRealName(nodeKey);
    bool seen = false;
    if (!realName.isEmpty() && !isPlainFileName(realName)) {
        // Joined to the cell folder, the stored name would reach a file
        // elsewhere; the node goes, and no file is moved.
        writeLog("safeDeleteNode stored file name is no file name, nothing moved! name:" + realName,
                 LogLevel_Warning);
        removeNodeRealName(nodeKey);
        removeNodeFullPath(nodeKey);
    } else if (!isRoot) {
        folderName = folderOfStoredFile(folderName, realName, getNodeFullPath(nodeKey), &seen);
    }

    // Found just now where the move looks for it (an empty name leads the
    // move to another folder), so the move need not ask again.
    if (!releaseToDesktop(nodeKey, fullPath, folderName, seen && !folderName.isEmpty())) {
        writeLog("safeDeleteNode file op error! node detach not run!", LogLevel_Normal);
        return;
    }
    XHexagonTree* tree = nullptr;
    {
        QWriteLocker locker(&m_rwLock);
        tree = node->getNodeTree();
    }
    if (!detachNode(&tree, &node)) {
        return;
    }
    emit sigSaveConfig();
    {
        // Detached, the node is still on screen and the GUI thread's to
        // animate until its deletion runs there (a drag's copy grows under
        // the pointer): its repaint area is read under the write lock too.
        QWriteLocker locker(&m_rwLock);
        node->update();
    }
    emit sigDeleteNode(node);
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
    // Its lines are built in one allocation each: a dissolve writes three a member.
    writeLog(QLatin1String("MyLog Widget::detachNode NodeTreeName:") % cell->getRootNodeName() %
                 QLatin1String(":nTreeCount:") % QString::number(m_xHexagonTreeList.size()),
             LogLevel_Normal);
    XHexagon* neighbours[7] = {nullptr};
    for (int side = 1; side <= 6; ++side) {
        neighbours[side] = target->getBorderNode(side);
    }

    // A node its cell does not hold (a drag's copy) has nothing to unlink;
    // it still counts as detached, so its caller goes on to delete it.
    const bool unlinked = cell->detachNode(target);

    if (cell->isNull()) {
        m_xHexagonTreeList.removeAll(cell);
        *tree = nullptr;
        discardTree(cell);
    }
    const QLatin1String countLine("MyLog Widget::detachNode strTreeCount::nTreeCount:");
    writeLog(countLine % QString::number(m_xHexagonTreeList.size()), LogLevel_Normal);

    // Which neighbours the cell still holds, found in one walk from its
    // root instead of one walk each. Making a piece a cell changes no link,
    // so the answers stay true for the neighbours still in this cell.
    bool held[7] = {false};
    const bool cellStands = *tree != nullptr;
    // The cell's root, old or new, and the unlinked node were one cluster, so
    // the root's piece holds a neighbour: neighbours that hold together are
    // all still the cell's, with no walk to find them.
    const bool together = unlinked && XHexagonTree::standTogether(neighbours);
    if (cellStands && cell->getRootNode() && together) {
        for (int side = 1; side <= 6; ++side) {
            held[side] = neighbours[side] != nullptr;
        }
    } else if (cellStands && cell->getRootNode()) {
        bool asked[7] = {false};
        int wanted = 0;
        for (int side = 1; side <= 6; ++side) {
            asked[side] = neighbours[side] && neighbours[side]->getNodeTree() == cell;
            wanted += asked[side] ? 1 : 0;
        }
        if (wanted > 0) {
            cell->getRootNode()->clusterHas([&](const XHexagon* member) {
                for (int side = 1; side <= 6; ++side) {
                    if (asked[side] && !held[side] && member == neighbours[side]) {
                        held[side] = true;
                        --wanted;
                    }
                }
                return wanted == 0;
            });
        }
    }
    for (int side = 1; side <= 6; ++side) {
        XHexagon* neighbour = neighbours[side];
        XHexagonTree* neighbourCell = neighbour ? neighbour->getNodeTree() : nullptr;
        if (!neighbourCell) {
            continue;
        }
        const bool stays =
            cellStands && neighbourCell == cell ? held[side] : neighbourCell->hasNode(neighbour);
        if (!stays) {
            breakupTree(neighbour);
        }
    }
    writeLog(countLine % QString::number(m_xHexagonTreeList.size()), LogLevel_Normal);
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

void Widget::xDeleteNode(XHexagon* pNode)
{
    if (!pNode) {
        return;
    }
    for (auto it = m_hoverNodeMap.begin(); it != m_hoverNodeMap.end();) {
        if (it.key() == pNode || it.value() == pNode) {
            pNode->leaveHover();
            it = m_hoverNodeMap.erase(it);
        } else {
            ++it;
        }
    }
    for (XHexagon** record : {&m_pLBPressedHitNode, &m_pClickNode, &m_pEditNode, &m_pMenuHitNode}) {
        if (*record == pNode) {
            *record = nullptr;
        }
    }
    // A drag may be under way on the node (its file went meanwhile): its copy
    // stands for the node no more, and the release only disposes of it. The
    // sides lit for the drag may be the node's.
    if (m_pLBPressedHitNode && m_pLBPressedHitNode->getCloneSrc() == pNode) {
        m_pLBPressedHitNode->clearCloneSrc();
    }
    for (int i = m_freeBorderList.size() - 1; i >= 0; --i) {
        if (m_freeBorderList.at(i).first == pNode) {
            m_freeBorderList.removeAt(i);
        }
    }
    delete pNode;

    bool noCellLeft = false;
    {
        QReadLocker locker(&m_rwLock);
        noCellLeft = m_xHexagonTreeList.isEmpty();
    }
    if (!noCellLeft) {
        return;
    }
    writeLog("Widget::safeDeleteNode nodeTreelist is null, safeDelNode and exit process!",
             LogLevel_Normal);
    QThread::msleep(35);
    if (m_nMainHandle != 0) {
        sendRemote(WId(quint32(m_nMainHandle)), 2,
                   getFileNameOfPath(QCoreApplication::applicationFilePath()) + ":0");
    }
    QThread::msleep(20);
    XNodeFileManager::appendItem(new XFileThreadItem(this, OType_SafeExitProcess));
}
