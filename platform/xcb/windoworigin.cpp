/*
 * Asks the X server where the window's origin lies against the root window, and turns those device
 * pixels into the toolkit's coordinates for a scaled screen.
 */
#include "platform/windoworigin.h"

#include "platform/xcb/xcbreply.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

QPoint platformWindowOrigin(const QWidget* window)
{
    const QPoint known = window->mapToGlobal(QPoint(0, 0));
    // Without a native window there is nothing to ask the server about.
    if (!QX11Info::isPlatformX11() || !window->internalWinId()) {
        return known;
    }
    xcb_connection_t* connection = QX11Info::connection();
    XcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window->internalWinId()),
                                  static_cast<xcb_window_t>(QX11Info::appRootWindow()), 0, 0),
        nullptr));
    if (!reply) {
        return known;
    }
    const QPoint native(reply->dst_x, reply->dst_y);
    // The toolkit keeps a scaled screen's top-left in place and scales the
    // rest of it around that point.
    const QScreen* screen = window->windowHandle() ? window->windowHandle()->screen() : nullptr;
    const qreal ratio = window->devicePixelRatioF();
    if (!screen || qFuzzyCompare(ratio, 1.0)) {
        return native;
    }
    const QPoint corner = screen->geometry().topLeft();
    // For a screen at x 1920 with ratio 2 and a native x of 2120, the result is 1920 + 200 / 2 =
    // 2020.
    return corner + (native - corner) / ratio;
}
