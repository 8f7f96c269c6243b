#pragma once

#include <QImage>
#include <QString>

// What the carousel shows of one file or folder: its 256x256 icon, its name
// and its full path.
struct XThirdStatusItemData
{
    QImage image;
    QString name;
    QString path;
};
