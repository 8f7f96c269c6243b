#include "window/xnodeconfig.h"

#include "app/appglobals.h"
#include "cells/pathhelpers.h"
#include "platform/pathaccess.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Far beyond any desktop, and well inside the int range that geometry and
// repaint rectangles are rounded into.
const double kMaxCoordinate = 1.0e6;

double coordinate(const QJsonValue& value)
{
    const double v = value.toDouble(0.0);
    return std::isfinite(v) ? qBound(-kMaxCoordinate, v, kMaxCoordinate) : 0.0;
}

QString text(const QJsonObject& object, QLatin1String key)
{
    return object.value(key).toString();
}

} // namespace

XNodeConfig XNodeConfig::fromJson(const QJsonObject& object)
{
    XNodeConfig node;
    node.nodeKey = text(object, QLatin1String("nodeKey"));
    node.x = coordinate(object.value(QLatin1String("x")));
    node.y = coordinate(object.value(QLatin1String("y")));
    node.isRootNode = object.value(QLatin1String("isRootNode")).toBool(false);
    node.viewText = text(object, QLatin1String("viewText"));
    node.fullPath = absolutePath(text(object, QLatin1String("fullpath")));
    node.configFullPath = absolutePath(text(object, QLatin1String("configfullpath")));
    // File operations join it to the cell folder: only a plain name is kept,
    // one that cannot lead out of that folder.
    const QString realName = text(object, QLatin1String("realName"));
    if (!realName.contains(QLatin1Char('/')) && realName != QLatin1String(".") &&
        realName != QLatin1String("..")) {
        node.realName = realName;
    }

    const QJsonObject borders = object.value(QLatin1String("nodeBorderPtr")).toObject();
    node.pLeftNode = text(borders, QLatin1String("pLeftNode"));
    node.pLeftTopNode = text(borders, QLatin1String("pLeftTopNode"));
    node.pRightTopNode = text(borders, QLatin1String("pRightTopNode"));
    node.pRightNode = text(borders, QLatin1String("pRightNode"));
    node.pRightBottomNode = text(borders, QLatin1String("pRightBottomNode"));
    node.pLeftBottomNode = text(borders, QLatin1String("pLeftBottomNode"));

    const QJsonValue opacity = object.value(QLatin1String("nodeopacity"));
    if (opacity.isUndefined()) {
        node.opacity = 1.0;
    } else {
        const double v = opacity.toDouble(0.0);
        node.opacity = std::isfinite(v) ? qBound(0.0, v, 1.0) : 0.0;
    }
    return node;
}

QString XNodeConfig::borderKey(int side) const
{
    switch (side) {
    case 1:
        return pLeftNode;
    case 2:
        return pLeftTopNode;
    case 3:
        return pRightTopNode;
    case 4:
        return pRightNode;
    case 5:
        return pRightBottomNode;
    case 6:
        return pLeftBottomNode;
    default:
        return QString();
    }
}

QString XNodeConfig::absolutePath(const QString& stored)
{
    // Joined to the data root, an empty value would name the data root
    // itself, and a file operation on the node would take the whole folder.
    if (stored.isEmpty()) {
        return QString();
    }
    if (stored.contains(QLatin1Char(':'))) {
        return stored;
    }
    const QString joined = g_userFilePath + "/" + stored;
    // A path outside the data root is stored absolute, and here it begins
    // with "/" just as a relative one does: it stands as it is when it names
    // something and the joined path names nothing. (The doubled "/" of the
    // joined path means nothing to the file system.)
    if (stored.startsWith(QLatin1Char('/')) && !platformPathExists(collapseSlashes(joined)) &&
        platformPathExists(stored)) {
        return stored;
    }
    return joined;
}
