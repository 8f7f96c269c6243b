#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

class QFileInfo;

// The large icon of a path's type: 256x256 when the icon theme holds a real
// image of that size for it, else 48x48; a null pixmap for an empty path. The
// first call on a thread logs "oleInit success!". Callable from any thread.
QPixmap getBigIcon(QString path);

// The same image as getBigIcon(info.filePath()), with the file's type looked
// up through the shared type cache and its image drawn once per type; logs as
// getBigIcon does. What info already knows of the file is not asked again.
QPixmap getCachedBigIcon(const QFileInfo& info);
// The same for a path known to hold a regular file (isDir false) or a
// folder, neither a link: nothing is asked of the system to tell which.
QPixmap getCachedBigIcon(const QString& path, bool isDir);

// Whether the lower half of a 256x256 list image holds anything but pure white
// and pure black (a fully transparent pixel reads as black): a small icon in
// the upper left corner of an empty canvas does not count.
bool isJumboIconFilled(QImage image);
