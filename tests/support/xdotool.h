#pragma once

#include <QPoint>
#include <QStringList>

namespace fenrot::test {

// Runs xdotool with args to its end while this process keeps its event loop
// going (the X server's requests to our windows must be answered meanwhile);
// true when it ran and exited with 0.
bool xdotool(const QStringList& args);
bool movePointer(QPoint global);

} // namespace fenrot::test
