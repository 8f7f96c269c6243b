/*
 * Gives a top-level window an X input shape taken from a Qt region, through the SHAPE extension.
 * The region last sent and the native window it went to are stored as dynamic properties on the
 * widget, and a call repeating both sends nothing. Otherwise the region is scaled to device
 * pixels, cut into rectangles and sent as one checked request, so a refusal by the server shows up
 * at once. A refused region is forgotten, so the next call sends again.
 */
#include "platform/inputregion.h"

#include "log/xlogmanager.h"

#include <QTransform>
#include <QVariant>
#include <QWidget>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

// The last region set, kept on the widget so it goes with it; the native
// window it was set on is kept too, since a recreated window starts unshaped.
const char kLastRegion[] = "_fenrot_inputRegion";
const char kLastRegionWindow[] = "_fenrot_inputRegionWindow";

} // namespace

bool platformSetInputRegion(QWidget* window, const QRegion& region)
{
    if (!window) {
        writeLog(QStringLiteral("platformSetInputRegion: no window"), LogLevel_Warning);
        return false;
    }
    if (!QX11Info::isPlatformX11()) {
        return true;
    }
    xcb_connection_t* connection = QX11Info::connection();
    // winId() makes the native window if there is none yet; comparing it with the stored id means
    // a recreated window, which starts unshaped, gets its region again.
    const WId wid = window->winId();
    const QVariant last = window->property(kLastRegion);
    if (last.isValid() && window->property(kLastRegionWindow).value<WId>() == wid &&
        last.value<QRegion>() == region) {
        return true;
    }
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present) {
        writeLog(QStringLiteral("platformSetInputRegion: the X server has no SHAPE extension"),
                 LogLevel_Warning);
        return false;
    }

    const qreal ratio = window->devicePixelRatioF();
    // At a ratio of 2 the rectangle (10,10 50x20) becomes (20,20 100x40) in server pixels; at 1
    // the region goes as it is.
    const QRegion native =
        qFuzzyCompare(ratio, 1.0) ? region : QTransform::fromScale(ratio, ratio).map(region);
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<size_t>(native.rectCount()));
    // Each rectangle is narrowed to the 16-bit coordinate and size fields of the X protocol.
    for (const QRect& r : native) {
        rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    // SO_SET replaces the whole input shape at offset 0,0; an empty list sets an empty shape, so
    // all input goes through.
    const xcb_void_cookie_t cookie = xcb_shape_rectangles_checked(
        connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
        static_cast<xcb_window_t>(wid), 0, 0, static_cast<uint32_t>(rects.size()), rects.data());
    // xcb_request_check waits for the server's reply; the error it returns is allocated with
    // malloc, hence free.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection, cookie), &std::free);
    if (error) {
        writeLog(QStringLiteral("platformSetInputRegion: window %1: X error %2 for %3 rectangles")
                     .arg(wid)
                     .arg(error->error_code)
                     .arg(rects.size()),
                 LogLevel_Warning);
        // With no stored region, the next call with this same region is sent again rather than
        // skipped.
        window->setProperty(kLastRegion, QVariant());
        return false;
    }
    window->setProperty(kLastRegion, QVariant::fromValue(region));
    window->setProperty(kLastRegionWindow, QVariant::fromValue(wid));
    return true;
}
