#pragma once

#include <QString>

// The three operations the program performs on a user's file or folder. Paths
// use "/" (a backslash is part of a name here) and may be of any length. Each
// returns true on success; a failure writes one log line with the result code
// and errno (the codes of platform/fileops.h) and leaves the source where it
// was. The one exception is a move across file systems whose verified copy is
// complete when the source cannot be removed: both are left, and logged.

// Moves from into the folder to, keeping its name; missing folders are made.
// Never replaces anything; across file systems the item is copied, verified
// and only then removed at its source.
bool XSHMoveFileW(const QString& to, const QString& from);
// Gives from the full path to, on the same file system; never replaces.
bool XSHRenameFileW(const QString& to, const QString& from);
// Moves the file or folder to the trash; never deletes it outright.
bool XSHDeleteFileW(const QString& path);

// Opens a double-clicked file with its default program and returns at once.
// When the opener reports, "MyLog double click success:" and the path is
// logged, or at level 4 "MyLog double click failed:", the path, ":lastError:"
// and the opener's status.
void openDoubleClickedFile(const QString& path);
