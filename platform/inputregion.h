#pragma once

#include <QRegion>

class QWidget;

// Sets the part of a top-level window that takes pointer input and drops, in
// the window's coordinates; everywhere else they go through to what lies
// below, as over the fully transparent pixels of a translucent window. An
// empty region lets everything through. A region equal to the one set last on
// the same native window sends nothing, so callers may call this on every
// animation frame. Without an X server (offscreen) nothing is done and the
// result is true; otherwise false, with a log line, when the server refused.
bool platformSetInputRegion(QWidget* window, const QRegion& region);
