#pragma once

#include <QString>

// The user's private folder for locks and sockets: $XDG_RUNTIME_DIR when it is
// a folder of this user that nobody else may enter, otherwise
// <temp>/fenrot-<uid>, created with mode 0700 on first use. Read anew at every
// call. Empty, with a log line, when no private folder can be had.
QString platformRuntimeFolder();
