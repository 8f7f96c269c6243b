// Cost of getBigIcon per call over files of 20 types, beside the floor of
// the bare theme lookup of the same icons at 256 pixels (QIcon::fromTheme and
// pixmap, no MIME detection, no test of the image).
#include "support/testenv.h"

#include "engine/bigicon.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QGuiApplication app(argc, argv);
    const QString dir = fenrot::test::TestEnv::instance().makeScratchDir("icons");
    const QStringList suffixes{"txt", "png", "jpg", "pdf", "html", "sh",  "py",
                               "c",   "cpp", "zip", "tar", "mp3",  "ogg", "mp4",
                               "odt", "ods", "sig", "awk", "xyz",  "json"};
    QStringList paths;
    for (const QString& suffix : suffixes) {
        paths << dir + "/file." + suffix;
        fenrot::test::writeFile(paths.last(), "content");
    }
    constexpr int kRounds = 100;
    getBigIcon(paths.first()); // sets the theme up

    QMimeDatabase mimes;
    QStringList names;
    for (const QString& path : qAsConst(paths)) {
        names << mimes.mimeTypeForFile(path).iconName();
    }
    QElapsedTimer timer;
    timer.start();
    qint64 sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& name : qAsConst(names)) {
            sink += QIcon::fromTheme(name).pixmap(256).width();
        }
    }
    const double floor = timer.nsecsElapsed() / 1e9;
    timer.restart();
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& path : qAsConst(paths)) {
            sink += getBigIcon(path).width();
        }
    }
    const double measured = timer.nsecsElapsed() / 1e9;
    const int calls = kRounds * paths.size();
    std::printf("getBigIcon, %d calls over %d types\n", calls, int(paths.size()));
    std::printf("  floor (theme lookup at 256): %7.1f us per call\n", floor * 1e6 / calls);
    std::printf("  getBigIcon:                  %7.1f us per call  ratio %5.1fx  (%lld)\n",
                measured * 1e6 / calls, measured / floor, static_cast<long long>(sink % 7));
    return 0;
}
