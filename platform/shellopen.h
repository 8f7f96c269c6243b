#pragma once

#include <QString>

#include <functional>

// What came of one open: opened is true when the opener ended with status 0,
// or was still running a few seconds after it started (an opener that runs
// the program itself, in the foreground, has started it by then); false when
// it could not start or failed. exitStatus is then its exit status, -1 when
// it did not start or did not end normally (0 when opened).
using ShellOpenResult = std::function<void(bool opened, int exitStatus)>;

// Opens a file or folder with the user's default program through xdg-open,
// found on PATH. A .desktop launcher is started (through gio) only when it is
// a regular file with its executable bit set, the way Linux desktops trust
// launchers; any other launcher is opened as a document. Returns at once,
// without waiting on the opener; result runs once, later, from the calling
// thread's event loop. An opener still running when result has run is left
// to end on its own, and is reaped then. GUI thread only.
void shellOpen(const QString& path, ShellOpenResult result);
