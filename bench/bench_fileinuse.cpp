// The in-use test over many files: one test of a list of 2,000 files, and
// the same files asked one by one, beside the floor of stat(2) on each file
// plus one listing of /proc. A file that takes a write lease needs no look at
// the processes: it costs an open, the lease and a close instead, which over
// a list this long adds up to more than the one listing; a drop of a few
// files gains by it.
#include "support/testenv.h"

#include "platform/fileinuse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr int kFiles = 2000;

double floorSeconds(const QStringList& paths)
{
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    for (const QString& path : paths) {
        struct stat st;
        found += ::stat(QFile::encodeName(path).constData(), &st) == 0;
    }
    if (DIR* proc = ::opendir("/proc")) {
        while (::readdir(proc)) {
        }
        ::closedir(proc);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    return found == paths.size() ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QCoreApplication app(argc, argv);
    const QString dir = fenrot::test::TestEnv::instance().makeScratchDir("inuse");
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        paths << QStringLiteral("%1/file-%2.txt").arg(dir).arg(i);
        fenrot::test::writeFile(paths.last());
    }

    const double floor = floorSeconds(paths);
    QElapsedTimer timer;
    timer.start();
    const bool noneHeld = platformFirstFileHeldOpen(paths).isEmpty();
    const double batch = timer.nsecsElapsed() / 1e9;
    timer.restart();
    int held = 0;
    for (int i = 0; i < 200; ++i) {
        held += platformFileHeldOpen(paths.at(i));
    }
    const double single = timer.nsecsElapsed() / 1e9 * (kFiles / 200.0);

    std::printf("in-use test, %d files\n", kFiles);
    std::printf("  floor (stat each, list /proc): %8.2f ms\n", floor * 1e3);
    std::printf("  one scan for the list:         %8.2f ms  ratio %6.1fx\n", batch * 1e3,
                batch / floor);
    std::printf("  each file on its own (est.):   %8.2f ms  ratio %6.1fx\n", single * 1e3,
                single / floor);
    if (!noneHeld || held != 0) {
        std::printf("  unexpected: a file of the benchmark counts as held open\n");
    }
    return 0;
}
