#include "platform/inputregion.h"

#include "log/xlogmanager.h"
#include "platform/xcb/xcbreply.h"

#include <KX11Extras>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QTimer>
#include <QTransform>
#include <QVariant>
#include <QWidget>
#include <QX11Info>

#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

// The last region set, kept on the widget so it goes with it; the native
// window it was set on is kept too, since a recreated window starts unshaped.
const char kLastRegion[] = "_fenrot_inputRegion";
const char kLastRegionWindow[] = "_fenrot_inputRegionWindow";
// The same for the visible shape: the region it was cut to, or no value while
// the window is whole.
const char kLastBounding[] = "_fenrot_boundingRegion";
const char kLastBoundingWindow[] = "_fenrot_boundingRegionWindow";
// The region last given to platformSetWindowRegion, applied again when a
// compositing manager starts or stops, and whether the window follows that.
const char kWindowRegion[] = "_fenrot_windowRegion";
const char kFollowsCompositing[] = "_fenrot_followsCompositing";

bool haveShapeExtension(xcb_connection_t* connection, const char* caller)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present) {
        writeLog(QString::fromLatin1(caller) +
                     QStringLiteral(": the X server has no SHAPE extension"),
                 LogLevel_Warning);
        return false;
    }
    return true;
}

// A request for one of the window's shapes that is on its way; checked
// after the others, so that the shapes a call sends cost one round trip.
struct SentShape
{
    bool unchanged = false; // the shape already was so: nothing was sent
    bool sent = false;
    xcb_void_cookie_t cookie{};
    const char* caller = "";
    WId wid = 0;
    size_t rects = 0;
    bool cleared = false; // the visible shape given back its whole rectangle
};

// Sends one of the window's shapes, region in device pixels.
SentShape sendShape(QWidget* window, xcb_shape_sk_t kind, const QRegion& region, const char* caller)
{
    SentShape shape;
    xcb_connection_t* connection = QX11Info::connection();
    if (!haveShapeExtension(connection, caller)) {
        return shape;
    }
    const WId wid = window->winId();
    const qreal ratio = window->devicePixelRatioF();
    const QRegion native =
        qFuzzyCompare(ratio, 1.0) ? region : QTransform::fromScale(ratio, ratio).map(region);
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<size_t>(native.rectCount()));
    for (const QRect& r : native) {
        rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    shape.cookie = xcb_shape_rectangles_checked(
        connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED,
        static_cast<xcb_window_t>(wid), 0, 0, static_cast<uint32_t>(rects.size()), rects.data());
    shape.sent = true;
    shape.caller = caller;
    shape.wid = wid;
    shape.rects = rects.size();
    return shape;
}

// Gives the window back its whole rectangle as its visible shape.
SentShape sendClearedBoundingShape(QWidget* window)
{
    SentShape shape;
    xcb_connection_t* connection = QX11Info::connection();
    if (!haveShapeExtension(connection, "platformSetWindowRegion")) {
        return shape;
    }
    const WId wid = window->winId();
    shape.cookie = xcb_shape_mask_checked(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                                          static_cast<xcb_window_t>(wid), 0, 0, XCB_PIXMAP_NONE);
    shape.sent = true;
    shape.caller = "platformSetWindowRegion";
    shape.wid = wid;
    shape.cleared = true;
    return shape;
}

// Whether the X server took the shape; a refusal is logged.
bool shapeTaken(const SentShape& shape)
{
    if (!shape.sent) {
        return false;
    }
    XcbReply<xcb_generic_error_t> error(xcb_request_check(QX11Info::connection(), shape.cookie));
    if (!error) {
        return true;
    }
    if (shape.cleared) {
        writeLog(QStringLiteral("platformSetWindowRegion: window %1: X error %2 clearing the shape")
                     .arg(shape.wid)
                     .arg(error->error_code),
                 LogLevel_Warning);
    } else {
        writeLog(QString::fromLatin1(shape.caller) +
                     QStringLiteral(": window %1: X error %2 for %3 rectangles")
                         .arg(shape.wid)
                         .arg(error->error_code)
                         .arg(shape.rects),
                 LogLevel_Warning);
    }
    return false;
}

// The input shape: nothing to send when region is the one set last on the
// same native window.
SentShape sendInputShape(QWidget* window, const QRegion& region)
{
    const QVariant last = window->property(kLastRegion);
    if (last.isValid() && window->property(kLastRegionWindow).value<WId>() == window->winId() &&
        last.value<QRegion>() == region) {
        SentShape shape;
        shape.unchanged = true;
        return shape;
    }
    return sendShape(window, XCB_SHAPE_SK_INPUT, region, "platformSetInputRegion");
}

// Notes what the X server made of sendInputShape's request.
bool noteInputShape(QWidget* window, const QRegion& region, const SentShape& shape)
{
    if (shape.unchanged) {
        return true;
    }
    if (!shapeTaken(shape)) {
        window->setProperty(kLastRegion, QVariant());
        return false;
    }
    window->setProperty(kLastRegion, QVariant::fromValue(region));
    window->setProperty(kLastRegionWindow, QVariant::fromValue(shape.wid));
    return true;
}

// The visible shape: the window cut to region while no compositing manager
// runs (composited false), made whole while one does; nothing to send when
// it already is.
SentShape sendBoundingShape(QWidget* window, const QRegion& region, bool composited)
{
    const QVariant lastWindow = window->property(kLastBoundingWindow);
    const QVariant last = window->property(kLastBounding);
    const bool known = lastWindow.isValid() && lastWindow.value<WId>() == window->winId();
    const bool wasCut = last.isValid();
    if (known && (composited ? !wasCut : wasCut && last.value<QRegion>() == region)) {
        SentShape shape;
        shape.unchanged = true;
        return shape;
    }
    return composited ? sendClearedBoundingShape(window)
                      : sendShape(window, XCB_SHAPE_SK_BOUNDING, region, "platformSetWindowRegion");
}

// Notes what the X server made of sendBoundingShape's request.
bool noteBoundingShape(QWidget* window, const QRegion& region, bool composited,
                       const SentShape& shape)
{
    if (shape.unchanged) {
        return true;
    }
    const QVariant lastWindow = window->property(kLastBoundingWindow);
    const bool known = lastWindow.isValid() && lastWindow.value<WId>() == window->winId();
    const bool wasCut = window->property(kLastBounding).isValid();
    if (!shapeTaken(shape)) {
        // Unknown now: the next call sends again.
        window->setProperty(kLastBoundingWindow, QVariant());
        return false;
    }
    window->setProperty(kLastBounding, composited ? QVariant() : QVariant::fromValue(region));
    window->setProperty(kLastBoundingWindow, QVariant::fromValue(shape.wid));
    if (!known || wasCut == composited) {
        writeLog(QStringLiteral("platformSetWindowRegion: window %1 %2")
                     .arg(shape.wid)
                     .arg(composited ? QStringLiteral("composited, no visible shape")
                                     : QStringLiteral("not composited, cut to its region")),
                 LogLevel_Normal);
    }
    return true;
}

// Cuts the window to region while no compositing manager runs (composited
// false), and makes it whole while one does.
bool applyBoundingShape(QWidget* window, const QRegion& region, bool composited)
{
    return noteBoundingShape(window, region, composited,
                             sendBoundingShape(window, region, composited));
}

// Sends both shapes again, whatever was sent before.
void resendShapes(QWidget* window)
{
    for (const char* name : {kLastRegion, kLastRegionWindow, kLastBounding, kLastBoundingWindow}) {
        window->setProperty(name, QVariant());
    }
    platformSetWindowRegion(window, window->property(kWindowRegion).value<QRegion>());
}

// A window manager that frames a window (openbox) gives the frame the
// window's shapes, but learns them only from the changes it sees after it
// took the window; an input shape set before that leaves the frame taking
// every press. So the shapes go out again whenever the window is reparented.
class ReparentWatch : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_REPARENT_NOTIFY) {
            return false;
        }
        const xcb_window_t id = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->internalWinId() == id && window->property(kFollowsCompositing).toBool()) {
                // Not from inside the toolkit's event handling.
                QTimer::singleShot(0, window, [window] { resendShapes(window); });
            }
        }
        return false;
    }
};

// KX11Extras watches the _NET_WM_CM_S<screen> selection; its signal comes
// on the GUI thread, and the connection ends with the window.
void followCompositing(QWidget* window)
{
    if (window->property(kFollowsCompositing).toBool()) {
        return;
    }
    window->setProperty(kFollowsCompositing, true);
    static ReparentWatch* reparentWatch = nullptr;
    if (!reparentWatch) {
        reparentWatch = new ReparentWatch; // lives as long as the process
        QCoreApplication::instance()->installNativeEventFilter(reparentWatch);
    }
    QObject::connect(
        KX11Extras::self(), &KX11Extras::compositingChanged, window, [window](bool active) {
            applyBoundingShape(window, window->property(kWindowRegion).value<QRegion>(), active);
        });
}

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
    return noteInputShape(window, region, sendInputShape(window, region));
}

bool platformSetWindowRegion(QWidget* window, const QRegion& region)
{
    if (!window) {
        writeLog(QStringLiteral("platformSetWindowRegion: no window"), LogLevel_Warning);
        return false;
    }
    if (!QX11Info::isPlatformX11()) {
        return true;
    }
    followCompositing(window);
    window->setProperty(kWindowRegion, QVariant::fromValue(region));
    // Both shapes go out before either is checked: one round trip for the
    // two, as a drag sets them on every step.
    const bool composited = KX11Extras::compositingActive();
    const SentShape input = sendInputShape(window, region);
    const SentShape bounding = sendBoundingShape(window, region, composited);
    const bool inputSet = noteInputShape(window, region, input);
    const bool boundingSet = noteBoundingShape(window, region, composited, bounding);
    return inputSet && boundingSet;
}
