#pragma once

#include <QByteArray>
#include <QString>

// Reading a file whose path came from outside without ever waiting on it: a
// FIFO, a device or a socket is refused before anything is read from it (the
// open itself does not wait), and so is a file longer than maxBytes, unless
// cutShort is given: then its first maxBytes are read and *cutShort tells
// that there was more. Links are followed. False with a reason for the log
// when nothing was read.
bool platformReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* content,
                             QString* error = nullptr, bool* cutShort = nullptr);

// True when the path (links followed) is a regular file; a FIFO, a device or
// a socket is not.
bool platformIsRegularFile(const QString& path);
