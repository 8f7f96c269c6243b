#pragma once

#include <QString>

// True when something (file, folder, link target) exists at the path. The
// path is handed to the system whole, with "/" as the only separator.
bool platformPathExists(const QString& path);
