#pragma once

// Floors of one config.json save.
// configSaveFloorSeconds: only the write, the bytes ready: a temporary file
// beside the target, one write, fdatasync and a rename over the target.
// configSerialiseAndSaveFloorSeconds: the whole essential work of a save from
// the cells' values as plain records: one QJsonDocument built from them,
// serialised in the indented form, its line ends made CR LF, and written
// the same way.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fenrot::bench {

// Writes bytes to path through a temporary file; false when a call failed.
inline bool writeThroughTemporary(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".floor";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
                         ::fdatasync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return written && closed && std::rename(temporary.constData(), target.constData()) == 0;
}

// Seconds for writing bytes to path that way; negative when a call failed.
inline double configSaveFloorSeconds(const QString& path, const QByteArray& bytes)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = writeThroughTemporary(path, bytes);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return ok ? seconds : -1;
}

// One node's values as the file stores them.
struct SavedNode
{
    QString configFullPath;
    QString fullPath;
    bool isRootNode = false;
    QString sides[6]; // neighbour keys in the ascending order of their names
    QString nodeKey;
    double opacity = 1.0;
    QString realName;
    QString viewText;
    double x = 0.0;
    double y = 0.0;
};

struct SavedCell
{
    SavedNode root;
    bool isExpand = true;
    bool isLockmove = false;
    QVector<SavedNode> members;
};

inline const char* const kSideNames[6] = {"pLeftBottomNode",  "pLeftNode",  "pLeftTopNode",
                                          "pRightBottomNode", "pRightNode", "pRightTopNode"};

// The records of a saved text (taken outside any timing).
inline QVector<SavedCell> savedCells(const QByteArray& text)
{
    auto node = [](const QJsonObject& o) {
        SavedNode n;
        n.configFullPath = o.value(QLatin1String("configfullpath")).toString();
        n.fullPath = o.value(QLatin1String("fullpath")).toString();
        n.isRootNode = o.value(QLatin1String("isRootNode")).toBool();
        const QJsonObject borders = o.value(QLatin1String("nodeBorderPtr")).toObject();
        for (int i = 0; i < 6; ++i) {
            n.sides[i] = borders.value(QLatin1String(kSideNames[i])).toString();
        }
        n.nodeKey = o.value(QLatin1String("nodeKey")).toString();
        n.opacity = o.value(QLatin1String("nodeopacity")).toDouble();
        n.realName = o.value(QLatin1String("realName")).toString();
        n.viewText = o.value(QLatin1String("viewText")).toString();
        n.x = o.value(QLatin1String("x")).toDouble();
        n.y = o.value(QLatin1String("y")).toDouble();
        return n;
    };
    QVector<SavedCell> cells;
    for (const QJsonValue cellValue : QJsonDocument::fromJson(text).array()) {
        const QJsonObject cellObject = cellValue.toObject();
        const QJsonObject rootObject = cellObject.value(QLatin1String("rootNode")).toObject();
        SavedCell cell;
        cell.root = node(rootObject);
        cell.isExpand = rootObject.value(QLatin1String("isExpand")).toBool();
        cell.isLockmove = rootObject.value(QLatin1String("isLockmove")).toBool();
        for (const QJsonValue member : cellObject.value(QLatin1String("treeMember")).toArray()) {
            cell.members.append(node(member.toObject()));
        }
        cells.append(cell);
    }
    return cells;
}

// Seconds for building, serialising and writing the text of cells; the bytes
// written go to *bytes. Negative when a call failed.
inline double configSerialiseAndSaveFloorSeconds(const QString& path,
                                                 const QVector<SavedCell>& cells, QByteArray* bytes)
{
    // Members inserted in ascending key order: each insert appends.
    auto object = [](const SavedNode& n, const SavedCell* rootOf) {
        QJsonObject borders;
        for (int i = 0; i < 6; ++i) {
            borders.insert(QLatin1String(kSideNames[i]), n.sides[i]);
        }
        QJsonObject o;
        o.insert(QLatin1String("configfullpath"), n.configFullPath);
        o.insert(QLatin1String("fullpath"), n.fullPath);
        if (rootOf) {
            o.insert(QLatin1String("isExpand"), rootOf->isExpand);
            o.insert(QLatin1String("isLockmove"), rootOf->isLockmove);
        }
        o.insert(QLatin1String("isRootNode"), n.isRootNode);
        o.insert(QLatin1String("nodeBorderPtr"), borders);
        o.insert(QLatin1String("nodeKey"), n.nodeKey);
        o.insert(QLatin1String("nodeopacity"), n.opacity);
        o.insert(QLatin1String("realName"), n.realName);
        o.insert(QLatin1String("viewText"), n.viewText);
        o.insert(QLatin1String("x"), n.x);
        o.insert(QLatin1String("y"), n.y);
        return o;
    };
    QElapsedTimer timer;
    timer.start();
    QJsonArray array;
    for (const SavedCell& cell : cells) {
        QJsonArray members;
        for (const SavedNode& member : cell.members) {
            members.append(object(member, nullptr));
        }
        QJsonObject cellObject;
        cellObject.insert(QLatin1String("rootNode"), object(cell.root, &cell));
        cellObject.insert(QLatin1String("treeMember"), members);
        array.append(cellObject);
    }
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Indented);
    // The serialised text holds no CR of its own (strings escape it).
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    const char* from = text.constData();
    const char* const end = from + text.size();
    while (const char* newline = static_cast<const char*>(std::memchr(from, '\n', end - from))) {
        out.append(from, int(newline - from));
        out.append("\r\n", 2);
        from = newline + 1;
    }
    out.append(from, int(end - from));
    const bool ok = writeThroughTemporary(path, out);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *bytes = out;
    return ok ? seconds : -1;
}

} // namespace fenrot::bench
