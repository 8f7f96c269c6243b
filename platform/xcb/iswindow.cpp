#include "platform/iswindow.h"

#include <QX11Info>

#include <cstdlib>
#include <memory>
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
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(connection, cookie, &rawError), &std::free);
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(rawError, &std::free);
    return reply && !error;
}
