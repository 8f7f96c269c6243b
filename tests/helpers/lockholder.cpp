// Takes the named mutex given as its argument and prints "held", "exists" or
// "error". A holder keeps the name until its standard input closes or it is
// killed.
#include "platform/platformnamedmutex.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    PlatformNamedMutex mutex;
    if (!mutex.create(QString::fromLocal8Bit(argv[1]))) {
        std::printf("error\n");
        return 1;
    }
    std::printf(mutex.alreadyExists() ? "exists\n" : "held\n");
    std::fflush(stdout);
    if (mutex.alreadyExists()) {
        return 0;
    }
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
