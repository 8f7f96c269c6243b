#pragma once

#include <QString>

// True when something (file, folder, link target) exists at the path. The
// path is handed to the system whole, with "/" as the only separator.
bool platformPathExists(const QString& path);

// True when both paths name one existing file or folder (the same device and
// inode), whatever their spelling.
bool platformSameFile(const QString& a, const QString& b);
