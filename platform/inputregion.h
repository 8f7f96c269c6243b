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

// The same input region, and the part of the window that is seen: without a
// compositing manager the X server shows every pixel of a window whatever its
// alpha, so the window is then cut to the region as well (its visible shape);
// while one runs, the window keeps its whole rectangle and its transparent
// pixels show what lies below. The window follows a compositing manager that
// starts or stops while it is shown: the last region is applied again then.
// Unchanged state sends nothing; results as for platformSetInputRegion.
bool platformSetWindowRegion(QWidget* window, const QRegion& region);
