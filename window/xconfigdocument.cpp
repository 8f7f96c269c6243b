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

#include <cmath>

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

// The text is written directly, byte for byte as the toolkit's indented JSON
// writer puts it (four blanks a level, members in ascending key order, one
// per line): building the objects first would cost as much as writing them.
// Values that need care are formatted by the toolkit itself.

// The toolkit's compact text of one value.
QByteArray toolkitValueText(const QJsonValue& value)
{
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

void appendString(QByteArray& out, const QString& text)
{
    // Quotes, backslashes and control characters are escaped, and a lone
    // surrogate is written as an escape; every other character as UTF-8.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == '"' || u == '\\' || QChar::isSurrogate(u)) {
            out += toolkitValueText(text);
            return;
        }
    }
    out += '"';
    out += text.toUtf8();
    out += '"';
}

void appendNumber(QByteArray& out, double value)
{
    // Below 2^53 the toolkit writes a whole number in full, and any other in
    // its shortest form; far from a desktop's coordinates it is asked.
    const double magnitude = std::abs(value);
    if (magnitude < 9007199254740992.0) {
        if (value == std::floor(value)) {
            out += QByteArray::number(qint64(value));
            return;
        }
        if (magnitude >= 1e-4) {
            out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
            return;
        }
    }
    out += toolkitValueText(value);
}

void appendBool(QByteArray& out, bool value)
{
    out += value ? "true" : "false";
}

// Starts a member of an object at the given depth; the previous member, if
// any, gets its comma.
void appendKey(QByteArray& out, int depth, const char* key, bool first)
{
    out += first ? "\n" : ",\n";
    out.append(depth * 4, ' ');
    out += '"';
    out += key;
    out += "\": ";
}

void appendClose(QByteArray& out, int depth, char bracket)
{
    out += '\n';
    out.append(depth * 4, ' ');
    out += bracket;
}

// One node object opening at the given depth; with rootOf, the cell's two
// flags too.
void appendNode(QByteArray& out, XHexagon* node, const XHexagonTree* rootOf, int depth)
{
    QString borders[7];
    for (int side = 1; side <= 6; ++side) {
        borders[side] = keyOf(node->getBorderNode(side));
    }
    const QString key = node->getNodeKey();
    const QPointF centre = node->getHeartpos();
    const int inner = depth + 1;
    out += '{';
    appendKey(out, inner, "configfullpath", true);
    appendString(out, node->getRelativeConfigFullPath());
    appendKey(out, inner, "fullpath", false);
    appendString(out, node->getRelativeFullPath());
    if (rootOf) {
        appendKey(out, inner, "isExpand", false);
        appendBool(out, rootOf->isExpand());
        appendKey(out, inner, "isLockmove", false);
        appendBool(out, rootOf->isLockmove());
    }
    appendKey(out, inner, "isRootNode", false);
    appendBool(out, node->isRootNode());
    appendKey(out, inner, "nodeBorderPtr", false);
    out += '{';
    for (int i = 0; i < 6; ++i) {
        const int side = kSidesByName[i];
        appendKey(out, inner + 1, kBorderNames[side].latin1(), i == 0);
        appendString(out, borders[side]);
    }
    appendClose(out, inner, '}');
    appendKey(out, inner, "nodeKey", false);
    appendString(out, key);
    appendKey(out, inner, "nodeopacity", false);
    appendNumber(out, node->getBackgroundOpacity());
    appendKey(out, inner, "realName", false);
    appendString(out, getNodeRealName(key));
    appendKey(out, inner, "viewText", false);
    appendString(out, node->getText());
    appendKey(out, inner, "x", false);
    appendNumber(out, centre.x());
    appendKey(out, inner, "y", false);
    appendNumber(out, centre.y());
    appendClose(out, depth, '}');
}

} // namespace

XConfigDocument XConfigDocument::fromJson(const QByteArray& text)
{
    XConfigDocument doc;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text, &error);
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
            cell.members.append(member);
            cell.memberIndex.append(j);
        }
        doc.m_cells.append(cell);
    }
    return doc;
}

QByteArray XConfigDocument::toJson(const QList<XHexagonTree*>& trees)
{
    QByteArray out;
    out.reserve(4096);
    out += '[';
    bool firstCell = true;
    for (XHexagonTree* tree : trees) {
        XHexagon* root = tree ? tree->getRootNode() : nullptr;
        if (!root) {
            continue;
        }
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        // Roughly what a node takes, so the text grows in few steps.
        out.reserve(out.size() + 700 * nodes.size());
        out += firstCell ? "\n    {" : ",\n    {";
        firstCell = false;
        appendKey(out, 2, "rootNode", true);
        // Every node of the list is written in order: the root's object first
        // (its member comes first by name), then the others.
        appendNode(out, root, tree, 2);
        appendKey(out, 2, "treeMember", false);
        out += '[';
        bool firstMember = true;
        for (XHexagon* node : qAsConst(nodes)) {
            if (node == root) {
                continue;
            }
            out += firstMember ? "\n" : ",\n";
            firstMember = false;
            out.append(3 * 4, ' ');
            appendNode(out, node, nullptr, 3);
        }
        appendClose(out, 2, ']');
        appendClose(out, 1, '}');
    }
    appendClose(out, 0, ']');
    out += '\n';
    return out;
}
