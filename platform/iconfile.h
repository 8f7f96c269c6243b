#pragma once

#include <QIcon>
#include <QString>

// Reading an icon from an image file whose name came from outside (a
// launcher's Icon= line) at a bounded cost, whatever the file holds.

// Only a regular file this long is read, and a gzip-packed file (.svgz) is
// unpacked to at most as many bytes.
constexpr qint64 kMaxIconFileBytes = 1024 * 1024;
// The images of one file together hold at most this many pixels, as their
// headers give them; a scalable image counts at the size it is drawn.
constexpr qint64 kMaxIconPixels = 2048 * 2048;
// Images taken from one file (the sizes an .ico or .icns holds).
constexpr int kMaxIconImages = 64;

// The icon of every image in the file, a scalable one drawn to fit
// 256x256; a null icon, with the reason in *error, for a file that is not a
// regular file, that passes a bound or that holds no image. Reads nothing
// from a FIFO or device, even one put in the file's place after a check.
QIcon platformReadIconFile(const QString& path, QString* error = nullptr);
