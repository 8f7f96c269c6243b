// Writes each argument as one log line at level 0, tears the log down and
// prints the log file's path. Used by tests that need a second start.
// With "--stay" first it logs the other arguments, prints the path once they
// are in the file and then waits to be killed, with no teardown.
// With "--end-with-app" first it logs the other arguments, lets the
// application object go without any teardown of its own and prints whether
// the writer is still running then ("writer running" / "writer stopped").
#include "log/xlogmanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--end-with-app") == 0) {
        {
            QCoreApplication app(argc, argv);
            for (const QString& text : app.arguments().mid(2)) {
                writeLog(text, 0);
            }
        }
        g_logMutex.lock();
        const bool running = g_logThread != nullptr;
        g_logMutex.unlock();
        std::printf("%s\n", running ? "writer running" : "writer stopped");
        return 0;
    }
    QCoreApplication app(argc, argv);
    const bool stay = argc > 1 && qstrcmp(argv[1], "--stay") == 0;
    const QStringList args = app.arguments().mid(stay ? 2 : 1);
    for (const QString& text : args) {
        writeLog(text, 0);
    }
    const QString path =
        XLogManager::instance() ? XLogManager::instance()->getFile()->fileName() : QString();
    if (stay) {
        QFile file(path);
        for (int i = 0; i < 500 && !args.isEmpty(); ++i) {
            file.open(QIODevice::ReadOnly);
            const bool written = file.readAll().contains(args.last().toUtf8());
            file.close();
            if (written) {
                break;
            }
            QThread::msleep(2);
        }
        std::printf("%s\n", qPrintable(path));
        std::fflush(stdout);
        for (;;) {
            QThread::sleep(1);
        }
    }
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
