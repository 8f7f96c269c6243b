#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

// One entry of the guide's desktop lists.
struct XDesktopItem
{
    QString strFullPath; // the scanned folder, "/", the entry's name
    QPixmap pixIcon;
    QString strName;
    QRect rcCheck; // the tick circle in the list pixmap; null until first drawn
    bool bChecked = false;
};
