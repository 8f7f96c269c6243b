#pragma once

#include <QString>

// The data root, with forward slashes. main() sets it once, before the main
// window exists; every storage path of the program lies under it.
extern QString g_userFilePath;
// The folder under the data root that holds config.json and the cell folders.
extern const QString g_configDirName;
// The configuration file inside that folder.
extern const QString g_configFileName;
