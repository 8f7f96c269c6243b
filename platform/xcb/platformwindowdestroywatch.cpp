/*
 * Watches one X window and emits windowDestroyed with its id when the X server reports that window
 * destroyed. watch() adds structure-notify events to this client's event mask on the window, so
 * the server sends a DestroyNotify for it. The native event filter that the constructor installs
 * picks out that event. Each watch() call replaces the window watched, and a failed call leaves
 * none watched.
 */
#include "platform/platformwindowdestroywatch.h"

#include "log/xlogmanager.h"
#include "platform/xcb/xcbreply.h"

#include <QCoreApplication>
#include <QX11Info>

#include <xcb/xcb.h>

PlatformWindowDestroyWatch::PlatformWindowDestroyWatch(QObject* parent) : QObject(parent)
{
    // Registered so that the windowDestroyed signal can carry a WId across queued connections.
    qRegisterMetaType<WId>("WId");
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

PlatformWindowDestroyWatch::~PlatformWindowDestroyWatch()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool PlatformWindowDestroyWatch::watch(WId window)
{
    // Cleared first, so a failed call also stops the watch on the previous window.
    m_nWindow = 0;
    if (!window || !QX11Info::isPlatformX11()) {
        writeLog(QString("MyLog PlatformWindowDestroyWatch::watch no X window %1").arg(window),
                 LogLevel_Critical);
        return false;
    }
    xcb_connection_t* connection = QX11Info::connection();
    // This reply is needed both as proof that the window exists and for the mask this client
    // already has on it.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window)), nullptr));
    if (!attributes) {
        writeLog(QString("MyLog PlatformWindowDestroyWatch::watch window %1 is gone").arg(window),
                 LogLevel_Critical);
        return false;
    }
    // Each client has its own event mask on a window: add to ours (Qt's, for
    // a window of this program) rather than replace it.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(
        connection, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    if (error) {
        // Destroyed between the two requests.
        writeLog(QString("MyLog PlatformWindowDestroyWatch::watch window %1 is gone").arg(window),
                 LogLevel_Critical);
        return false;
    }
    m_nWindow = window;
    return true;
}

bool PlatformWindowDestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                                   long*)
{
    if (!m_nWindow || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY) {
        return false;
    }
    const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    if (destroy->window != m_nWindow) {
        return false;
    }
    const WId window = m_nWindow;
    // Cleared before the signal, so a slot may call watch() again and keep its new window.
    m_nWindow = 0;
    emit windowDestroyed(window);
    return false; // Qt may want it too
}
