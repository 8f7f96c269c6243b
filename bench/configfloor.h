#pragma once

// Floors of one config.json save.
// configSaveFloorSeconds: only the write, the bytes ready: a temporary file
// beside the target, one write, fdatasync and a rename over the target.
// configSerialiseAndSaveFloorSeconds: a save from the cells' values as plain
// records through the toolkit's document: one QJsonDocument built from them,
// serialised in the indented form, its line ends made CR LF, and written
// the same way.
// configDirectSaveFloorSeconds: the least work of a save from the same
// records: the same text written straight into one buffer, CR LF and all,
// and written the same way.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <algorithm>
#include <charconv>
#include <cmath>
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

// Appends the text the toolkit's indented form gives, line ends CR LF, to
// out: one buffer, no document.
class DirectConfigWriter
{
public:
    explicit DirectConfigWriter(QByteArray* out) : m_out(out) {}

    void cells(const QVector<SavedCell>& cells)
    {
        if (cells.isEmpty()) {
            m_out->append("[\r\n]\r\n");
            return;
        }
        m_out->append("[\r\n");
        for (int c = 0; c < cells.size(); ++c) {
            const SavedCell& cell = cells.at(c);
            m_out->append("    {\r\n        \"rootNode\": ");
            node(cell.root, &cell, 2);
            m_out->append(",\r\n        \"treeMember\": [\r\n");
            for (int m = 0; m < cell.members.size(); ++m) {
                m_out->append("            ");
                node(cell.members.at(m), nullptr, 3);
                m_out->append(m + 1 < cell.members.size() ? ",\r\n" : "\r\n");
            }
            m_out->append("        ]\r\n    }");
            m_out->append(c + 1 < cells.size() ? ",\r\n" : "\r\n");
        }
        m_out->append("]\r\n");
    }

private:
    // One node object whose opening brace stands at depth; members at depth + 1.
    void node(const SavedNode& n, const SavedCell* rootOf, int depth)
    {
        const char* const in = kIndent + sizeof kIndent - 1 - 4 * (depth + 1);
        m_out->append("{\r\n");
        member(in, "configfullpath", n.configFullPath);
        member(in, "fullpath", n.fullPath);
        if (rootOf) {
            member(in, "isExpand", rootOf->isExpand);
            member(in, "isLockmove", rootOf->isLockmove);
        }
        member(in, "isRootNode", n.isRootNode);
        m_out->append(in);
        m_out->append("\"nodeBorderPtr\": {\r\n");
        const char* const inner = in - 4;
        for (int i = 0; i < 6; ++i) {
            m_out->append(inner);
            m_out->append('"');
            m_out->append(kSideNames[i]);
            m_out->append("\": ");
            string(n.sides[i]);
            m_out->append(i < 5 ? ",\r\n" : "\r\n");
        }
        m_out->append(in);
        m_out->append("},\r\n");
        member(in, "nodeKey", n.nodeKey);
        member(in, "nodeopacity", n.opacity);
        member(in, "realName", n.realName);
        member(in, "viewText", n.viewText);
        member(in, "x", n.x);
        m_out->append(in);
        m_out->append("\"y\": ");
        number(n.y);
        m_out->append("\r\n");
        m_out->append(in + 4);
        m_out->append('}');
    }

    template <typename Value> void member(const char* in, const char* name, const Value& value)
    {
        m_out->append(in);
        m_out->append('"');
        m_out->append(name);
        m_out->append("\": ");
        put(value);
        m_out->append(",\r\n");
    }
    void put(const QString& text) { string(text); }
    void put(bool value) { m_out->append(value ? "true" : "false"); }
    void put(double value) { number(value); }

    // As the toolkit writes a number: a whole one without a point, any other
    // in the shortest form that reads back the same.
    void number(double value)
    {
        char digits[32];
        const double whole = std::trunc(value);
        const std::to_chars_result written =
            whole == value && std::abs(value) < 9007199254740992.0
                ? std::to_chars(digits, digits + sizeof digits, qint64(value))
                : std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general);
        m_out->append(digits, int(written.ptr - digits));
    }

    // A JSON string as the toolkit escapes it: quotes, backslashes and
    // control characters escaped, the rest UTF-8; a lone surrogate as \u.
    // Written in place, in room for the longest form of every character.
    void string(const QString& text)
    {
        static const char hex[] = "0123456789abcdef";
        const int at = m_out->size();
        m_out->resize(at + 6 * text.size() + 2);
        char* const start = m_out->data() + at;
        char* p = start;
        *p++ = '"';
        const ushort* c = text.utf16();
        const ushort* const end = c + text.size();
        for (; c != end; ++c) {
            const uint u = *c;
            if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
                *p++ = char(u);
                continue;
            }
            const char* named = u == '"'    ? "\\\""
                                : u == '\\' ? "\\\\"
                                : u == '\n' ? "\\n"
                                : u == '\r' ? "\\r"
                                : u == '\t' ? "\\t"
                                : u == '\b' ? "\\b"
                                : u == '\f' ? "\\f"
                                            : nullptr;
            if (named) {
                *p++ = named[0];
                *p++ = named[1];
            } else if (u < 0x20 ||
                       (QChar::isSurrogate(u) && !(QChar::isHighSurrogate(u) && c + 1 != end &&
                                                   QChar::isLowSurrogate(c[1])))) {
                const char escaped[6] = {
                    '\\', 'u', hex[u >> 12], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
                p = std::copy(escaped, escaped + 6, p);
            } else if (u < 0x800) {
                *p++ = char(0xc0 | (u >> 6));
                *p++ = char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u)) {
                const uint code = QChar::surrogateToUcs4(ushort(u), c[1]);
                ++c;
                *p++ = char(0xf0 | (code >> 18));
                *p++ = char(0x80 | ((code >> 12) & 0x3f));
                *p++ = char(0x80 | ((code >> 6) & 0x3f));
                *p++ = char(0x80 | (code & 0x3f));
            } else {
                *p++ = char(0xe0 | (u >> 12));
                *p++ = char(0x80 | ((u >> 6) & 0x3f));
                *p++ = char(0x80 | (u & 0x3f));
            }
        }
        *p++ = '"';
        m_out->resize(at + int(p - start));
    }

    static constexpr char kIndent[] = "                                ";
    QByteArray* m_out;
};

// Seconds for writing the text of cells straight into a buffer and writing
// it; the bytes written go to *bytes. Negative when a call failed.
inline double configDirectSaveFloorSeconds(const QString& path, const QVector<SavedCell>& cells,
                                           QByteArray* bytes)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    // Room for every node at once: the buffer grows no more than once.
    int estimate = 64;
    for (const SavedCell& cell : cells) {
        estimate += 700 * (cell.members.size() + 1);
    }
    out.reserve(estimate);
    DirectConfigWriter(&out).cells(cells);
    const bool ok = writeThroughTemporary(path, out);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *bytes = out;
    return ok ? seconds : -1;
}

} // namespace fenrot::bench
