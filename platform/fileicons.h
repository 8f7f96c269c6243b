#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QFileInfo;

// File-type icons from the freedesktop icon theme, callable from any thread.
// The theme is the one the desktop names, else "oxygen", an installed theme
// with real 256x256 images.

// Makes what the first look-up needs, whatever its file: the theme, the MIME
// database, the rule of which suffixes decide a type, and the toolkit's image
// format plugins, which it loads all at the first image it reads from the
// theme. Callable from any thread; a look-up meanwhile waits for it.
void platformPrepareFileIcons();

// The icon of the path's type: a launcher's (.desktop) Icon= entry, an
// absolute file (read within the bounds of platformReadIconFile) or a plain
// theme name (any other name is refused and logged), else the theme's icon of
// the MIME type or of its generic type; a path that does not exist gets the
// icon of an unknown file. Hand it only to the two functions below, which
// guard the theme.
QIcon platformFileTypeIcon(const QString& path);

// The same icon as platformFileTypeIcon(info.filePath()), from a cache that
// every thread shares: a regular file whose name alone decides its type is
// looked up once per distinct suffix, and each type's icon once. Files whose
// contents decide (no suffix, a suffix that several types or none claim, a
// name that a type claims whole), launchers and anything that is neither a
// regular file nor a folder take the full road. What info already knows of
// the file is not asked again.
QIcon platformCachedFileTypeIcon(const QFileInfo& info);

// The same for a path known to hold a regular file (isDir false) or a
// folder, neither a link, without asking the system what is there.
QIcon platformCachedFileTypeIcon(const QString& path, bool isDir);

// The image make draws of icon, drawn once per icon (QIcon::cacheKey) and
// kept for the process; callable from any thread.
QPixmap platformCachedIconImage(const QIcon& icon, QPixmap (*make)(const QIcon&));

// The icon as a 256x256 image: the theme's own image when it has one of that
// size (scalable ones included), else, as a list of 256x256 images would hold
// it, the 48x48 image in the upper left corner of a transparent canvas. Null
// for a null icon.
QPixmap platformJumboIconImage(const QIcon& icon);

// The icon at size x size pixels; a smaller image is scaled up to it.
QPixmap platformIconImage(const QIcon& icon, int size);
