// Dropping files onto cells: taking the drag, testing the dropped files for
// use by other programs, queuing one file job per path, and, on the file
// engine's worker, making the node, moving its file into the cell folder and
// attaching it at the first free place around the node it was dropped on.

#include "window/widget.h"

#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/bigicon.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "platform/fileinuse.h"
#include "platform/fileurl.h"
#include "platform/pathaccess.h"

#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QReadLocker>
#include <QStringBuilder>
#include <QWriteLocker>

namespace {

// Rings walked around the destination before a drop gives up.
const int kMaxRings = 40;

// The side along which each segment of a ring runs, from corner k (side k of
// the ring's centre) to corner k + 1.
const int kRingWalk[6] = {3, 4, 5, 6, 1, 2};

// The ring in which the last attach around a node found its gap, on this
// thread. The rings inside it were full then and stay full while no link has
// changed but those that attach made: a new link only fills a place, and the
// node it placed stands in that ring, outside every ring inside it. A burst
// of dropped files thus walks the outermost ring only, not the whole cell
// again for every file.
struct RingMemo
{
    const XHexagon* destination = nullptr;
    const XHexagonTree* tree = nullptr;
    quint64 linkChanges = 0;
    int ring = 0;
};

thread_local RingMemo t_ringMemo;

// A dropped file's new node, while it is made and attached on this thread,
// with the name and the icon it was given from the file: a file that keeps
// its name and content in the cell folder would give the same icon there.
struct DroppedIcon
{
    const XHexagon* node = nullptr;
    QString fileName;
    bool bigIconNull = false;
};

thread_local DroppedIcon t_droppedIcon;

// The local path of a dropped URL, empty for any other. Some drag sources end
// a folder's URL with "/"; the folder is taken as the same path without it,
// or its name would be empty.
QString droppedPath(const QUrl& url)
{
    return withoutTrailingSlashes(platformUrlLocalFile(url));
}

// A dropped file that moveToDir has already taken into the cell folder, but
// that no node can show: it goes back to its folder under the name it had.
void putBackUnplacedFile(Widget* window, const QString& key, const QString& original,
                         const QString& moved)
{
    const QString dir = getDirOfPath(original);
    if (!window->xMoveFile(dir, moved)) {
        writeLog("attachNode no place, moving the file back failed! it stays in the cell folder:" +
                     moved,
                 LogLevel_Critical);
        return;
    }
    QString back = collapseSlashes(dir + getFileNameOfPath(moved));
    // Renamed for the cell folder: the old name is taken back while it is
    // free; nothing is ever replaced.
    if (back != original && !isPathExists(original) && window->xRenameFile(key, original, back)) {
        back = original;
    }
    writeLog("attachNode no place, file moved back:" + back, LogLevel_Warning);
}

// The paths before the first one that no longer exists: the in-use test
// looks at those only.
QStringList existingLeadingPaths(const QStringList& paths)
{
    int count = 0;
    for (; count < paths.size(); ++count) {
        const QFileInfo info(paths.at(count));
        if (!info.isDir() && !info.isFile() && !info.isExecutable() && !info.isSymLink()) {
            break;
        }
    }
    return paths.mid(0, count);
}

// A node that never joined a cell goes, and with it the key map entries made
// for it: a later node made at the same address in the same second gets the
// same key and must not find them.
void discardNode(XHexagon* node)
{
    removeNodeRealName(node->getNodeKey());
    removeNodeFullPath(node->getNodeKey());
    delete node;
}

} // namespace

void Widget::dragEnterEvent(QDragEnterEvent* event)
{
    if (XNodeFileManager::isBusy()) {
        event->ignore();
        return;
    }
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasFormat(QStringLiteral("text/uri-list"))) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
    if (mime) {
        const QStringList formats = mime->formats();
        for (const QString& format : formats) {
            writeLog("dragFormat failed: " + format, LogLevel_Warning);
        }
    }
}

void Widget::dropEvent(QDropEvent* event)
{
    m_dropUrls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (!m_dropUrls.isEmpty()) {
        emit sigDropEvent();
    }
    // Never accepted: the program the items came from must see no drop
    // effect and leave them alone; moving them is this program's own work.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void Widget::xdropEvent()
{
    writeLog(QStringLiteral("MyLog Widget::xdropEvent-----"), LogLevel_Normal);
    // Deleted in an in-use box's event loop (its cut file pasted elsewhere),
    // the node takes no more files.
    QPointer<XHexagon> node;
    {
        const QPoint pos = mapFromGlobal(QCursor::pos());
        QReadLocker locker(&m_rwLock);
        node = hitNode(pos);
    }
    if (!node) {
        return;
    }
    // A copy: the in-use box runs an event loop of its own.
    QStringList paths;
    for (const QUrl& url : qAsConst(m_dropUrls)) {
        paths << droppedPath(url);
    }
    // While every file of a path is known free without a look at the
    // processes, its job is queued at once, and the worker starts on the
    // first file while the later ones are tested.
    int first = 0;
    for (; first < paths.size(); ++first) {
        const QString path = paths.at(first);
        if (path.isEmpty()) {
            continue;
        }
        m_fileList.clear();
        getFileList(path);
        if (!platformNoFileOpenElsewhere(existingLeadingPaths(m_fileList))) {
            break;
        }
        auto* item = new XFileThreadItem(this, OType_DropAddNode);
        item->srcFullPath = path;
        item->hitNode = node;
        XNodeFileManager::appendItem(item);
    }
    // The processes are scanned once for the rest of the drop: while none
    // holds a file of it, no path needs a test of its own.
    QVector<QStringList> fileLists(paths.size());
    QStringList tested;
    for (int i = first; i < paths.size(); ++i) {
        if (i > first) {
            m_fileList.clear();
            if (!paths.at(i).isEmpty()) {
                getFileList(paths.at(i));
            }
        }
        fileLists[i] = m_fileList;
        tested += existingLeadingPaths(m_fileList);
    }
    const bool anyHeld = !tested.isEmpty() && !platformFirstFileHeldOpen(tested).isEmpty();
    for (int i = first; i < paths.size(); ++i) {
        const QString path = paths.at(i);
        if (path.isEmpty()) {
            continue;
        }
        // As checkFileUsable, on the list already made.
        m_fileList = fileLists.at(i);
        bool usable = true;
        while (anyHeld && usable && fileIsOpen(m_fileList)) {
            usable = showConfirmBox(QStringLiteral("拖入文件失败，有文件正在使用中"));
        }
        if (!node) {
            writeLog("MyLog Widget::xdropEvent the node the files were dropped on is gone, the "
                     "rest stay where they are: " +
                         path,
                     LogLevel_Warning);
            break;
        }
        if (!usable) {
            continue;
        }
        auto* item = new XFileThreadItem(this, OType_DropAddNode);
        item->srcFullPath = path;
        item->hitNode = node;
        XNodeFileManager::appendItem(item);
    }
    m_dropUrls.clear();
}

bool Widget::checkFileUsable(QString path, QString message)
{
    m_fileList.clear();
    getFileList(path);
    // Retry tests the same list again; it is not rebuilt.
    while (fileIsOpen(m_fileList)) {
        if (!showConfirmBox(message)) {
            return false;
        }
    }
    return true;
}

bool Widget::checkNodeFilesUsable(XHexagon* node, QString message)
{
    if (!node) {
        return false;
    }
    if (!node->isRootNode()) {
        QString path;
        {
            QReadLocker locker(&m_rwLock);
            path = node->getFullPath();
        }
        return !checkFileUsable(path, message);
    }
    // The paths are read under the lock, the tests run without it: the box of
    // a held file must not keep the worker from linking.
    QStringList paths;
    {
        QReadLocker locker(&m_rwLock);
        QList<XHexagon*> nodes;
        if (XHexagonTree* tree = node->getNodeTree()) {
            tree->getAllNodes(nodes);
        }
        for (XHexagon* member : qAsConst(nodes)) {
            paths << member->getFullPath();
        }
    }
    for (const QString& path : qAsConst(paths)) {
        if (!checkFileUsable(path, message)) {
            return true;
        }
    }
    return false;
}

void Widget::getFileList(QString path)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        m_fileList.append(path);
        return;
    }
    if (!info.isDir()) {
        return;
    }
    const QFileInfoList entries = QDir(path).entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (entry.isFile()) {
            const QString file = entry.absoluteFilePath();
            m_fileList.append(file);
            writeLog("MyLog Widget::getFileList---:" + file, LogLevel_Normal);
        } else if (entry.fileName() != QLatin1String(".") &&
                   entry.fileName() != QLatin1String("..")) {
            // A link to a folder moves as the link; what it points to stays
            // where it is, and a link back up would never end the walk.
            if (entry.isSymLink()) {
                continue;
            }
            getFileList(entry.absoluteFilePath());
        }
    }
}

bool Widget::fileIsOpen(QStringList paths)
{
    // A path that no longer exists ends the test: only the paths before it
    // are looked at, all of them in one scan of the processes.
    const QStringList tested = existingLeadingPaths(paths);
    if (tested.isEmpty()) {
        return false;
    }
    const QString held = platformFirstFileHeldOpen(tested);
    if (held.isEmpty()) {
        return false;
    }
    writeLog("MyLog Widget::fileIsOpen---file is opened:" + held, LogLevel_Normal);
    return true;
}

bool Widget::getFileInfo(QString path, XNodeFileInfo* info)
{
    return getFileInfo(path, info, false);
}

bool Widget::getFileInfo(QString path, XNodeFileInfo* info, bool smallIconForNullBigOnly)
{
    if (!info) {
        return false;
    }
    path = collapseSlashes(path);
    const QFileInfo fileInfo(path);
    // Loading remembers the paths it has asked about, found or missing; the
    // one stat of isDir below then answers the icon's questions too.
    // Asked through the stat that isDir makes anyway (exists alone asks
    // access(2) first): both follow links and miss the same paths.
    const int known = PathProbeMemo::known(path);
    if (known == 0 || (known < 0 && !fileInfo.isDir() && !fileInfo.exists())) {
        writeLog(QStringLiteral("getFileInfo fileinfo is not exists!"), LogLevel_Warning);
        if (!isPathExists(path)) {
            writeLog("getFileInfo file is not exists: " + path, LogLevel_Warning);
            return false;
        }
    }
    // What the load's reading of the folder found, a file or a folder, is not
    // asked of the system again.
    const PathProbeMemo::Kind kind = PathProbeMemo::kind(path);
    const bool kindKnown = kind != PathProbeMemo::Kind::Unknown;
    const bool isDir = kindKnown ? kind == PathProbeMemo::Kind::Folder : fileInfo.isDir();
    const auto smallIcon = [&]() {
        const QFileIconProvider provider;
        return isDir ? provider.icon(QFileIconProvider::Folder) : provider.icon(fileInfo);
    };
    if (!smallIconForNullBigOnly) {
        info->smallIcon = smallIcon();
    }
    writeLog(QLatin1String("getFileInfo getBigIcon path: ") % fileInfo.filePath(), LogLevel_Normal);
    info->bigIcon = QIcon(kindKnown ? getCachedBigIcon(fileInfo.filePath(), isDir)
                                    : getCachedBigIcon(fileInfo));
    if (smallIconForNullBigOnly && info->bigIcon.isNull()) {
        info->smallIcon = smallIcon();
    }
    info->fileName = fileInfo.fileName();
    info->filePath = fileInfo.filePath();
    // The callers that show the file as a node take no size.
    info->fileSize = smallIconForNullBigOnly ? 0 : fileInfo.size();
    return true;
}

bool Widget::addNode(XHexagon* desNode, QString path)
{
    if (!desNode) {
        return false;
    }
    writeLog("MyLog Widget::addNode pDesNode Name:" + desNode->getText() + ":fullpath:" + path,
             LogLevel_Normal);
    // The new node and the save it asks for reach the window's thread
    // together, once the add is over.
    holdReports();
    // The toolkit's icon is asked for only when there is no big one: it is
    // the one of the two that costs, and the node shows the big one.
    XNodeFileInfo info;
    bool added = false;
    if (getFileInfo(path, &info, true)) {
        const QIcon icon = info.bigIcon.isNull() ? info.smallIcon : info.bigIcon;
        t_droppedIcon.fileName = info.fileName;
        t_droppedIcon.bigIconNull = info.bigIcon.isNull();
        added = addNode(desNode, icon, info.fileName, info.filePath);
        t_droppedIcon = DroppedIcon();
    }
    if (added) {
        emit sigSaveConfig();
    }
    releaseReports();
    // Whatever this add came to, the burst ends when the worker's next job
    // is anything but one more drop onto the same node: a save, above all,
    // must find the cell laid out.
    if (!XNodeFileManager::nextIsDropOnto(desNode)) {
        endDropBurst();
    }
    return added;
}

bool Widget::endDropBurst()
{
    QWriteLocker locker(&m_rwLock);
    XHexagonTree* const tree = m_pDropBurstTree;
    m_pDropBurstTree = nullptr;
    // A cell that left the window meanwhile is on its way out.
    if (!tree || !m_xHexagonTreeList.contains(tree)) {
        return false;
    }
    tree->deferLayout(false);
    return true;
}

bool Widget::addNode(XHexagon* desNode, QIcon icon, QString name, QString fullPath)
{
    if (!desNode) {
        return false;
    }
    // desNode lies in a cell: the worker reads it only under the lock held
    // for writing.
    double opacity = 1.0;
    QString folder;
    {
        QWriteLocker locker(&m_rwLock);
        writeLog("MyLog Widget::addNode pDesNode Name:" + desNode->getText() +
                     ":filefullpath:" + fullPath,
                 LogLevel_Normal);
        opacity = desNode->getBackgroundOpacity();
        folder = desNode->getRootDirName();
    }
    XHexagon* node = XHexagon::createHexagon(this, nullptr, QPointF(0, 0), 37);
    // Made on the worker, the node is the GUI thread's from the start: it is
    // painted and animated there, and its animations are made there on first
    // use.
    node->moveToThread(thread());
    node->leaveHover();
    node->setIcon(icon);
    node->setText(name);
    node->setFullPath(fullPath);
    // Set while the node is still the worker's alone; painting reads it.
    node->setBackgroundOpacity(opacity);
    if (!t_droppedIcon.fileName.isEmpty() && !t_droppedIcon.node) {
        t_droppedIcon.node = node;
    }

    const QString key = node->getNodeKey();
    if (!moveToDir(key, fullPath, folder)) {
        writeLog(QStringLiteral("attachNode new node file op error! attachNode is not Run!"),
                 LogLevel_Critical);
        discardNode(node);
        return false;
    }
    // Held from the attach to the signal: from the attach on, the node is in
    // a cell.
    QWriteLocker locker(&m_rwLock);
    // More files dropped onto the same node wait behind this one: the cell
    // keeps its place index and is laid out once, after the burst's last
    // attach, instead of a walk and a layout of the whole cell per file. Each
    // attach still puts its node on its grid place, where it is painted.
    XHexagonTree* const tree = desNode->getNodeTree();
    if (tree && tree != m_pDropBurstTree && !tree->isLayoutDeferred() &&
        m_xHexagonTreeList.contains(tree) && XNodeFileManager::nextIsDropOnto(desNode)) {
        endDropBurst();
        tree->deferLayout(true);
        m_pDropBurstTree = tree;
    }
    if (!attachNode(desNode, node)) {
        locker.unlock();
        const QString moved = getNodeFullPath(key);
        if (!moved.isEmpty() && moved != fullPath) {
            putBackUnplacedFile(this, key, fullPath, moved);
        }
        discardNode(node);
        return false;
    }
    // Still under the lock: the GUI thread may be animating the cell.
    node->update();
    desNode->update();
    emit sigAddNodeSuccess(node->getNodeTree(), node);
    return true;
}

bool Widget::attachNode(XHexagon* desNode, XHexagon* srcNode)
{
    return attachNode(desNode, srcNode, kMaxRings);
}

bool Widget::attachNode(XHexagon* desNode, XHexagon* srcNode, int maxRings)
{
    // The ring walk reads the links: they must hold still until the attach.
    QWriteLocker locker(&m_rwLock);
    if (!desNode || !srcNode || desNode == srcNode || srcNode->getBorderNodeCount() > 0 ||
        !desNode->getNodeTree()) {
        return false;
    }
    writeLog("MyLogWidget::attachNode---DestNode:" + desNode->getText() +
                 ":SrcNode:" + srcNode->getText(),
             LogLevel_Normal);

    // The six corners of the ring, at sides 1 to 6 of its centre; each ring
    // step moves every corner one place further out along its own side.
    XHexagon* centre = desNode;
    XHexagon* corner[7] = {nullptr};
    for (int side = 1; side <= 6; ++side) {
        corner[side] = desNode->getBorderNode(side);
    }
    const auto nextRing = [&centre, &corner] {
        centre = corner[1];
        for (int side = 1; side <= 6; ++side) {
            corner[side] = corner[side] ? corner[side]->getBorderNode(side) : nullptr;
        }
    };
    int ring = 0;
    const RingMemo& memo = t_ringMemo;
    if (memo.destination == desNode && memo.tree == desNode->getNodeTree() &&
        memo.linkChanges == XHexagon::linkChanges() && memo.ring < maxRings) {
        // The corners of a ring lie straight out along their sides: reaching
        // them costs a step per ring, not a walk of the rings.
        for (; ring < memo.ring; ++ring) {
            nextRing();
        }
    }
    for (;;) {
        XHexagon* gap = nullptr;
        int gapSide = 0;
        if (!corner[1]) {
            gap = centre;
            gapSide = 1;
        }
        for (int segment = 0; segment < 6 && !gap; ++segment) {
            const int side = kRingWalk[segment];
            XHexagon* const next = corner[segment == 5 ? 1 : segment + 2];
            XHexagon* at = corner[segment + 1];
            // A ring of radius r has r steps per segment; the bound only
            // guards against links that do not form a grid.
            for (int step = 0; at && step <= ring + 1; ++step) {
                XHexagon* const along = at->getBorderNode(side);
                if (!along) {
                    gap = at;
                    gapSide = side;
                    break;
                }
                if (along == next) {
                    break;
                }
                at = along;
            }
        }
        if (gap) {
            if (!addNodeToNode(desNode->getNodeTree(), gap, srcNode, gapSide)) {
                return false;
            }
            t_ringMemo = {desNode, desNode->getNodeTree(), XHexagon::linkChanges(), ring};
            return true;
        }
        nextRing();
        ++ring;
        if (ring >= maxRings) {
            writeLog("over max layout!" + QString::number(ring), LogLevel_Warning);
            return false;
        }
    }
}

bool Widget::addNodeToNode(XHexagonTree* tree, XHexagon* desNode, XHexagon* srcNode, int side)
{
    if (!tree) {
        return false;
    }
    writeLog(QLatin1String("MyLog Widget::addNodeToNode---DestNode:") %
                 (desNode ? desNode->getText() : QString()) % QLatin1String(":SrcNode:") %
                 (srcNode ? srcNode->getText() : QString()),
             LogLevel_Normal);
    QWriteLocker locker(&m_rwLock);
    const bool added = tree->addNodeToNode(desNode, srcNode, side);
    if (added && !srcNode->isRootNode()) {
        const QString path = srcNode->getConfigFullPath();
        XNodeFileInfo info;
        const DroppedIcon& dropped = t_droppedIcon;
        const QFileInfo stored(path);
        if (dropped.node == srcNode && stored.fileName() == dropped.fileName &&
            !stored.isSymLink() && stored.exists()) {
            // The dropped file under its own name: its icon is the one the
            // node was just given. A link is looked at again, its target
            // may be another one from the cell folder.
            writeLog(QLatin1String("getFileInfo getBigIcon path: ") % stored.filePath(),
                     LogLevel_Normal);
            if (dropped.bigIconNull) {
                writeLog("bigIcon is Null! path:" + path, LogLevel_Warning);
            }
        } else if (getFileInfo(path, &info, true)) {
            QIcon icon = info.bigIcon;
            if (icon.isNull()) {
                writeLog("bigIcon is Null! path:" + path, LogLevel_Warning);
                icon = info.smallIcon;
            }
            srcNode->setIcon(icon);
        }
    }
    return added;
}

void Widget::xAddNodeSuccess(XHexagonTree* pNodeTree, XHexagon* pNode)
{
    if (!pNodeTree) {
        return;
    }
    // Read: the worker may already be linking the next dropped file.
    QReadLocker locker(&m_rwLock);
    // The cell may have been dissolved since the worker sent this.
    if (!m_xHexagonTreeList.contains(pNodeTree)) {
        return;
    }
    if (!pNodeTree->isExpand()) {
        pNodeTree->expandNode();
    }
    pNodeTree->updateLayout(false);
    if (pNode && pNodeTree->hasNode(pNode)) {
        pNodeTree->startNodeShowAnimation(pNode);
    }
}
