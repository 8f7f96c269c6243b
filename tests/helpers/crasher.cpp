// Installs the crash handler, logs one line (unless "nolog" follows), prints
// "tid N" for the thread that is about to fail, then fails as its argument says:
//   null (a write to 0x10), abort, overflow: on the GUI thread
//   worker-null, worker-overflow: on a QThread started after the install
//   wait: prints "ready" and waits for a signal from outside
#include "log/xlogmanager.h"
#include "platform/crashhandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int recurse(volatile int* depth);
int (*volatile g_recurse)(volatile int*) = recurse;

int recurse(volatile int* depth)
{
    volatile char pad[4096];
    pad[0] = char(*depth);
    ++*depth;
    return g_recurse(depth) + pad[0];
}

void announce()
{
    std::printf("tid %d\n", int(gettid()));
    std::fflush(stdout);
}

void fail(const QByteArray& how)
{
    announce();
    if (how == "null") {
        volatile quintptr address = 0x10;
        *reinterpret_cast<volatile int*>(address) = 1;
    } else if (how == "abort") {
        std::abort();
    } else if (how == "overflow") {
        volatile int depth = 0;
        recurse(&depth);
    }
}

bool waitForLogLine(const QByteArray& text)
{
    const QString path = XLogManager::instance()->getFile()->fileName();
    for (int i = 0; i < 1000; ++i) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) {
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (argc < 2 || !platformInstallCrashHandler()) {
        return 2;
    }
    const QByteArray how = argv[1];
    if (argc < 3 || QByteArray(argv[2]) != "nolog") {
        writeLog("before the crash", LogLevel_Normal);
        if (!waitForLogLine("before the crash")) {
            return 3;
        }
    }
    if (how == "wait") {
        announce();
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) {
            pause();
        }
    }
    if (how.startsWith("worker-")) {
        QThread* worker = QThread::create([how] { fail(how.mid(7)); });
        worker->start();
        worker->wait();
        return 4;
    }
    fail(how);
    return 4;
}
