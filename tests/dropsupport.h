#pragma once

// Shared by the drop tests: a main window wired for drops and the log reader.

#include "support/testenv.h"

#include "log/xlogmanager.h"
#include "window/widget.h"

#include <QFile>
#include <QThread>

#include <functional>

namespace fenrot::test {

// The main window as the drop tests need it: no default cell, no host.
class DropWidget : public Widget
{
public:
    DropWidget() : Widget(false, 0) {}
};

inline QByteArray logContent()
{
    XLogManager* manager = XLogManager::instance();
    return manager ? readFile(manager->getFile()->fileName()) : QByteArray();
}

// The log as one line of it is written: "(Level) | text".
inline QByteArray logLine(const char* level, const QString& text)
{
    return QByteArray("(") + level + ") | " + text.toUtf8() + "\r\n";
}

// The log lines written while action runs, between two markers.
inline QByteArray logDuring(const std::function<void()>& action)
{
    static int counter = 0;
    const QByteArray first = "drop-marker-" + QByteArray::number(++counter) + "\r\n";
    const QByteArray second = "drop-marker-" + QByteArray::number(++counter) + "\r\n";
    writeLog(QString::fromLatin1(first.trimmed()), LogLevel_Normal);
    action();
    writeLog(QString::fromLatin1(second.trimmed()), LogLevel_Normal);
    for (int i = 0; i < 2000 && !logContent().contains(second); ++i) {
        QThread::msleep(5);
    }
    const QByteArray content = logContent();
    const int from = content.indexOf(first);
    const int to = content.indexOf(second);
    return from < 0 || to < 0 ? QByteArray() : content.mid(from, to - from);
}

} // namespace fenrot::test
