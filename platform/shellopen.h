#pragma once

#include <QString>

// Opens a file or folder with the user's default program through xdg-open,
// found on PATH. A .desktop launcher is started (through gio) only when it is
// a regular file with its executable bit set, the way Linux desktops trust
// launchers; any other launcher is opened as a document. Waits a few seconds
// at most for the opener; one still running then counts as started. False
// when the opener could not start or failed; *exitStatus is then its exit
// status, -1 when it did not start (0 on success).
bool shellOpen(const QString& path, int* exitStatus = nullptr);
