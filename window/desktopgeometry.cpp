/*
 * Computes the window rectangle covering all screens from their geometries.
 */
#include "window/desktopgeometry.h"

#include <QtGlobal>

QRect virtualDesktopRect(const QRect& primary, const QList<QRect>& screens,
                         const QSize& desktopSize)
{
    if (screens.size() <= 1) {
        return primary;
    }
    // Starting at 0 caps the origin at 0: screens at (-1920,0) and (0,0) give (-1920,0).
    int left = 0;
    int top = 0;
    for (const QRect& screen : screens) {
        left = qMin(left, screen.left());
        top = qMin(top, screen.top());
    }
    return QRect(QPoint(left, top), desktopSize);
}
