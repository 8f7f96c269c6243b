#pragma once

#include <QtGlobal>

// Local date and time for code that may not call the C library's time zone
// functions, such as a signal handler: the offsets from UTC are learnt ahead
// of time, and the conversion is plain arithmetic.
class SignalSafeClock
{
public:
    struct Fields
    {
        int year;
        int month;
        int day;
        int hour;
        int minute;
        int second;
        int msec;
    };

    // Learns the local time zone's offsets from fromSecs (seconds since the
    // epoch) on, for the given number of days. Not safe in a signal handler.
    void prepare(qint64 fromSecs, int days = 800);
    // The local time of an instant (milliseconds since the epoch); beyond the
    // learnt span the last known offset holds. Async-signal-safe.
    Fields localTime(qint64 msecs) const;
    // Milliseconds since the epoch. Async-signal-safe.
    static qint64 currentMsecs();

private:
    struct Span
    {
        qint64 startSecs;
        int offsetSecs;
    };
    static constexpr int kMaxSpans = 64;
    Span m_spans[kMaxSpans] = {};
    int m_nSpans = 0;
};
