#include "log/xlogitem.h"

#include "log/localclock.h"
#include "log/xlogmanager.h"

#include <cstring>

namespace {

// Writes n as two decimal digits at out.
void twoDigits(char* out, int n)
{
    out[0] = char('0' + n / 10);
    out[1] = char('0' + n % 10);
}

// Writes "HH:mm:ss-zzz" of the current local time to out (12 characters).
void timeStamp(char* out)
{
    const QTime now = currentLocalTime();
    twoDigits(out, now.hour());
    out[2] = ':';
    twoDigits(out + 3, now.minute());
    out[5] = ':';
    twoDigits(out + 6, now.second());
    out[8] = '-';
    const int ms = now.msec();
    out[9] = char('0' + ms / 100);
    twoDigits(out + 10, ms % 100);
}

// Encodes text as UTF-8 at out, which has room for three bytes a character;
// returns the end, or null when text holds a surrogate (left to the toolkit,
// which also decides what an unpaired one becomes).
char* encodeUtf8(const QString& text, char* out)
{
    const ushort* c = text.utf16();
    const ushort* end = c + text.size();
    for (; c != end; ++c) {
        const ushort u = *c;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (u >= 0xd800 && u <= 0xdfff) {
            return nullptr;
        } else {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        }
    }
    return out;
}

} // namespace

namespace {

const char* levelName(int level)
{
    switch (level) {
    case LogLevel_Normal:
        return "(Normal)";
    case LogLevel_Debug:
        return "(Debug)";
    case LogLevel_Warning:
        return "(Warning)";
    case LogLevel_Critical:
        return "(Critical)";
    case LogLevel_Fatal:
        return "(Fatal)";
    default:
        return "(other)";
    }
}

} // namespace

QString XLogItem::levelText(int level)
{
    return QString::fromLatin1(levelName(level));
}

QByteArray XLogItem::formatLine() const
{
    QByteArray line;
    appendLine(&line);
    return line;
}

void XLogItem::appendLine(QByteArray* out) const
{
    // "[" stamp "] " level " | " text CR LF, written in place: room for the
    // longest form first, then cut to what was written.
    const char* name = levelName(level);
    const size_t nameSize = std::strlen(name);
    const int start = out->size();
    out->resize(start + 1 + 12 + 2 + int(nameSize) + 3 + 3 * text.size() + 2);
    char* p = out->data() + start;
    *p++ = '[';
    timeStamp(p);
    p += 12;
    std::memcpy(p, "] ", 2);
    p += 2;
    std::memcpy(p, name, nameSize);
    p += nameSize;
    std::memcpy(p, " | ", 3);
    p += 3;
    if (char* end = encodeUtf8(text, p)) {
        p = end;
    } else {
        const QByteArray utf8 = text.toUtf8();
        const int at = int(p - out->data());
        out->resize(at + utf8.size() + 2);
        p = out->data() + at;
        std::memcpy(p, utf8.constData(), size_t(utf8.size()));
        p += utf8.size();
    }
    *p++ = '\r';
    *p++ = '\n';
    out->resize(int(p - out->data()));
}
