#pragma once

// The floor of loading config.json: the least work that ends with the cells
// the program's load ends with. The text is parsed by the toolkit (a file
// from outside is parsed by a checked parser, not by hand); every node
// becomes a record with its stored key, which must be unique, and enters the
// key maps; each cell is linked from its root along the stored neighbour
// keys, every node going onto the place next to the node that names it; a
// cell folder that is missing is made, and each cell folder is read once:
// its reading tells the kind of each member's stored file there, which gets
// its icon with one look-up per type (a stored file elsewhere is looked at
// itself). Last, as the load looks for folders and files that no cell names,
// the config folder is listed once and each cell folder's reading is used
// again: a folder that no cell names becomes a cell, a file in a cell's
// folder that no node names a member at its first free place.

#include "iconfloor.h"
#include "nodefloor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <array>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace fenrot::bench {

struct FloorLoad
{
    std::vector<std::unique_ptr<FloorCell>> cells;
    QSet<QString> keys;
    QHash<QString, QString> realNames;
    QHash<QString, QString> fullPaths;
    int made = 0; // nodes made, placed or not
};

// The entries of a folder, but for "." and "..", that names does not hold,
// sorted by name; those that are folders also go to folders.
inline QStringList floorUnnamedEntries(const QString& folder, const QSet<QString>& names,
                                       QStringList* folders = nullptr)
{
    QStringList unnamed;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name == QLatin1String(".") || name == QLatin1String("..") || names.contains(name)) {
                continue;
            }
            unnamed << name;
            if (folders && entry->d_type == DT_DIR) {
                *folders << name;
            }
        }
        ::closedir(dir);
    }
    unnamed.sort();
    if (folders) {
        folders->sort();
    }
    return unnamed;
}

// The entries of a folder, but for "." and "..", each with 1 for a folder,
// 0 for anything else and -1 for a link whose target is missing; a link, or
// an entry the reading does not type, is looked at.
inline QHash<QString, int> floorFolderEntries(const QString& folder)
{
    QHash<QString, int> entries;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name == QLatin1String(".") || name == QLatin1String("..")) {
                continue;
            }
            int kind = entry->d_type == DT_DIR ? 1 : 0;
            if (entry->d_type != DT_REG && entry->d_type != DT_DIR) {
                struct stat st;
                const QString path = folder + QLatin1Char('/') + name;
                kind = ::stat(QFile::encodeName(path).constData(), &st) != 0 ? -1
                       : S_ISDIR(st.st_mode)                                 ? 1
                                                                             : 0;
            }
            entries.insert(name, kind);
        }
        ::closedir(dir);
    }
    return entries;
}

// The stored path as the load reads it: inside the data root unless it
// holds a drive's colon.
inline QString floorStoredPath(const QString& dataRoot, const QString& stored)
{
    return stored.contains(QLatin1Char(':')) ? stored : dataRoot + QLatin1Char('/') + stored;
}

// newCellsAt: where a cell made for a folder that no cell names stands.
inline void floorLoadText(const QByteArray& text, const QString& dataRoot, QPointF newCellsAt,
                          FloorIcons* icons, FloorLoad* out)
{
    // One pass over a node's members, each name told apart by its length
    // and a letter; the stored file's path goes to *stored.
    const auto record = [&](const QJsonObject& o, double opacity, QString sides[6],
                            QString* stored) {
        ++out->made;
        auto node = std::make_unique<FloorNode>();
        node->opacity = opacity;
        for (auto it = o.constBegin(), end = o.constEnd(); it != end; ++it) {
            const QString name = it.key();
            switch (name.size()) {
            case 1:
                if (name.at(0) == QLatin1Char('x')) {
                    node->centre.setX(it.value().toDouble());
                } else {
                    node->centre.setY(it.value().toDouble());
                }
                break;
            case 7:
                node->key = it.value().toString();
                break;
            case 8:
                if (name.at(0) == QLatin1Char('v')) {
                    node->text = it.value().toString();
                } else if (name.at(0) == QLatin1Char('f')) {
                    node->fullPath = floorStoredPath(dataRoot, it.value().toString());
                } else if (name.at(0) == QLatin1Char('r')) {
                    node->realName = it.value().toString();
                }
                break;
            case 13: {
                const QJsonObject borders = it.value().toObject();
                for (auto b = borders.constBegin(), bend = borders.constEnd(); b != bend; ++b) {
                    // pLeftNode, pLeftTopNode, pLeftBottomNode, pRightNode, ...
                    const QString side = b.key();
                    const bool left = side.at(1) == QLatin1Char('L');
                    const int at = left ? 5 : 6;
                    const int slot = side.size() == (left ? 9 : 10)    ? (left ? 0 : 3)
                                     : side.at(at) == QLatin1Char('T') ? (left ? 1 : 2)
                                                                       : (left ? 5 : 4);
                    sides[slot] = b.value().toString();
                }
                break;
            }
            case 14:
                *stored = it.value().toString();
                break;
            default:
                break;
            }
        }
        if (node->key.isEmpty() || out->keys.contains(node->key)) {
            node->key = floorNewKey();
        }
        out->keys.insert(node->key);
        out->realNames.insert(node->key, node->realName);
        out->fullPaths.insert(node->key, node->fullPath);
        return node;
    };

    const QJsonArray array = QJsonDocument::fromJson(text).array();
    // The config folder holds the file itself and the cells' folders.
    QSet<QString> cellNames{QStringLiteral("config.json"), QStringLiteral("recycleDir")};
    struct Folder
    {
        FloorCell* cell;
        QSet<QString> names;         // the names its nodes give
        QHash<QString, int> entries; // as floorFolderEntries gives them
    };
    std::vector<Folder> folders;
    for (const QJsonValue cellValue : array) {
        const QJsonObject cellObject = cellValue.toObject();
        const QJsonObject rootObject = cellObject.value(QLatin1String("rootNode")).toObject();
        if (rootObject.isEmpty()) {
            continue;
        }
        const QJsonArray members = cellObject.value(QLatin1String("treeMember")).toArray();
        const double opacity = rootObject.value(QLatin1String("nodeopacity")).toDouble(1.0);
        std::vector<std::unique_ptr<FloorNode>> records;
        std::vector<std::array<QString, 6>> sides(size_t(members.size()) + 1);
        QString stored;
        records.push_back(record(rootObject, opacity, sides[0].data(), &stored));
        const QString folder = records.front()->fullPath;
        const QByteArray folderName = QFile::encodeName(folder);
        struct stat st;
        if (::stat(folderName.constData(), &st) != 0) {
            ::mkdir(folderName.constData(), 0755);
        }
        cellNames.insert(records.front()->text);
        // The folder is read once: what it holds tells each stored file's
        // kind, and later what no node names.
        QHash<QString, int> entries = floorFolderEntries(folder);
        const QString prefix = folder + QLatin1Char('/');
        QSet<QString> names;
        QHash<QString, int> byKey;
        byKey.reserve(members.size() + 1);
        byKey.insert(records.front()->key, 0);
        for (int i = 0; i < members.size(); ++i) {
            stored.clear();
            records.push_back(
                record(members.at(i).toObject(), opacity, sides[size_t(i) + 1].data(), &stored));
            if (!stored.isEmpty()) {
                const QString path = floorStoredPath(dataRoot, stored);
                const QStringRef name = path.midRef(prefix.size());
                if (path.startsWith(prefix) && !name.contains(QLatin1Char('/'))) {
                    const auto entry = entries.constFind(name.toString());
                    if (entry != entries.constEnd() && entry.value() >= 0) {
                        records.back()->icon = icons->ofFile(path, entry.value() == 1);
                    }
                } else if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
                    records.back()->icon = icons->ofFile(path, S_ISDIR(st.st_mode));
                }
            }
            names.insert(records.back()->realName);
            byKey.insert(records.back()->key, i + 1);
        }

        // From the root, each node that a placed node names goes next to it.
        std::vector<FloorNode*> nodes;
        for (const auto& node : records) {
            nodes.push_back(node.get());
        }
        auto cell = std::make_unique<FloorCell>(std::move(records.front()));
        std::vector<int> stack{0};
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            for (int side = 1; side <= 6; ++side) {
                const QString& key = sides[size_t(i)][size_t(side - 1)];
                const int j = key.isEmpty() ? -1 : byKey.value(key, -1);
                if (j > 0 && records[size_t(j)] &&
                    cell->put(std::move(records[size_t(j)]),
                              nodes[size_t(i)]->place + floorSideStep(side))) {
                    stack.push_back(j);
                }
            }
        }
        cell->expanded = rootObject.value(QLatin1String("isExpand")).toBool(true);
        cell->pinned = rootObject.value(QLatin1String("isLockmove")).toBool(false);
        folders.push_back({cell.get(), std::move(names), std::move(entries)});
        out->cells.push_back(std::move(cell));
    }
    QStringList unknownFolders;
    floorUnnamedEntries(dataRoot + QLatin1String("/config"), cellNames, &unknownFolders);
    for (const QString& name : qAsConst(unknownFolders)) {
        ++out->made;
        auto root = std::make_unique<FloorNode>();
        root->key = floorNewKey();
        root->text = name;
        root->fullPath = dataRoot + QLatin1String("/config/") + name;
        root->centre = newCellsAt;
        out->keys.insert(root->key);
        out->fullPaths.insert(root->key, root->fullPath);
        QHash<QString, int> entries = floorFolderEntries(root->fullPath);
        out->cells.push_back(std::make_unique<FloorCell>(std::move(root)));
        folders.push_back({out->cells.back().get(), QSet<QString>(), std::move(entries)});
    }
    // What lies in a cell's folder and no node names becomes a member at the
    // cell's first free place, in name order.
    for (const Folder& folder : folders) {
        FloorCell* cell = folder.cell;
        const QString prefix = cell->root()->fullPath + QLatin1Char('/');
        QStringList unnamed;
        for (auto entry = folder.entries.constBegin(); entry != folder.entries.constEnd();
             ++entry) {
            if (!folder.names.contains(entry.key())) {
                unnamed << entry.key();
            }
        }
        unnamed.sort();
        for (const QString& name : qAsConst(unnamed)) {
            ++out->made;
            auto node = std::make_unique<FloorNode>();
            node->key = floorNewKey();
            node->text = name;
            node->realName = name;
            node->fullPath = prefix + name;
            node->opacity = cell->root()->opacity;
            node->icon = icons->ofFile(node->fullPath, folder.entries.value(name) == 1);
            out->keys.insert(node->key);
            out->realNames.insert(node->key, name);
            out->fullPaths.insert(node->key, node->fullPath);
            cell->put(std::move(node), cell->firstFreePlace());
        }
    }
}

} // namespace fenrot::bench
