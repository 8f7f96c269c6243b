// Writes each argument as one log line at level 0, tears the log down and
// prints the log file's path. Used by tests that need a second start.
#include "log/xlogmanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    for (const QString& text : args) {
        writeLog(text, 0);
    }
    const QString path =
        XLogManager::instance() ? XLogManager::instance()->getFile()->fileName() : QString();
    // Wait for the queue to drain; teardown drops what is still queued.
    for (int i = 0; i < 500; ++i) {
        g_logMutex.lock();
        const bool empty = g_logItemList.isEmpty();
        g_logMutex.unlock();
        if (empty) {
            break;
        }
        QThread::msleep(2);
    }
    QThread::msleep(20);
    XLogManager::releaseInstance();
    std::printf("%s\n", qPrintable(path));
    return 0;
}
