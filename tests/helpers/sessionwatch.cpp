// Runs the session watcher in a GUI application of its own and prints "ready"
// once it is in place, then "end" when an end of the program is requested, and
// exits normally. "sessionwatch OWNER_ID" also watches that window.
#include "platform/platformsessionwatcher.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    PlatformSessionWatcher watcher;
    QObject::connect(&watcher, &PlatformSessionWatcher::sigEndRequested, &app, [] {
        std::printf("end\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    if (argc > 1 && !watcher.watchOwnerWindow(WId(QByteArray(argv[1]).toULongLong()))) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
