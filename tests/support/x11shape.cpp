#include "support/x11shape.h"

#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace fenrot::test {

QRegion inputShape(WId window)
{
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_shape_get_rectangles_cookie_t cookie =
        xcb_shape_get_rectangles(connection, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_INPUT);
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection, cookie, nullptr), &std::free);
    QRegion region;
    if (!reply) {
        return region;
    }
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i) {
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
    return region;
}

} // namespace fenrot::test
