/*
 * Asks the X server directly, over the toolkit's xcb connection, for a window's shape rectangles
 * or shape extents, and turns the answer into a QRegion or a flag. Each request blocks until the
 * server replies. The reply buffer is released with std::free by a unique_ptr on every path.
 */
#include "support/x11shape.h"

#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace fenrot::test {

namespace {

QRegion shapeOf(WId window, xcb_shape_kind_t kind)
{
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_shape_get_rectangles_cookie_t cookie =
        xcb_shape_get_rectangles(connection, static_cast<xcb_window_t>(window), kind);
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection, cookie, nullptr), &std::free);
    QRegion region;
    // A null reply yields the empty region.
    if (!reply) {
        return region;
    }
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i) {
        // The rectangles are united, so overlapping ones count once.
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
    return region;
}

} // namespace

QRegion inputShape(WId window)
{
    return shapeOf(window, XCB_SHAPE_SK_INPUT);
}

QRegion boundingShape(WId window)
{
    return shapeOf(window, XCB_SHAPE_SK_BOUNDING);
}

bool hasBoundingShape(WId window)
{
    xcb_connection_t* connection = QX11Info::connection();
    std::unique_ptr<xcb_shape_query_extents_reply_t, decltype(&std::free)> reply(
        xcb_shape_query_extents_reply(
            connection, xcb_shape_query_extents(connection, static_cast<xcb_window_t>(window)),
            nullptr),
        &std::free);
    // A null reply reads as not shaped.
    return reply && reply->bounding_shaped;
}

} // namespace fenrot::test
