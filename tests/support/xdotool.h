#pragma once

#include <QByteArray>
#include <QPoint>
#include <QStringList>

namespace fenrot::test {

// Runs xdotool with args to its end while this process keeps its event loop
// going (the X server's requests to our windows must be answered meanwhile);
// true when it ran and exited with 0. *out gets what it printed.
bool xdotool(const QStringList& args, QByteArray* out = nullptr);
bool movePointer(QPoint global);
// Moves the pointer to global and clicks that button there.
bool clickAt(QPoint global, int button = 1);

} // namespace fenrot::test
