#include "window/xconfigdocument.h"

#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "log/xlogmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QLatin1String kBorderNames[7] = {QLatin1String(""),
                                       QLatin1String("pLeftNode"),
                                       QLatin1String("pLeftTopNode"),
                                       QLatin1String("pRightTopNode"),
                                       QLatin1String("pRightNode"),
                                       QLatin1String("pRightBottomNode"),
                                       QLatin1String("pLeftBottomNode")};

// Sides in the ascending order of their names: pLeftBottomNode (6),
// pLeftNode (1), pLeftTopNode (2), pRightBottomNode (5), pRightNode (4),
// pRightTopNode (3).
const int kSidesByName[6] = {6, 1, 2, 5, 4, 3};

QString keyOf(const XHexagon* node)
{
    return node ? node->getNodeKey() : QString();
}

// Writes into one buffer the text QJsonDocument::toJson(Indented) gives for
// the same values: four spaces a level, "key": value, the strings escaped and
// the numbers written as the toolkit writes them. The caller gives an
// object's keys in ascending order, the order the toolkit's object keeps.
// The text is built with the window's lock held for writing, which keeps the
// window from painting: this takes well under half the time the toolkit's
// document took to build and serialise.
class IndentedJsonWriter
{
public:
    // out's size is the room to start with; finish() cuts it to the text.
    explicit IndentedJsonWriter(QByteArray* out)
        : m_out(out), m_p(out->data()), m_end(out->data() + out->size())
    {
    }

    void beginArray() { begin('['); }
    void endArray() { end(']'); }
    void beginObject() { begin('{'); }
    void endObject() { end('}'); }
    // The key of the object member whose value comes next.
    void key(QLatin1String name)
    {
        nextItem();
        room(name.size() + 4);
        *m_p++ = '"';
        m_p = std::copy(name.data(), name.data() + name.size(), m_p);
        m_p = std::copy_n("\": ", 3, m_p);
        m_bKeyWritten = true;
    }
    void value(const QString& text)
    {
        nextItem();
        string(text);
    }
    void value(bool on)
    {
        nextItem();
        put(on ? QLatin1String("true") : QLatin1String("false"));
    }
    void value(double number)
    {
        nextItem();
        const double magnitude = std::abs(number);
        const bool whole = number == std::trunc(number);
        room(32);
        if (!std::isfinite(number)) {
            put(QLatin1String("null"));
        } else if (number == 0) {
            // -0 too: the toolkit keeps a whole number as an integer.
            *m_p++ = '0';
        } else if (whole && magnitude < 9007199254740992.0) {
            m_p = std::to_chars(m_p, m_end, qint64(number)).ptr;
        } else if (!whole && magnitude >= 1e-3 && magnitude < 1e15) {
            // Here the shortest form that reads back the same is the
            // toolkit's too: no exponent, or one where the toolkit puts one.
            m_p = std::to_chars(m_p, m_end, number).ptr;
        } else {
            // Whole below 2^64: all its digits, no exponent; else the
            // toolkit's general form.
            const QByteArray text =
                QByteArray::number(number, whole && magnitude < 18446744073709551616.0 ? 'f' : 'g',
                                   QLocale::FloatingPointShortest);
            put(QLatin1String(text.constData(), text.size()));
        }
    }
    // The document's end.
    void finish()
    {
        room(1);
        *m_p++ = '\n';
        m_out->resize(int(m_p - m_out->data()));
    }

private:
    void room(qsizetype bytes)
    {
        if (m_end - m_p >= bytes) {
            return;
        }
        const qsizetype used = m_p - m_out->data();
        // A byte array holds less than 2 GB: beyond, the save fails as the
        // toolkit's document failed, by running out of memory.
        const qsizetype limit = std::numeric_limits<int>::max() - 64;
        if (used + bytes > limit) {
            qBadAlloc();
        }
        m_out->resize(int(std::min(
            limit, std::max<qsizetype>(2 * qsizetype(m_out->size()), used + bytes + 4096))));
        m_p = m_out->data() + used;
        m_end = m_out->data() + m_out->size();
    }
    void put(QLatin1String text)
    {
        room(text.size());
        m_p = std::copy(text.data(), text.data() + text.size(), m_p);
    }
    void begin(char bracket)
    {
        nextItem();
        room(1);
        *m_p++ = bracket;
        m_items.push_back(0);
    }
    void end(char bracket)
    {
        m_items.pop_back();
        room(2 + 4 * qsizetype(m_items.size()));
        *m_p++ = '\n';
        indent();
        *m_p++ = bracket;
    }
    // Before an array's element or an object's key: the line it stands on.
    void nextItem()
    {
        if (m_bKeyWritten) {
            m_bKeyWritten = false;
            return;
        }
        if (m_items.empty()) {
            return;
        }
        room(2 + 4 * qsizetype(m_items.size()));
        if (m_items.back()++ != 0) {
            *m_p++ = ',';
        }
        *m_p++ = '\n';
        indent();
    }
    // Four spaces a level; the room is there.
    void indent() { m_p = std::fill_n(m_p, 4 * m_items.size(), ' '); }
    // Quotes, backslashes and control characters escaped (\b, \f, \n, \r
    // and \t by name, the rest as \u00XX), a surrogate without its pair as
    // \uXXXX, everything else in UTF-8.
    void string(const QString& text)
    {
        static const char kHex[] = "0123456789abcdef";
        // The longest form of a UTF-16 unit is six bytes.
        room(2 + 6 * qsizetype(text.size()));
        char* p = m_p;
        *p++ = '"';
        const QChar* c = text.constData();
        const QChar* const stop = c + text.size();
        while (c != stop) {
            const char16_t u = c->unicode();
            ++c;
            if (u < 0x80) {
                if (u >= 0x20 && u != '"' && u != '\\') {
                    *p++ = char(u);
                    continue;
                }
                *p++ = '\\';
                switch (u) {
                case '"':
                case '\\':
                    *p++ = char(u);
                    break;
                case '\b':
                    *p++ = 'b';
                    break;
                case '\f':
                    *p++ = 'f';
                    break;
                case '\n':
                    *p++ = 'n';
                    break;
                case '\r':
                    *p++ = 'r';
                    break;
                case '\t':
                    *p++ = 't';
                    break;
                default:
                    *p++ = 'u';
                    *p++ = '0';
                    *p++ = '0';
                    *p++ = kHex[u >> 4];
                    *p++ = kHex[u & 15];
                    break;
                }
            } else if (u < 0x800) {
                *p++ = char(0xc0 | (u >> 6));
                *p++ = char(0x80 | (u & 0x3f));
            } else if (!QChar::isSurrogate(u)) {
                *p++ = char(0xe0 | (u >> 12));
                *p++ = char(0x80 | ((u >> 6) & 0x3f));
                *p++ = char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && c != stop && c->isLowSurrogate()) {
                const char32_t code = QChar::surrogateToUcs4(u, c->unicode());
                ++c;
                *p++ = char(0xf0 | (code >> 18));
                *p++ = char(0x80 | ((code >> 12) & 0x3f));
                *p++ = char(0x80 | ((code >> 6) & 0x3f));
                *p++ = char(0x80 | (code & 0x3f));
            } else {
                *p++ = '\\';
                *p++ = 'u';
                for (int shift = 12; shift >= 0; shift -= 4) {
                    *p++ = kHex[(u >> shift) & 15];
                }
            }
        }
        *p++ = '"';
        m_p = p;
    }

    QByteArray* m_out;
    char* m_p;
    char* m_end;
    // For each open array or object, the items written in it so far.
    std::vector<int> m_items;
    bool m_bKeyWritten = false;
};

// A node's members in ascending key order, as the toolkit's object keeps
// them.
void writeNode(IndentedJsonWriter* json, XHexagon* node, const XHexagonTree* rootOf)
{
    const QString key = node->getNodeKey();
    const QString realName = getNodeRealName(key);
    const QPointF centre = node->getHeartpos();
    json->beginObject();
    json->key(QLatin1String("configfullpath"));
    json->value(node->getRelativeConfigFullPath(realName));
    json->key(QLatin1String("fullpath"));
    json->value(node->getRelativeFullPath());
    if (rootOf) {
        json->key(QLatin1String("isExpand"));
        json->value(rootOf->isExpand());
        json->key(QLatin1String("isLockmove"));
        json->value(rootOf->isLockmove());
    }
    json->key(QLatin1String("isRootNode"));
    json->value(node->isRootNode());
    json->key(QLatin1String("nodeBorderPtr"));
    json->beginObject();
    for (int side : kSidesByName) {
        json->key(kBorderNames[side]);
        json->value(keyOf(node->getBorderNode(side)));
    }
    json->endObject();
    json->key(QLatin1String("nodeKey"));
    json->value(key);
    json->key(QLatin1String("nodeopacity"));
    json->value(node->getBackgroundOpacity());
    json->key(QLatin1String("realName"));
    json->value(realName);
    json->key(QLatin1String("viewText"));
    json->value(node->getText());
    json->key(QLatin1String("x"));
    json->value(centre.x());
    json->key(QLatin1String("y"));
    json->value(centre.y());
    json->endObject();
}

// Whether text holds the UTF-8 byte order mark. Its first byte is rare in a
// file, Chinese names included, so the search skips to each one.
bool containsByteOrderMark(const QByteArray& text)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (end - p >= 3) {
        p = static_cast<const char*>(std::memchr(p, '\xEF', size_t(end - p - 2)));
        if (!p) {
            return false;
        }
        if (p[1] == '\xBB' && p[2] == '\xBF') {
            return true;
        }
        ++p;
    }
    return false;
}

} // namespace

XConfigDocument XConfigDocument::fromJson(const QByteArray& text)
{
    XConfigDocument doc;
    // The toolkit's reader drops a U+FEFF that begins a string, and a file's
    // name may begin with one: given as an escape, it stays.
    static const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
    QByteArray escaped;
    if (containsByteOrderMark(text)) {
        escaped = QByteArray(text).replace(kByteOrderMark, QByteArrayLiteral("\\ufeff"));
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(escaped.isNull() ? text : escaped, &error);
    if (error.error != QJsonParseError::NoError) {
        doc.m_strError = error.errorString() + " at offset " + QString::number(error.offset);
        return doc;
    }
    if (!json.isArray()) {
        doc.m_strError = QStringLiteral("the top level is not an array");
        return doc;
    }
    doc.m_bIsArray = true;

    const QJsonArray array = json.array();
    doc.m_cells.reserve(array.size());
    for (const QJsonValue element : array) {
        const QJsonObject cellObject = element.toObject();
        const QJsonObject rootObject = cellObject.value(QLatin1String("rootNode")).toObject();
        if (rootObject.isEmpty()) {
            writeLog("initConfig read json root Node Error!", LogLevel_Critical);
            ++doc.m_nSkipped;
            continue;
        }
        Cell cell;
        cell.root = XNodeConfig::fromJson(rootObject);
        cell.isLockmove = rootObject.value(QLatin1String("isLockmove")).toBool(false);
        cell.isExpand = rootObject.value(QLatin1String("isExpand")).toBool(true);

        const QJsonArray members = cellObject.value(QLatin1String("treeMember")).toArray();
        cell.members.reserve(members.size());
        cell.memberIndex.reserve(members.size());
        for (int j = 0; j < members.size(); ++j) {
            const QJsonObject memberObject = members.at(j).toObject();
            if (memberObject.isEmpty()) {
                continue;
            }
            XNodeConfig member = XNodeConfig::fromJson(memberObject);
            // Members show the cell's opacity; their own values are not read.
            member.opacity = cell.root.opacity;
            cell.members.append(std::move(member));
            cell.memberIndex.append(j);
        }
        doc.m_cells.append(std::move(cell));
    }
    return doc;
}

QByteArray XConfigDocument::toJson(const QList<XHexagonTree*>& trees)
{
    std::vector<std::pair<XHexagonTree*, QList<XHexagon*>>> cells;
    cells.reserve(size_t(trees.size()));
    qint64 count = 0;
    for (XHexagonTree* tree : trees) {
        if (tree && tree->getRootNode()) {
            cells.emplace_back(tree, QList<XHexagon*>());
            tree->getAllNodes(cells.back().second);
            count += cells.back().second.size();
        }
    }
    // About 700 bytes a node: the buffer grows seldom.
    QByteArray text(int(std::min<qint64>(4096 + 768 * count, 256 * 1024 * 1024)),
                    Qt::Uninitialized);
    IndentedJsonWriter json(&text);
    json.beginArray();
    for (const auto& [tree, nodes] : cells) {
        XHexagon* root = tree->getRootNode();
        json.beginObject();
        json.key(QLatin1String("rootNode"));
        writeNode(&json, root, tree);
        json.key(QLatin1String("treeMember"));
        json.beginArray();
        for (XHexagon* node : nodes) {
            if (node != root) {
                writeNode(&json, node, nullptr);
            }
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.finish();
    return text;
}
