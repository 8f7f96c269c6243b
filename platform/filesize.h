#pragma once

#include <QFileInfo>

// The size a user means for a path: a file's length in bytes, 0 for a folder
// (the file system reports a folder's own block size, which nobody means).
qint64 platformFileSize(const QFileInfo& info);
