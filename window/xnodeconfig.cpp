#include "window/xnodeconfig.h"

#include "cells/datarootpaths.h"
#include "cells/pathhelpers.h"
#include "platform/pathaccess.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringBuilder>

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

// Files saved by earlier versions hold a "/" in a path wherever its file's
// name holds a backslash: where the stored path ends in the name so changed,
// it ends in the name itself.
QString withNameOf(const QString& stored, const QString& realName)
{
    if (!realName.contains(QLatin1Char('\\'))) {
        return stored;
    }
    const QString changed = collapseSlashes(
        QLatin1Char('/') + QString(realName).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!stored.endsWith(changed)) {
        return stored;
    }
    return stored.left(stored.size() - changed.size()) % QLatin1Char('/') % realName;
}

} // namespace

XNodeConfig XNodeConfig::fromJson(const QJsonObject& object)
{
    // One pass over the members, each name told by its length first: a
    // lookup by name for each value was a third of reading the file.
    XNodeConfig node;
    QString fullPath;
    QString configFullPath;
    QString realName;
    QJsonObject borders;
    bool hasOpacity = false;
    for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
        const QString name = it.key();
        switch (name.size()) {
        case 1:
            if (name == QLatin1String("x")) {
                node.x = coordinate(it.value());
            } else if (name == QLatin1String("y")) {
                node.y = coordinate(it.value());
            }
            break;
        case 7:
            if (name == QLatin1String("nodeKey")) {
                node.nodeKey = it.value().toString();
            }
            break;
        case 8:
            if (name == QLatin1String("viewText")) {
                node.viewText = it.value().toString();
            } else if (name == QLatin1String("fullpath")) {
                fullPath = it.value().toString();
            } else if (name == QLatin1String("realName")) {
                realName = it.value().toString();
            }
            break;
        case 10:
            if (name == QLatin1String("isRootNode")) {
                node.isRootNode = it.value().toBool(false);
            }
            break;
        case 11:
            if (name == QLatin1String("nodeopacity")) {
                hasOpacity = true;
                const double v = it.value().toDouble(0.0);
                node.opacity = std::isfinite(v) ? qBound(0.0, v, 1.0) : 0.0;
            }
            break;
        case 13:
            if (name == QLatin1String("nodeBorderPtr")) {
                borders = it.value().toObject();
            }
            break;
        case 14:
            if (name == QLatin1String("configfullpath")) {
                configFullPath = it.value().toString();
            }
            break;
        default:
            break;
        }
    }
    if (!hasOpacity) {
        node.opacity = 1.0;
    }
    // File operations join it to the cell folder: only a plain name is kept,
    // one that cannot lead out of that folder.
    if (!realName.contains(QLatin1Char('/')) && realName != QLatin1String(".") &&
        realName != QLatin1String("..")) {
        node.realName = realName;
    }
    node.fullPath = absolutePath(withNameOf(fullPath, node.realName));
    // A member stores one path twice: read once, it is asked about once.
    node.configFullPath = configFullPath == fullPath
                              ? node.fullPath
                              : absolutePath(withNameOf(configFullPath, node.realName));

    for (auto it = borders.constBegin(), end = borders.constEnd(); it != end; ++it) {
        const QString name = it.key();
        QString* side = nullptr;
        switch (name.size()) {
        case 9:
            side = name == QLatin1String("pLeftNode") ? &node.pLeftNode : nullptr;
            break;
        case 10:
            side = name == QLatin1String("pRightNode") ? &node.pRightNode : nullptr;
            break;
        case 12:
            side = name == QLatin1String("pLeftTopNode") ? &node.pLeftTopNode : nullptr;
            break;
        case 13:
            side = name == QLatin1String("pRightTopNode") ? &node.pRightTopNode : nullptr;
            break;
        case 15:
            side = name == QLatin1String("pLeftBottomNode") ? &node.pLeftBottomNode : nullptr;
            break;
        case 16:
            side = name == QLatin1String("pRightBottomNode") ? &node.pRightBottomNode : nullptr;
            break;
        default:
            break;
        }
        if (side) {
            *side = it.value().toString();
        }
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
    // A path with a drive letter stands as it is. A ":" is also a character
    // of a name: a path that begins with "/" is read as any other.
    if (stored.contains(QLatin1Char(':')) && !stored.startsWith(QLatin1Char('/'))) {
        return stored;
    }
    const QString joined = g_userFilePath % QLatin1Char('/') % stored;
    // A path outside the data root is stored absolute, and here it begins
    // with "/" just as a relative one does: it stands as it is when it names
    // something and the joined path names nothing. (The doubled "/" of the
    // joined path means nothing to the file system; it is asked about
    // without it, built so, with no run left for the collapse to copy away.)
    if (stored.startsWith(QLatin1Char('/')) &&
        !platformPathExists(collapseSlashes(g_userFilePath % stored)) &&
        platformPathExists(stored)) {
        return stored;
    }
    return joined;
}
