#pragma once

#include <qwindowdefs.h>

// True when the X server knows a window with this id (of any client). False
// for 0, for an id that names no window, and without an X server.
bool platformIsWindow(WId window);
