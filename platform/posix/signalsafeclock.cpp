/*
 * Converts millisecond timestamps to local calendar fields from a table of UTC offset spans that
 * prepare builds with localtime_r, so localTime itself does only integer arithmetic on that table.
 * prepare must run first and covers fromSecs through the given days; later times keep the last
 * offset found.
 */
#include "platform/signalsafeclock.h"

#include <ctime>

namespace {

long offsetAt(qint64 secs)
{
    const time_t t = time_t(secs);
    struct tm local;
    if (!localtime_r(&t, &local)) {
        // A failed conversion counts as offset 0.
        return 0;
    }
    return local.tm_gmtoff;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward minus infinity: floorDiv(-1, 1000) is -1, where plain division gives 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(qint64 days, int* year, int* month, int* day)
{
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = int(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

} // namespace

void SignalSafeClock::prepare(qint64 fromSecs, int days)
{
    m_nSpans = 0;
    m_spans[m_nSpans++] = {fromSecs, int(offsetAt(fromSecs))};
    // Offsets change at most a few times a year; one sample a day finds every
    // change, then a bisection finds its second.
    for (int d = 1; d <= days && m_nSpans < kMaxSpans; ++d) {
        const qint64 t = fromSecs + qint64(d) * 86400;
        const int offset = int(offsetAt(t));
        if (offset == m_spans[m_nSpans - 1].offsetSecs) {
            continue;
        }
        qint64 low = t - 86400; // old offset
        qint64 high = t;        // new offset
        // low always has the old offset and high the new one, so the loop ends with high on the
        // first second of the new offset.
        while (high - low > 1) {
            const qint64 mid = low + (high - low) / 2;
            if (offsetAt(mid) == offset) {
                high = mid;
            } else {
                low = mid;
            }
        }
        m_spans[m_nSpans++] = {high, offset};
    }
}

SignalSafeClock::Fields SignalSafeClock::localTime(qint64 msecs) const
{
    const qint64 secs = floorDiv(msecs, 1000);
    int offset = m_nSpans > 0 ? m_spans[0].offsetSecs : 0;
    // Spans ascend by start, so the last one starting at or before secs applies; times before
    // fromSecs get the first span's offset.
    for (int i = 1; i < m_nSpans && m_spans[i].startSecs <= secs; ++i) {
        offset = m_spans[i].offsetSecs;
    }
    const qint64 local = secs + offset;
    const qint64 days = floorDiv(local, 86400);
    // Floor division keeps ofDay within 0 to 86399 before 1970: local -1 gives day -1 at 23:59:59.
    const qint64 ofDay = local - days * 86400;
    Fields fields;
    civilFromDays(days, &fields.year, &fields.month, &fields.day);
    fields.hour = int(ofDay / 3600);
    fields.minute = int(ofDay / 60 % 60);
    fields.second = int(ofDay % 60);
    // Also never negative: msecs -1 gives secs -1 and msec 999.
    fields.msec = int(msecs - secs * 1000);
    return fields;
}

qint64 SignalSafeClock::currentMsecs()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
