#pragma once

#include <QPoint>

class QWidget;

// Where a top-level window's top-left corner lies on the screen, asked from
// the X server, in the toolkit's coordinates. The toolkit's own idea
// (QWidget::pos(), mapFromGlobal) comes from the events it was sent: a window
// manager that frames the window may place the frame after the toolkit last
// asked and tell it nothing, so that idea can stay wrong until the window is
// next moved. Without an X server, or when it does not answer, the toolkit's
// own idea.
QPoint platformWindowOrigin(const QWidget* window);
