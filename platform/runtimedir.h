#pragma once

#include <QString>

// The user's private folder for sockets and lock files: $XDG_RUNTIME_DIR when
// it is a folder of this user with mode 0700; otherwise a folder of our own,
// made with mode 0700, in the temporary folder or, when the one there is not
// ours, in the user's home. Empty, with a log line, when none of
// them is to be had.
QString platformRuntimeDir();
