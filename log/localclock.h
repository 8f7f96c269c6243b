#pragma once

#include <QTime>

// The local time of day now, the value QTime::currentTime gives. The
// toolkit looks the time zone up again on every call (a check of the zone
// file each time); here it is asked once per second of the clock on each
// thread, and the milliseconds are added to that second's answer.
QTime currentLocalTime();
