#include "platform/desktopowner.h"

#include "log/xlogmanager.h"
#include "platform/xcb/xcbreply.h"

#include <KWindowInfo>
#include <KWindowSystem>
#include <KX11Extras>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

namespace {

// Our stand-in for the foreign owner, a child of the owned widget.
const char* const kOwnerObjectName = "platformDesktopOwner";

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool isDesktopWindow(xcb_window_t window)
{
    const KWindowInfo info(window, NET::WMWindowType);
    return info.valid(true) && info.windowType(NET::DesktopMask) == NET::Desktop;
}

QList<WId> topLevelWindows(xcb_connection_t* connection)
{
    // The window manager's list names client windows that it may have put
    // inside frames; the root's children are all there is without one.
    QList<WId> windows = KX11Extras::stackingOrder();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(
        connection, xcb_query_tree(connection, QX11Info::appRootWindow()), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            if (!windows.contains(children[i])) {
                windows.append(children[i]);
            }
        }
    }
    return windows;
}

} // namespace

WId platformFindDesktopWindow()
{
    if (!QX11Info::isPlatformX11()) {
        return 0;
    }
    xcb_connection_t* connection = QX11Info::connection();
    for (const WId window : topLevelWindows(connection)) {
        if (isDesktopWindow(window) && isMapped(connection, window)) {
            return window;
        }
    }
    return 0;
}

bool platformSetWindowOwner(QWidget* window, WId owner)
{
    if (!window || !QX11Info::isPlatformX11()) {
        return false;
    }
    const WId id = window->winId();
    QWindow* handle = window->windowHandle();
    KWindowSystem::setState(id, NET::SkipTaskbar | NET::SkipPager);
    KX11Extras::setOnAllDesktops(id, true);
    if (!owner) {
        return false;
    }

    // Qt writes WM_TRANSIENT_FOR itself whenever it shows the window; with the
    // owner as transient parent it writes the owner, not its default.
    QWindow* previous = handle->transientParent();
    QWindow* ownerWindow = QWindow::fromWinId(owner);
    static_cast<QObject*>(ownerWindow)->setParent(window);
    ownerWindow->setObjectName(kOwnerObjectName);
    handle->setTransientParent(ownerWindow);
    if (previous && previous->objectName() == kOwnerObjectName) {
        delete previous;
    }

    // Shown already: Qt will not write it again until the next show.
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t value = xcb_window_t(owner);
    const xcb_void_cookie_t cookie =
        xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(id),
                                    XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &value);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    if (error) {
        writeLog(QString("MyLog platformSetWindowOwner X error %1 for owner %2")
                     .arg(error->error_code)
                     .arg(owner),
                 LogLevel_Critical);
        return false;
    }
    return true;
}
