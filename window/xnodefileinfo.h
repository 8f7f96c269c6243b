#pragma once

#include <QIcon>
#include <QString>

// What Widget::getFileInfo reports for one path.
struct XNodeFileInfo
{
    QIcon smallIcon; // the toolkit's icon for the path
    QIcon bigIcon;   // from getBigIcon: 256x256, or 48x48
    QString fileName;
    QString filePath; // forward slashes, no doubled "/"
    qint64 fileSize = 0;
};
