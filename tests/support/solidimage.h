#pragma once

// Pictures of one colour, for paint tests that look for where a picture went.

#include <QColor>
#include <QIcon>
#include <QImage>

namespace fenrot::test {

QImage solidImage(int width, int height, const QColor& color);
// A 64 x 64 icon.
QIcon solidIcon(const QColor& color);

} // namespace fenrot::test
