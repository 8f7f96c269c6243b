#include "platform/iswindow.h"

#include "platform/xcb/xcbreply.h"

#include <QX11Info>

#include <xcb/xcb.h>

bool platformIsWindow(WId window)
{
    xcb_connection_t* connection = QX11Info::connection();
    if (window == 0 || window > 0xffffffffu || !connection) {
        return false;
    }
    // Asked with an error pointer, the BadWindow of an unknown id comes back
    // here instead of going to the toolkit's event handling. A pixmap id is
    // refused too: it has no window attributes.
    xcb_generic_error_t* rawError = nullptr;
    const xcb_get_window_attributes_cookie_t cookie =
        xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window));
    XcbReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, cookie, &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    return reply && !error;
}
