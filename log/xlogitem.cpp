#include "log/xlogitem.h"

#include "log/xlogmanager.h"

#include <QDateTime>

#include <cstring>

namespace {

// Writes "HH:mm:ss-zzz" of the current local time to out (12 characters); called on the writer
// thread only. The clock is read without the time-zone lookup Qt does for local time (a file
// check per call); the local hours, minutes and seconds are worked out again only when the
// second changes.
void timeStamp(char* out)
{
    static qint64 cachedSecond = -1;
    static char cached[8];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now / 1000;
    if (second != cachedSecond) {
        const QByteArray hms =
            QDateTime::fromMSecsSinceEpoch(second * 1000).toString("HH:mm:ss").toLatin1();
        for (int i = 0; i < 8; ++i) {
            cached[i] = i < hms.size() ? hms.at(i) : '0';
        }
        cachedSecond = second;
    }
    const int ms = int(now % 1000);
    std::memcpy(out, cached, 8);
    out[8] = '-';
    out[9] = char('0' + ms / 100);
    out[10] = char('0' + ms / 10 % 10);
    out[11] = char('0' + ms % 10);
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
