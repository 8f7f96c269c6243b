#include "log/xlogitem.h"

#include "log/xlogmanager.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>

namespace {

// "HH:mm:ss-zzz" of the current local time; called on the writer thread only. The clock is read
// without the time-zone lookup Qt does for local time (a file check per call); the local hours,
// minutes and seconds are worked out again only when the second changes.
QString timeStamp()
{
    static qint64 cachedSecond = -1;
    static QChar cached[8];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now / 1000;
    if (second != cachedSecond) {
        const QString hms = QDateTime::fromMSecsSinceEpoch(second * 1000).toString("HH:mm:ss");
        for (int i = 0; i < 8 && i < hms.size(); ++i) {
            cached[i] = hms.at(i);
        }
        cachedSecond = second;
    }
    const int ms = int(now % 1000);
    QChar buffer[12];
    for (int i = 0; i < 8; ++i) {
        buffer[i] = cached[i];
    }
    buffer[8] = QChar('-');
    buffer[9] = QChar('0' + ms / 100);
    buffer[10] = QChar('0' + ms / 10 % 10);
    buffer[11] = QChar('0' + ms % 10);
    return QString(buffer, 12);
}

} // namespace

QString XLogItem::levelText(int level)
{
    switch (level) {
    case LogLevel_Normal:
        return QStringLiteral("(Normal)");
    case LogLevel_Debug:
        return QStringLiteral("(Debug)");
    case LogLevel_Warning:
        return QStringLiteral("(Warning)");
    case LogLevel_Critical:
        return QStringLiteral("(Critical)");
    case LogLevel_Fatal:
        return QStringLiteral("(Fatal)");
    default:
        return QStringLiteral("(other)");
    }
}

QByteArray XLogItem::formatLine() const
{
    return ("[" + timeStamp() + "] " + levelText(level) + " | " + text + "\r\n").toUtf8();
}

void XLogItem::writeLine()
{
    writeLines({this});
}

void XLogItem::writeLines(const QList<XLogItem*>& items)
{
    QByteArray lines;
    for (const XLogItem* item : items) {
        lines += item->formatLine();
    }
    QMutexLocker locker(&g_logMutex);
    QFile* file = g_logManager ? g_logManager->getFile() : nullptr;
    if (file) {
        file->write(lines);
    }
}
