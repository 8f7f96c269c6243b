#pragma once

#include <QtGui/qwindowdefs.h>

class QWidget;

// The desktop's own window (the one that shows the desktop icons): a mapped
// top-level window whose _NET_WM_WINDOW_TYPE holds _NET_WM_WINDOW_TYPE_DESKTOP,
// taken from the window manager's client list and from the root window's
// children, so that it is found with or without a window manager. 0 when
// there is none or no X server.
WId platformFindDesktopWindow();

// Makes owner the owner of window (WM_TRANSIENT_FOR, kept when the window is
// shown again), so the window manager keeps it with the desktop, and keeps
// window off the task bar and the pager and on every workspace. With owner 0
// the window stays without owner and the result is false. False, with a log
// line, when the X server refused.
bool platformSetWindowOwner(QWidget* window, WId owner);
