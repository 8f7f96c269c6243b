#pragma once

#include <QString>

// The user's private folder for sockets and lock files: $XDG_RUNTIME_DIR when
// it is a folder of this user that nobody else may enter, otherwise a folder
// of our own in the temporary folder, made with mode 0700. Empty, with a log
// line, when neither is available.
QString platformRuntimeDir();
