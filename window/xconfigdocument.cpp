#include "window/xconfigdocument.h"

#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "log/xlogmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstring>
#include <utility>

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

// Members go in in ascending key order, the order the object keeps them in,
// so every insert appends.
QJsonObject nodeObject(XHexagon* node, const XHexagonTree* rootOf)
{
    QJsonObject borders;
    for (int side = 1; side <= 6; ++side) {
        borders.insert(kBorderNames[kSidesByName[side - 1]],
                       keyOf(node->getBorderNode(kSidesByName[side - 1])));
    }
    const QString key = node->getNodeKey();
    const QString realName = getNodeRealName(key);
    const QPointF centre = node->getHeartpos();
    QJsonObject object;
    object.insert(QLatin1String("configfullpath"), node->getRelativeConfigFullPath(realName));
    object.insert(QLatin1String("fullpath"), node->getRelativeFullPath());
    if (rootOf) {
        object.insert(QLatin1String("isExpand"), rootOf->isExpand());
        object.insert(QLatin1String("isLockmove"), rootOf->isLockmove());
    }
    object.insert(QLatin1String("isRootNode"), node->isRootNode());
    object.insert(QLatin1String("nodeBorderPtr"), borders);
    object.insert(QLatin1String("nodeKey"), key);
    object.insert(QLatin1String("nodeopacity"), node->getBackgroundOpacity());
    object.insert(QLatin1String("realName"), realName);
    object.insert(QLatin1String("viewText"), node->getText());
    object.insert(QLatin1String("x"), centre.x());
    object.insert(QLatin1String("y"), centre.y());
    return object;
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
    QJsonArray cells;
    for (XHexagonTree* tree : trees) {
        XHexagon* root = tree ? tree->getRootNode() : nullptr;
        if (!root) {
            continue;
        }
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        QJsonObject rootObject;
        QJsonArray members;
        for (XHexagon* node : qAsConst(nodes)) {
            if (node == root) {
                rootObject = nodeObject(node, tree);
            } else {
                members.append(nodeObject(node, nullptr));
            }
        }
        QJsonObject cell;
        cell.insert(QLatin1String("rootNode"), rootObject);
        cell.insert(QLatin1String("treeMember"), members);
        cells.append(cell);
    }
    return QJsonDocument(cells).toJson(QJsonDocument::Indented);
}
