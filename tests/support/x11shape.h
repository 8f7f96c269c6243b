#pragma once

#include <QRegion>
#include <QWidget>

namespace fenrot::test {

// A window's input shape as the X server holds it, read back past every
// cache of the toolkit; empty when the server does not answer.
QRegion inputShape(WId window);

// The window's visible (bounding) shape as the X server holds it: its whole
// rectangle while it has none of its own.
QRegion boundingShape(WId window);

// Whether the window has a visible shape of its own, from the SHAPE
// extension's own query.
bool hasBoundingShape(WId window);

} // namespace fenrot::test
