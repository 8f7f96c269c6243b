#pragma once

#include <QString>

// Folder names that a cell's name can never be: renaming the root would
// strip these characters, and the cell would name another folder.
bool isUsableCellName(const QString& name);

// A cell name from config.json names a folder the program writes into: only
// one plain folder name directly inside the config folder will do, with a
// real folder (not a link to one elsewhere) or none yet.
bool isCellNameInside(const QString& name);
