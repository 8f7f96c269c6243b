#pragma once

#include <QString>

// Finds the data root, remembers it in the settings and stores it in
// g_userFilePath, then makes sure the root and its "config" folder exist.
//
// The root comes from the stored value zelnorFenrotDir when there is one;
// otherwise it is "AppData/Fenrot" beside programDir when that "AppData"
// folder exists, else "ZELNOR/Fenrot" in the user's documents. A root found
// this way is written back, with backslashes.
//
// False (logged) only when a folder of the second road could not be created:
// the program must end then. A stored root that cannot be created is not an
// error; the program runs on without its folders.
bool initDataRoot(const QString& programDir);
