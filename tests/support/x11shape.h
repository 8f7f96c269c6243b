#pragma once

#include <QRegion>
#include <QWidget>

namespace fenrot::test {

// A window's input shape as the X server holds it, read back past every
// cache of the toolkit; empty when the server does not answer.
QRegion inputShape(WId window);

} // namespace fenrot::test
