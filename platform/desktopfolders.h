#pragma once

#include <QStringList>

// The desktop folders, as QStandardPaths gives them, kept for as long as
// user-dirs.dirs, the home and the config folder stay the same: asking the
// toolkit parses that file anew each time, which costs more than the move of
// a file itself. Any thread.
QStringList platformDesktopFolders();
