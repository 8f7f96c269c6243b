#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Button style sheets shared by the two message boxes; Retry uses the OK look.
QString msgOkButtonStyle();
QString msgCancelButtonStyle();

// The two boxes' common label style (the plain box adds a border rule).
QString msgLabelStyle();

// Where a box of the given size stands centred in the screen rectangle.
QPoint msgCentredPos(const QRect& screen, const QSize& size);
