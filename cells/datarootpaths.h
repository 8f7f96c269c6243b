#pragma once

#include <QString>

// The data root, with forward slashes. main() sets it once, before the main
// window exists; every storage path of the program lies under it.
extern QString g_userFilePath;
// The folder under the data root that holds config.json and the cell folders.
extern const QString g_configDirName;
// The configuration file inside that folder.
extern const QString g_configFileName;
// The cell folder of the nodes of cells without a named root.
extern const QString g_recycleDirName;

// The config folder: g_userFilePath + "/" + g_configDirName.
QString configFolderPath();
// config.json in the config folder.
QString configFilePath();
// The entry of the config folder with that name: a cell's folder, a file.
QString configEntryPath(const QString& name);
// The name of the cell folder a cell's files lie in: the name of its root,
// or g_recycleDirName for a cell without one (an empty name).
QString cellFolderName(const QString& rootName);
