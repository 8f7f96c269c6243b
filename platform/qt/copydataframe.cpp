/*
 * Frames a message for a window's local socket: a header of magic, dwData, sender window and
 * payload length, all little-endian, then the payload. copyDataSocketPath names the socket per
 * display and window, encodeCopyDataFrame writes frames and decodeCopyDataHeader reads their
 * header back.
 */
#include "platform/copydataframe.h"

#include "platform/runtimedir.h"

#include <QtEndian>

#include <cstring>

namespace {

const char kMagic[4] = {'F', 'R', 'C', 'D'};

// ":0", ":0.0" and "unix:0" are one display; "host:10.0" becomes "host_10".
QString displayTag()
{
    // Traced: "host:10.0" gives host "host" and number "10", so "host_10"; ":0.0" gives number "0"
    // alone; a value with no colon gives "none".
    QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        return QStringLiteral("none");
    }
    QString host = display.left(colon);
    QString number = display.mid(colon + 1);
    const int dot = number.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        number.truncate(dot);
    }
    if (host == QLatin1String("unix")) {
        host.clear();
    }
    QString tag = host.isEmpty() ? number : host + QLatin1Char('_') + number;
    for (QChar& c : tag) {
        // Anything but ASCII letters, digits and dots becomes "_", so the tag stays one plain
        // piece of a file name.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.')) {
            c = QLatin1Char('_');
        }
    }
    return tag;
}

} // namespace

QString copyDataSocketPath(WId window)
{
    const QString dir = platformRuntimeDir();
    // Empty when there is no runtime folder; the sender treats an empty path as a failure.
    if (dir.isEmpty()) {
        return QString();
    }
    return dir + QStringLiteral("/fenrot-copydata-") + displayTag() + QLatin1Char('-') +
           QString::number(window);
}

QByteArray encodeCopyDataFrame(quintptr dwData, WId sender, const QByteArray& payload)
{
    QByteArray frame(kCopyDataHeaderSize, Qt::Uninitialized);
    char* p = frame.data();
    std::memcpy(p, kMagic, 4);
    // Header offsets are magic 0-3, dwData 4-11, sender 12-19 and length 20-23.
    qToLittleEndian<quint64>(dwData, p + 4);
    qToLittleEndian<quint64>(sender, p + 12);
    qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), p + 20);
    frame.append(payload);
    return frame;
}

QString decodeCopyDataHeader(const QByteArray& data, CopyDataHeader* header)
{
    // Returns an empty string on success, else the reason; for an over-limit length the header
    // fields have already been filled.
    if (data.size() < kCopyDataHeaderSize) {
        return QStringLiteral("short header");
    }
    const char* p = data.constData();
    if (std::memcmp(p, kMagic, 4) != 0) {
        return QStringLiteral("bad magic");
    }
    header->dwData = qFromLittleEndian<quint64>(p + 4);
    header->sender = qFromLittleEndian<quint64>(p + 12);
    header->length = qFromLittleEndian<quint32>(p + 20);
    if (header->length > kCopyDataMaxPayload) {
        return QStringLiteral("payload of %1 bytes is over the limit of %2")
            .arg(header->length)
            .arg(kCopyDataMaxPayload);
    }
    return QString();
}
