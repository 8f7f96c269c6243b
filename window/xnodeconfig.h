#pragma once

#include <QString>

class QJsonObject;

// One node as config.json stores it, read with the defaults of a missing or
// mistyped value; the two paths are already absolute.
struct XNodeConfig
{
    QString nodeKey;
    double x = 0.0;
    double y = 0.0;
    bool isRootNode = false;
    QString viewText;
    QString fullPath;
    QString configFullPath;
    QString realName;
    // Neighbour keys, side 1 (left) to side 6 (lower left); "" for a free side.
    QString pLeftNode;
    QString pLeftTopNode;
    QString pRightTopNode;
    QString pRightNode;
    QString pRightBottomNode;
    QString pLeftBottomNode;
    double opacity = 1.0;

    static XNodeConfig fromJson(const QJsonObject& object);
    // The key stored for side 1 to 6; "" for any other side.
    QString borderKey(int side) const;
    // The path a stored "fullpath" or "configfullpath" value stands for.
    static QString absolutePath(const QString& stored);
};
