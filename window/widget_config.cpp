// config.json: loading the cells once at start-up, and the two cell
// factories that loading and the cell commands share. What a run cut off
// before its save left behind is widget_adoption.cpp's, the save
// widget_save.cpp's.

#include "window/widget.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "log/xlogmanager.h"
#include "platform/pathaccess.h"
#include "platform/regularfile.h"
#include "window/cellnames.h"
#include "window/xconfigdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QReadLocker>
#include <QSet>
#include <QStringBuilder>
#include <QWriteLocker>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

namespace {

const qreal kRadius = 37;

// config.json is read only up to this length.
const qint64 kMaxConfigBytes = 64 * 1024 * 1024;

// A named root's folder is made only where a cell folder belongs: directly in
// the config folder. Any other stored path is left alone.
bool isCellFolderPath(QString path)
{
    path = collapseSlashes(path);
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    return slash >= 0 && !name.isEmpty() && name != QLatin1String(".") &&
           name != QLatin1String("..") && path.left(slash) == collapseSlashes(configFolderPath());
}

// A name for a cell that no stored cell and no entry of the config folder
// has yet; taken is every cell name of the file and of the names given so far.
QString freshCellName(QSet<QString>* taken)
{
    const QString base = QStringLiteral("新分类");
    QString name = base;
    for (qint64 n = 1;; ++n) {
        const QFileInfo entry(configEntryPath(name));
        if (!taken->contains(name) && !entry.exists() && !entry.isSymLink()) {
            break;
        }
        name = base + "(" + QString::number(n) + ")";
    }
    taken->insert(name);
    return name;
}

// Whether text is UTF-8 that decoding and encoding again leave as it is: no
// broken or overlong sequence, no surrogate, nothing beyond U+10FFFF and, to
// be on the safe side, no noncharacter.
bool isWellFormedUtf8(const QByteArray& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.constData());
    const auto* const end = p + text.size();
    while (p < end) {
        // ASCII, nearly the whole of a file, eight bytes at a time.
        std::uint64_t word = 0;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((*p & 0xE0) == 0xC0) {
            length = 2;
            code = *p & 0x1F;
            least = 0x80;
        } else if ((*p & 0xF0) == 0xE0) {
            length = 3;
            code = *p & 0x0F;
            least = 0x800;
        } else if ((*p & 0xF8) == 0xF0) {
            length = 4;
            code = *p & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - p < length) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) {
            return false;
        }
        p += length;
    }
    return true;
}

// Builds one cell from its records: creates the nodes, links them by their
// stored neighbour keys and places every member that no key reaches.
class CellLoader
{
public:
    // usedKeys: the node keys given so far; cellNames: every cell name of the
    // file and the fresh names given so far.
    CellLoader(Widget* window, const XConfigDocument::Cell& cell, QSet<QString>* usedKeys,
               QSet<QString>* cellNames);
    // The cell; never null. Nodes that found no place are deleted.
    XHexagonTree* load();
    // A member had to be left out.
    bool lostMembers() const { return m_bLostMembers; }

private:
    void createRoot();
    void createMember(int index);
    void giveKey(XHexagon* node, int index);
    void setIcon(XHexagon* node, const QString& path, bool logNullBigIcon);
    // From start, attaches every node that an attached node names, each at
    // the side under which it is named.
    void link(int start);
    void placeStrays();

    Widget* m_pWindow;
    const XConfigDocument::Cell& m_cell;
    QSet<QString>* m_pUsedKeys;
    QSet<QString>* m_pCellNames;
    // Index 0 is the root entry, then the members in file order.
    QVector<const XNodeConfig*> m_records;
    QVector<XHexagon*> m_nodes;
    QVector<bool> m_attached;
    QVector<bool> m_visited;
    // Stored key -> record; a later record with the same key wins.
    QHash<QString, int> m_nodeMap;
    XHexagonTree* m_pTree = nullptr;
    bool m_bLostMembers = false;
};

CellLoader::CellLoader(Widget* window, const XConfigDocument::Cell& cell, QSet<QString>* usedKeys,
                       QSet<QString>* cellNames)
    : m_pWindow(window), m_cell(cell), m_pUsedKeys(usedKeys), m_pCellNames(cellNames)
{
    m_records.reserve(cell.members.size() + 1);
    m_records.append(&cell.root);
    for (const XNodeConfig& member : cell.members) {
        m_records.append(&member);
    }
    for (int i = 0; i < m_records.size(); ++i) {
        m_nodeMap.insert(m_records.at(i)->nodeKey, i);
    }
    m_nodes.fill(nullptr, m_records.size());
    m_attached.fill(false, m_records.size());
    m_visited.fill(false, m_records.size());
}

XHexagonTree* CellLoader::load()
{
    createRoot();
    for (int i = 1; i < m_records.size(); ++i) {
        createMember(i);
    }
    m_attached[0] = true;
    // One layout for the whole cell, not one per member: each would lay out
    // every member placed so far again.
    m_pTree->deferLayout(true);
    link(0);
    placeStrays();
    {
        QWriteLocker locker(&m_pWindow->cellLock());
        m_pTree->deferLayout(false);
    }
    // Attaching a member reads its icon from its file in the cell folder; the
    // stored path is read only where that found none, so an icon is read
    // once per node, not twice.
    for (int i = 1; i < m_records.size(); ++i) {
        if (m_nodes.at(i) && m_nodes.at(i)->getIcon().isNull()) {
            setIcon(m_nodes.at(i), m_records.at(i)->configFullPath, false);
        }
    }
    return m_pTree;
}

// Key maps are keyed by node key: two live nodes sharing one would share one
// file path, and an operation on one would act on the other's file. A node
// keeps its stored key unless that key is empty, belongs to a later record
// of the cell, or was taken by an earlier cell; then it keeps the fresh key
// it was made with.
void CellLoader::giveKey(XHexagon* node, int index)
{
    const QString stored = m_records.at(index)->nodeKey;
    if (!stored.isEmpty() && m_nodeMap.value(stored) == index) {
        // Taken in one lookup: the set grows only when no cell had it yet.
        const int before = m_pUsedKeys->size();
        m_pUsedKeys->insert(stored);
        if (m_pUsedKeys->size() > before) {
            node->setNodeKey(stored);
            return;
        }
    }
    node->makeNodeKey();
    int salt = 0;
    while (m_pUsedKeys->contains(node->getNodeKey())) {
        node->setNodeKey(XHexagon::makeObjectKey(node) + QString::number(++salt));
    }
    writeLog("initConfig node key \"" + stored +
                 "\" is empty or taken, new key: " + node->getNodeKey(),
             LogLevel_Warning);
    m_pUsedKeys->insert(node->getNodeKey());
}

void CellLoader::setIcon(XHexagon* node, const QString& path, bool logNullBigIcon)
{
    if (path.isEmpty()) {
        return;
    }
    XNodeFileInfo info;
    if (!m_pWindow->getFileInfo(path, &info, true)) {
        writeLog("realPath getFileInfo Error! realPath: " + path, LogLevel_Warning);
        return;
    }
    if (info.bigIcon.isNull()) {
        if (logNullBigIcon) {
            writeLog("bigIcon is Null! path:" + path, LogLevel_Warning);
        }
        node->setIcon(info.smallIcon);
    } else {
        node->setIcon(info.bigIcon);
    }
}

void CellLoader::createRoot()
{
    const XNodeConfig& record = m_cell.root;
    writeLog("rootNode fullPath: " + record.fullPath + " realPath: " + record.configFullPath +
                 " realName: " + record.realName,
             LogLevel_Normal);
    const QPointF centre(record.x, record.y);
    XHexagon* root = nullptr;
    if (record.isRootNode) {
        // Dropped files go to the folder the name gives: a name that leads
        // anywhere but a folder of its own inside the config folder loads
        // under a fresh one, with its folder made there.
        QString name = record.viewText;
        QString fullPath = record.fullPath;
        if (!name.isEmpty() && !isCellNameInside(name)) {
            name = freshCellName(m_pCellNames);
            fullPath = configEntryPath(name);
            writeLog("initConfig cell name \"" + record.viewText +
                         "\" names no folder inside the config folder, loaded as: " + name,
                     LogLevel_Warning);
        }
        m_pTree = new XHexagonTree(name, m_pWindow, centre, kRadius, false);
        root = m_pTree->getRootNode();
        giveKey(root, 0);
        root->setRootNode(true);
        root->setText(name);
        root->setFullPath(fullPath);
        root->setBackgroundOpacity(record.opacity);
        if (!fullPath.isEmpty() && !QDir(fullPath).exists()) {
            // Whatever the load remembers of the folder is out of date now.
            PathProbeMemo::forget(fullPath);
            PathProbeMemo::forget(collapseSlashes(fullPath));
            if (isCellFolderPath(fullPath) && QDir().mkdir(fullPath)) {
                writeLog("initConfig rootNode Dir is not exists, mkdir success! path: " + fullPath,
                         LogLevel_Normal);
            } else {
                writeLog("initConfig rootNode Dir is not exists, mkdir error! path: " + fullPath,
                         LogLevel_Normal);
            }
        }
        setNodeRealName(root->getNodeKey(), record.realName);
    } else {
        root = XHexagon::createUnkeyedHexagon(m_pWindow, centre, kRadius);
        giveKey(root, 0);
        root->setRootNode(false);
        root->setText(record.viewText);
        root->setFullPath(record.fullPath);
        root->setBackgroundOpacity(record.opacity);
        setIcon(root, record.configFullPath, true);
        setNodeRealName(root->getNodeKey(), record.realName);
        m_pTree = new XHexagonTree(m_pWindow, root);
    }
    m_nodes[0] = root;
}

void CellLoader::createMember(int index)
{
    const XNodeConfig& record = *m_records.at(index);
    writeLog(QLatin1String("subNode") % QString::number(m_cell.memberIndex.at(index - 1)) %
                 QLatin1String(" fullPath: ") % record.fullPath % QLatin1String(" realPath: ") %
                 record.configFullPath % QLatin1String(" realName: ") % record.realName,
             LogLevel_Normal);
    XHexagon* node =
        XHexagon::createUnkeyedHexagon(m_pWindow, QPointF(record.x, record.y), kRadius);
    giveKey(node, index);
    // Every attach refuses a root, so a member marked as one would vanish
    // with its file; it loads as the member it is stored as.
    if (record.isRootNode) {
        writeLog("initConfig member marked as a root node, loaded as a member: " +
                     node->getNodeKey(),
                 LogLevel_Warning);
    }
    node->setRootNode(false);
    node->setText(record.viewText);
    node->setFullPath(record.fullPath);
    node->setBackgroundOpacity(record.opacity);
    setNodeRealName(node->getNodeKey(), record.realName);
    m_nodes[index] = node;
}

void CellLoader::link(int start)
{
    // Ordered by stored key, so that the walk goes on with the pending node
    // that has the smallest key.
    std::set<std::pair<QString, int>> pending;
    QVector<bool> isPending(m_records.size(), false);
    pending.insert({m_records.at(start)->nodeKey, start});
    isPending[start] = true;

    int current = start;
    while (!pending.empty() && current >= 0) {
        int next = -1;
        const XNodeConfig& record = *m_records.at(current);
        for (int side = 1; side <= 6; ++side) {
            const QString key = record.borderKey(side);
            if (key.isEmpty()) {
                continue;
            }
            const auto found = m_nodeMap.constFind(key);
            if (found == m_nodeMap.constEnd()) {
                continue;
            }
            const int n = found.value();
            if (m_visited.at(n)) {
                continue;
            }
            if (!isPending.at(n)) {
                // Only a node that joined the cell is walked on from: one
                // whose attach failed stays for a later key or for a free
                // place at the end.
                if (m_attached.at(n) ||
                    !m_pWindow->addNodeToNode(m_pTree, m_nodes.at(current), m_nodes.at(n), side)) {
                    continue;
                }
                m_attached[n] = true;
                isPending[n] = true;
                pending.insert({m_records.at(n)->nodeKey, n});
            }
            next = n;
        }
        m_visited[current] = true;
        isPending[current] = false;
        pending.erase({m_records.at(current)->nodeKey, current});
        if (next < 0 || m_visited.at(next)) {
            next = pending.empty() ? -1 : pending.begin()->second;
        }
        current = next;
    }
}

// A member that no linked node names still has its file in the cell's folder:
// it takes the first free place around the root, as a dropped file does but
// however far out that is, and the members it names follow it.
void CellLoader::placeStrays()
{
    XHexagon* root = m_nodes.at(0);
    for (int i = 1; i < m_records.size(); ++i) {
        if (m_attached.at(i)) {
            continue;
        }
        XHexagon* node = m_nodes.at(i);
        if (root && m_pWindow->attachNode(root, node, std::numeric_limits<int>::max())) {
            writeLog("initConfig member reached by no neighbour key, placed at a free place: " +
                         node->getFullPath(),
                     LogLevel_Warning);
            m_attached[i] = true;
            link(i);
            continue;
        }
        writeLog("initConfig member found no place in its cell, left out: " + node->getFullPath(),
                 LogLevel_Critical);
        m_bLostMembers = true;
    }
    for (int i = 1; i < m_records.size(); ++i) {
        if (!m_attached.at(i)) {
            // Lone: an attach that fails leaves the node unlinked.
            const QString key = m_nodes.at(i)->getNodeKey();
            delete m_nodes.at(i);
            m_nodes[i] = nullptr;
            removeNodeFullPath(key);
            removeNodeRealName(key);
        }
    }
}

} // namespace

void Widget::initConfig()
{
    // Nothing but this load changes the cell folders while it runs: each path
    // is asked about once.
    const PathProbeMemo probes;
    const QString path = configFilePath();
    writeLog("configJsonPath: " + path, LogLevel_Normal);
    m_xHexagonTreeList.clear();
    writeLog("configJson loading...", LogLevel_Normal);
    if (!QFileInfo::exists(path)) {
        writeLog("configJson lost :(", LogLevel_Normal);
        writeLog("configJson file is not exists: " + path, LogLevel_Warning);
        // Killed before its first save, a start leaves files in cell folders
        // and no config.json: those folders come back as cells with them.
        addCellsOfUnknownFolders(true);
        QSet<QString> usedKeys;
        if (adoptUnnamedFiles(&usedKeys)) {
            m_bSaveDue = true;
        }
        return;
    }

    // Only a regular file is read, and only up to a bound far above any real
    // configuration: a FIFO or a device in its place must not hold up the start.
    QByteArray text;
    QString error;
    QSet<QString> usedKeys;
    if (!platformReadRegularFile(path, kMaxConfigBytes, &text, &error)) {
        m_strConfigLoadFailure = "cannot be read: " + error;
        text.clear();
    } else {
        if (text.startsWith("\xEF\xBB\xBF")) {
            text.remove(0, 3);
        }
        // As a UTF-8 text stream reads it: a broken sequence becomes U+FFFD.
        // Well-formed text, nearly every file, would come back unchanged.
        if (!isWellFormedUtf8(text)) {
            text = QString::fromUtf8(text.constData(), text.size()).toUtf8();
        }
    }
    if (!text.isEmpty()) {
        XConfigDocument doc = XConfigDocument::fromJson(text);
        if (followLeftMoves(&doc)) {
            // Loading does not save; the next save, or the close, writes them.
            m_bSaveDue = true;
        }
        if (!doc.isArray()) {
            m_strConfigLoadFailure = doc.errorString();
        } else if (doc.skippedCount() > 0) {
            m_strConfigLoadFailure =
                QString::number(doc.skippedCount()) + " cells without a usable rootNode";
        }
        QSet<QString> cellNames;
        for (const XConfigDocument::Cell& cell : doc.cells()) {
            if (cell.root.isRootNode) {
                cellNames.insert(cell.root.viewText);
            }
        }
        for (const XConfigDocument::Cell& cell : doc.cells()) {
            CellLoader loader(this, cell, &usedKeys, &cellNames);
            XHexagonTree* tree = loader.load();
            if (loader.lostMembers()) {
                m_strConfigLoadFailure = "members that found no place";
            }
            if (cell.isLockmove) {
                tree->setLockmove(true);
            }
            if (!cell.isExpand) {
                writeLog("MyLog Widget::initConfig()--->reduceNode:" + tree->getRootNodeName(),
                         LogLevel_Normal);
                tree->reduceNode(false);
            }
            QReadLocker locker(&m_rwLock);
            m_xHexagonTreeList.append(tree);
        }
    }
    if (!m_strConfigLoadFailure.isEmpty()) {
        writeLog("configJson did not load whole (" + m_strConfigLoadFailure +
                     "), a copy is kept before the next save replaces it",
                 LogLevel_Warning);
    }

    addCellsOfUnknownFolders(false);
    if (adoptUnnamedFiles(&usedKeys)) {
        // Loading does not save; the next save, or the close, writes them.
        m_bSaveDue = true;
    }
    writeLog("configJson is loaded!", LogLevel_Normal);
}

XHexagonTree* Widget::createTree(QString name, QPoint pos, bool makeDir)
{
    auto* tree = new XHexagonTree(name, this, QPointF(pos), kRadius,
                                  QBrush(QColor(0, 0, 0, 50), Qt::SolidPattern),
                                  QPen(QColor(0, 156, 255, 125)), makeDir);
    // The worker changes the list only under the write lock, and every other
    // reader runs on this thread, so the read side keeps the append apart from
    // the worker. It is also the one side that the new-cell command may take
    // again while its open menu holds the lock.
    QReadLocker locker(&m_rwLock);
    m_xHexagonTreeList.append(tree);
    return tree;
}

XHexagonTree* Widget::addNullRootNode(bool makeDir)
{
    const QRect screen = getPrimaryScreenLocalRect();
    const int width = screen.right() - screen.left() + 1;
    return createTree(QString(), QPoint(screen.left() + width / 2, screen.top() + 100), makeDir);
}
