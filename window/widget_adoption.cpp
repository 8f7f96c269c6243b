// What a run cut off before its save left behind, taken up by the load: the
// moves its journal holds, files in cell folders that no node names, and
// cell folders that no cell names.

#include "window/widget.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/leftovers.h"
#include "engine/xmovedpaths.h"
#include "engine/xmovejournal.h"
#include "log/xlogmanager.h"
#include "platform/entrynames.h"
#include "platform/pathaccess.h"
#include "window/cellnames.h"
#include "window/xconfigdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QReadLocker>
#include <QSet>
#include <QWriteLocker>

#include <limits>

namespace {

// The radius of an adopted node, as the load gives its nodes.
const qreal kRadius = 37;

// The folder a cell keeps its files in; empty for one that names no folder
// inside the config folder.
QString cellFolderOf(XHexagonTree* tree)
{
    if (!tree->hasRootNode()) {
        return configEntryPath(g_recycleDirName);
    }
    const QString name = tree->getRootNodeName();
    if (name.isEmpty()) {
        return configEntryPath(g_recycleDirName);
    }
    return isCellNameInside(name) ? configEntryPath(name) : QString();
}

// A folder as adoption compares it: its runs of "/" collapsed, without a
// trailing one.
QString folderKey(const QString& folder)
{
    return withoutTrailingSlashes(collapseSlashes(folder));
}

// What a stored node's file came to after the journal's moves.
enum FileFate
{
    FileFate_Stays,    // where it is stored, or no move took it anywhere that exists
    FileFate_Followed, // renamed inside its own cell folder: the node follows it
    FileFate_Gone,     // moved anywhere else: the node goes
};

FileFate followStoredFile(XNodeConfig* node, const QString& folder, const XMovedPaths& moved,
                          const QSet<QString>& storedPaths)
{
    // A file that never moved into a cell folder is never moved by a cell.
    const QString path = XMovedPaths::normalised(node->fullPath);
    if (node->realName.isEmpty() || path.isEmpty() || isPathExists(path)) {
        return FileFate_Stays;
    }
    const QString to = moved.follow(path);
    if (to == path || !isPathExists(to)) {
        return FileFate_Stays;
    }
    if (XMovedPaths::normalised(getDirOfPath(to)) == XMovedPaths::normalised(folder) &&
        !storedPaths.contains(to)) {
        writeLog("initConfig stored file was renamed by a run that ended before saving, "
                 "followed: " +
                     path + " -> " + to,
                 LogLevel_Warning);
        node->fullPath = to;
        node->configFullPath = to;
        node->realName = getFileNameOfPath(to);
        return FileFate_Followed;
    }
    // Another cell's folder adopts it there; on the desktop it is the user's.
    writeLog("initConfig stored file was moved out by a run that ended before saving, its node "
             "is left out: " +
                 path + " -> " + to,
             LogLevel_Warning);
    return FileFate_Gone;
}

// The cell folder of a named root, renamed by a run that ended before its
// save: the cell takes the folder's new name, and its members' paths follow.
bool followRenamedCell(XConfigDocument::Cell* cell, const XMovedPaths& moved,
                       QSet<QString>* cellNames)
{
    XNodeConfig& root = cell->root;
    const QString old = root.viewText;
    const QString folder = XMovedPaths::normalised(configEntryPath(old));
    if (!root.isRootNode || old.isEmpty() || !isCellNameInside(old) || isPathExists(folder)) {
        return false;
    }
    const QString to = moved.follow(folder);
    const QString name = getFileNameOfPath(to);
    const QFileInfo entry(to);
    if (to == folder || !entry.isDir() || entry.isSymLink() ||
        XMovedPaths::normalised(getDirOfPath(to)) != XMovedPaths::normalised(configFolderPath()) ||
        !isCellNameInside(name) || cellNames->contains(name)) {
        return false;
    }
    writeLog("initConfig cell folder was renamed by a run that ended before saving, the cell "
             "takes its new name: " +
                 old + " -> " + name,
             LogLevel_Warning);
    cellNames->remove(old);
    cellNames->insert(name);
    const auto follow = [&](XNodeConfig* node) {
        for (QString* path : {&node->fullPath, &node->configFullPath}) {
            const QString normal = XMovedPaths::normalised(*path);
            if (normal == folder || normal.startsWith(folder + "/")) {
                *path = to + normal.mid(folder.size());
            }
        }
    };
    root.viewText = name;
    if (root.realName == old) {
        root.realName = name;
    }
    follow(&root);
    for (XNodeConfig& member : cell->members) {
        follow(&member);
    }
    return true;
}

} // namespace

// A run cut off between moving stored files or a cell folder and the save
// that would have held the move left config.json naming the old places; its
// journal says where each went. A renamed cell folder keeps its cell, a file
// renamed in its own cell folder keeps its node, and a node whose file went
// anywhere else is left out (another cell's folder then adopts the file).
// Only paths where nothing exists are followed. True when anything changed.
bool Widget::followLeftMoves(XConfigDocument* doc)
{
    QVector<XConfigDocument::Cell>* const cells = &doc->cells();
    const XMovedPaths moved(XMoveJournal::leftMoves());
    if (moved.isEmpty()) {
        return false;
    }
    bool changed = false;
    QSet<QString> cellNames;
    for (const XConfigDocument::Cell& cell : qAsConst(*cells)) {
        if (cell.root.isRootNode) {
            cellNames.insert(cell.root.viewText);
        }
    }
    for (XConfigDocument::Cell& cell : *cells) {
        changed |= followRenamedCell(&cell, moved, &cellNames);
    }
    QSet<QString> storedPaths;
    for (const XConfigDocument::Cell& cell : qAsConst(*cells)) {
        storedPaths.insert(XMovedPaths::normalised(cell.root.fullPath));
        for (const XNodeConfig& member : cell.members) {
            storedPaths.insert(XMovedPaths::normalised(member.fullPath));
        }
    }
    for (int c = cells->size() - 1; c >= 0; --c) {
        XConfigDocument::Cell& cell = (*cells)[c];
        const bool named = cell.root.isRootNode && !cell.root.viewText.isEmpty();
        const QString folder = configEntryPath(named ? cell.root.viewText : g_recycleDirName);
        // A cell without a named root is rooted at a file: when that goes,
        // its first member takes its place.
        bool emptied = false;
        while (!cell.root.isRootNode && !emptied) {
            const FileFate fate = followStoredFile(&cell.root, folder, moved, storedPaths);
            changed |= fate != FileFate_Stays;
            if (fate != FileFate_Gone) {
                break;
            }
            emptied = cell.members.isEmpty();
            if (!emptied) {
                cell.root = cell.members.takeFirst();
                cell.memberIndex.removeFirst();
            }
        }
        if (emptied) {
            cells->remove(c);
            continue;
        }
        for (int i = cell.members.size() - 1; i >= 0; --i) {
            const FileFate fate = followStoredFile(&cell.members[i], folder, moved, storedPaths);
            changed |= fate != FileFate_Stays;
            if (fate == FileFate_Gone) {
                cell.members.remove(i);
                cell.memberIndex.remove(i);
            }
        }
    }
    return changed;
}

// Files that reached a cell folder but no node: moved in by a drop whose save
// never came (the program was killed between the move and the save), or
// named by a config.json that did not load whole. Each becomes a member of
// the folder's cell at its first free place, so that no stored file is ever
// out of the user's sight. Files in "recycleDir" go to the first cell without
// a named root; without one, the first of them becomes the root of a new one.
// Returns whether any file was adopted.
bool Widget::adoptUnnamedFiles(QSet<QString>* usedKeys)
{
    // A file is named when a node's path is that file, or a node's stored
    // name is its name and the node's cell keeps its files in that folder.
    // The stored names, nearly always the answer, are kept by folder: no
    // path is built for them. The nodes' paths are gathered only for a file
    // that no stored name answers.
    QHash<QString, QSet<QString>> namesInFolder;
    QSet<QString> namedPaths;
    QHash<QString, XHexagonTree*> cellOfFolder;
    XHexagonTree* rootless = nullptr;
    const QList<XHexagonTree*> trees = m_xHexagonTreeList;
    for (XHexagonTree* tree : trees) {
        const QString folder = cellFolderOf(tree);
        if (!folder.isEmpty()) {
            QSet<QString>& names = namesInFolder[folderKey(folder)];
            QList<XHexagon*> nodes;
            tree->getAllNodes(nodes);
            for (XHexagon* node : qAsConst(nodes)) {
                const QString realName = getNodeRealName(node->getNodeKey());
                if (realName.isEmpty()) {
                    continue;
                }
                if (realName.contains(QLatin1Char('/'))) {
                    namedPaths.insert(collapseSlashes(folder + "/" + realName));
                } else {
                    names.insert(realName);
                }
            }
        }
        if (!tree->hasRootNode() && !rootless) {
            rootless = tree;
        }
        if (!folder.isEmpty() && (tree->hasRootNode() || tree == rootless) &&
            !cellOfFolder.contains(folder)) {
            cellOfFolder.insert(folder, tree);
        }
    }
    bool pathsGathered = false;
    const auto isNamedPath = [&](const QString& path) {
        if (!pathsGathered) {
            pathsGathered = true;
            for (XHexagonTree* tree : trees) {
                QList<XHexagon*> nodes;
                tree->getAllNodes(nodes);
                for (XHexagon* node : qAsConst(nodes)) {
                    namedPaths.insert(collapseSlashes(node->getFullPath()));
                }
            }
        }
        return namedPaths.contains(path);
    };
    const QString recycle = configEntryPath(g_recycleDirName);
    QStringList folders = cellOfFolder.keys();
    if (!cellOfFolder.contains(recycle) && QFileInfo(recycle).isDir()) {
        folders << recycle;
    }
    folders.sort();

    bool adopted = false;
    for (const QString& folder : qAsConst(folders)) {
        XHexagonTree* tree = cellOfFolder.value(folder);
        // Names alone decide, and a name holds no "/": the folder is
        // collapsed once, not once per entry.
        QString prefix = collapseSlashes(folder);
        if (!prefix.endsWith(QLatin1Char('/'))) {
            prefix += QLatin1Char('/');
        }
        const QString key = folderKey(folder);
        const QSet<QString> names = namesInFolder.value(key);
        // The load's path probes have mostly read the folder already.
        QStringList entries;
        if (!PathProbeMemo::entryNames(key, &entries)) {
            entries = platformEntryNames(folder);
        }
        bool deferred = false;
        for (const QString& fileName : qAsConst(entries)) {
            if (names.contains(fileName)) {
                continue;
            }
            const QString path = prefix + fileName;
            if (isNamedPath(path) || isLeftPartialCopy(path)) {
                continue;
            }
            // A cell of its own stands where a cell that lost its named root
            // stands: at the top centre of the primary screen.
            const QRect screen = getPrimaryScreenLocalRect();
            const QPointF at =
                tree ? QPointF(0, 0)
                     : QPointF(screen.left() + (screen.right() - screen.left() + 1) / 2,
                               screen.top() + 100);
            XHexagon* node = XHexagon::createHexagon(this, nullptr, at, kRadius);
            int salt = 0;
            while (usedKeys->contains(node->getNodeKey())) {
                node->setNodeKey(XHexagon::makeObjectKey(node) + QString::number(++salt));
            }
            usedKeys->insert(node->getNodeKey());
            node->setRootNode(false);
            node->setText(fileName);
            node->setFullPath(path);
            setNodeRealName(node->getNodeKey(), fileName);
            writeLog("initConfig file in a cell folder that no node names, adopted: " + path,
                     LogLevel_Warning);
            adopted = true;
            if (!tree) {
                tree = new XHexagonTree(this, node);
                XNodeFileInfo info;
                if (getFileInfo(path, &info)) {
                    node->setIcon(info.bigIcon.isNull() ? info.smallIcon : info.bigIcon);
                }
                QReadLocker locker(&m_rwLock);
                m_xHexagonTreeList.append(tree);
                continue;
            }
            if (!deferred) {
                tree->deferLayout(true);
                deferred = true;
            }
            XHexagon* root = tree->getRootNode();
            node->setBackgroundOpacity(root->getBackgroundOpacity());
            if (!attachNode(root, node, std::numeric_limits<int>::max())) {
                writeLog("initConfig file in a cell folder found no place, it stays hidden: " +
                             path,
                         LogLevel_Critical);
                removeNodeFullPath(node->getNodeKey());
                removeNodeRealName(node->getNodeKey());
                delete node;
            }
        }
        if (deferred) {
            QWriteLocker locker(&m_rwLock);
            tree->deferLayout(false);
        }
    }
    return adopted;
}

// Folders of cells that the loaded cells do not name become cells of their
// own; withEntriesOnly leaves empty folders alone.
void Widget::addCellsOfUnknownFolders(bool withEntriesOnly)
{
    QSet<QString> names;
    for (XHexagonTree* tree : qAsConst(m_xHexagonTreeList)) {
        if (tree->hasRootNode()) {
            names.insert(tree->getRootNodeName());
        }
    }
    const QFileInfoList entries =
        QDir(configFolderPath())
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                           QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.isEmpty() || name == g_recycleDirName || names.contains(name)) {
            continue;
        }
        if (!isUsableCellName(name)) {
            writeLog("initConfig folder name cannot name a cell, left alone: " + name,
                     LogLevel_Warning);
            continue;
        }
        if (withEntriesOnly &&
            QDir(entry.filePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty()) {
            continue;
        }
        XHexagonTree* tree = addNullRootNode(false);
        tree->renameRootNode(name, false);
        writeLog("initConfig addNullRootNode: " + name, LogLevel_Normal);
    }
}
