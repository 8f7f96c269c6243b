#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// The rectangle the main window covers, from the screens' geometries: the
// primary screen alone when there is one screen; otherwise the virtual
// desktop's size placed at the smallest left and top edges of all screens,
// each no greater than 0.
QRect virtualDesktopRect(const QRect& primary, const QList<QRect>& screens,
                         const QSize& desktopSize);
