#include "log/localclock.h"

#include <QDateTime>

#include <limits>

QTime currentLocalTime()
{
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local int cachedMsecs = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (second != cachedSecond) {
        // A whole second's local time of day: adding less than a second to
        // it never passes midnight.
        cachedMsecs = QDateTime::fromMSecsSinceEpoch(second * 1000).time().msecsSinceStartOfDay();
        cachedSecond = second;
    }
    return QTime::fromMSecsSinceStartOfDay(cachedMsecs + int(now - second * 1000));
}
