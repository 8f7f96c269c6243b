#include "platform/desktopowner.h"

#include "log/xlogmanager.h"
#include "platform/xcb/xcbreply.h"

#include <KWindowSystem>
#include <KX11Extras>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Our stand-in for the foreign owner, a child of the owned widget.
const char* const kOwnerObjectName = "platformDesktopOwner";

xcb_atom_t internAtom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie)
{
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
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
    // The desktop window is mapped and has the desktop type among its window
    // types. Every window is asked at once, so the search waits for the X
    // server once, not once per window: a busy server (a desktop program
    // drawing its icons) made each question cost milliseconds.
    const xcb_intern_atom_cookie_t typeCookie =
        xcb_intern_atom(connection, true, 19, "_NET_WM_WINDOW_TYPE");
    const xcb_intern_atom_cookie_t desktopCookie =
        xcb_intern_atom(connection, true, 27, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const QList<WId> windows = topLevelWindows(connection);
    const xcb_atom_t type = internAtom(connection, typeCookie);
    const xcb_atom_t desktop = internAtom(connection, desktopCookie);
    if (type == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) {
        // No client ever named them: no window has a type.
        return 0;
    }
    struct Question
    {
        xcb_get_property_cookie_t type;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Question> questions;
    questions.reserve(static_cast<size_t>(windows.size()));
    for (const WId window : windows) {
        const auto id = static_cast<xcb_window_t>(window);
        questions.push_back({xcb_get_property(connection, false, id, type, XCB_ATOM_ATOM, 0, 2048),
                             xcb_get_window_attributes(connection, id)});
    }
    // Every reply is taken, also after the answer: xcb keeps the ones not
    // taken until the connection ends.
    WId found = 0;
    for (size_t i = 0; i < questions.size(); ++i) {
        XcbReply<xcb_get_property_reply_t> types(
            xcb_get_property_reply(connection, questions[i].type, nullptr));
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, questions[i].attributes, nullptr));
        if (found || !types || !attributes || types->type != XCB_ATOM_ATOM || types->format != 32 ||
            attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
            continue;
        }
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
        const int count = xcb_get_property_value_length(types.get()) / int(sizeof(xcb_atom_t));
        if (std::find(atoms, atoms + count, desktop) != atoms + count) {
            found = windows.at(int(i));
        }
    }
    return found;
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
