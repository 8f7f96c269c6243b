#include "log/xlogitem.h"

#include "log/xlogmanager.h"

#include <QFile>
#include <QMutexLocker>
#include <QTextCodec>
#include <QTextStream>
#include <QTime>

namespace {

// "HH:mm:ss-zzz" of the current local time, built by hand: this runs once per
// line on the writer thread and QTime::toString parses its format each time.
QString timeStamp()
{
    const QTime now = QTime::currentTime();
    const int parts[4] = {now.hour(), now.minute(), now.second(), now.msec()};
    QChar buffer[12];
    auto put = [&buffer](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            buffer[at + i] = QChar('0' + value % 10);
            value /= 10;
        }
    };
    put(0, parts[0], 2);
    buffer[2] = QChar(':');
    put(3, parts[1], 2);
    buffer[5] = QChar(':');
    put(6, parts[2], 2);
    buffer[8] = QChar('-');
    put(9, parts[3], 3);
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

void XLogItem::writeLine()
{
    static QTextCodec* const utf8 = QTextCodec::codecForName("utf-8");
    QMutexLocker locker(&g_logMutex);
    QFile* file = g_logManager ? g_logManager->getFile() : nullptr;
    if (!file) {
        return;
    }
    const QString line = "[" + timeStamp() + "] " + levelText(level) + " | " + text + "\r\n";
    QTextStream stream(file);
    stream.setCodec(utf8);
    stream << line;
    stream.flush();
}
