/*
 * Reads back this process's log file through the XLogManager instance and cuts stretches out of it
 * between markers. logFlushed and logDuring write their markers through writeLog and wait until
 * they reach the file, the first running the event loop, the second by sleeping. Marker text
 * carries the process id and a rising counter, so a log file shared with another run never
 * matches.
 */
#include "support/logreader.h"

#include "support/testenv.h"

#include "log/xlogmanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace fenrot::test {

QByteArray logContent()
{
    XLogManager* manager = XLogManager::instance();
    // No manager or no file gives an empty array, so every log check is false then.
    return manager && manager->getFile() ? readFile(manager->getFile()->fileName()) : QByteArray();
}

QString logText()
{
    return QString::fromUtf8(logContent());
}

bool logHas(const QString& text)
{
    return logContent().contains(text.toUtf8());
}

bool waitForLog(const QString& text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return logHas(text); }, timeoutMs);
}

QByteArray logLine(const char* level, const QString& text)
{
    return QByteArray("(") + level + ") | " + text.toUtf8() + "\r\n";
}

namespace {

// A run of a suite within the minute of an earlier run appends to that run's
// log file: its markers carry the process, so they never match the other's.
QString markerPrefix()
{
    return QString::number(QCoreApplication::applicationPid());
}

} // namespace

bool logFlushed()
{
    // The counter makes each marker new, so a wait never finds an earlier call's marker.
    static int round = 0;
    const QString marker = QString("log flushed %1 %2").arg(markerPrefix()).arg(++round);
    writeLog(marker, LogLevel_Normal);
    return waitForLog(marker);
}

QByteArray logDuring(const std::function<void()>& action)
{
    // The line end keeps "marker-1" from matching inside "marker-12".
    static int counter = 0;
    const QByteArray prefix = "log-marker-" + markerPrefix().toLatin1() + "-";
    const QByteArray first = prefix + QByteArray::number(++counter) + "\r\n";
    const QByteArray second = prefix + QByteArray::number(++counter) + "\r\n";
    writeLog(QString::fromLatin1(first.trimmed()), LogLevel_Normal);
    action();
    writeLog(QString::fromLatin1(second.trimmed()), LogLevel_Normal);
    // Polls up to 2000 times at 5 ms, about 10 s, without processing events.
    for (int i = 0; i < 2000 && !logContent().contains(second); ++i) {
        QThread::msleep(5);
    }
    const QByteArray content = logContent();
    // The slice starts at the first marker's text, so it includes that marker line, and ends with
    // the start of the second marker's line just before its text.
    const int from = content.indexOf(first);
    const int to = content.indexOf(second);
    // Either marker missing, as when the second did not arrive within the wait, gives an empty
    // result.
    return from < 0 || to < 0 ? QByteArray() : content.mid(from, to - from);
}

int countOf(const QByteArray& haystack, const QByteArray& needle)
{
    int count = 0;
    // Searching on from at + 1 finds hits that share bytes: needle "aa" in "aaaa" hits at 0, 1 and
    // 2, giving 3.
    for (int at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        ++count;
    }
    return count;
}

QString logsDir()
{
    return QCoreApplication::applicationDirPath() + "/logs";
}

} // namespace fenrot::test
