// Cost of getBigIcon per call over files of 20 types, beside the floor of the
// least work of the same call (iconfloor.h): the file's type found from its
// name and, where that does not decide, its contents; the theme's icon of
// that type at 256 pixels and the test of its lower half, else the icon at
// 48. As getBigIcon, the floor keeps nothing from one call to the next. Road
// and floor take turns, round by round (ABAB), and the best round of each is
// shown; their images are compared type by type.
// Goal: at most 1.2x the floor; above it only the lock around the theme, the
// look for a launcher's own icon and the path's checks, a few system calls.
#include "support/testenv.h"

#include "besttime.h"
#include "engine/bigicon.h"
#include "iconfloor.h"

#include <QGuiApplication>
#include <QMimeDatabase>

#include <algorithm>
#include <cstdio>

using fenrot::bench::bestMs;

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
    constexpr int kRounds = 10;
    constexpr int kCallsPerRound = 10; // calls per path in one round

    QMimeDatabase mimes;
    const auto floorIcon = [&mimes](const QString& path) {
        return fenrot::bench::floorBigIcon(mimes.mimeTypeForFile(path));
    };
    getBigIcon(paths.first()); // sets the theme up
    int differing = 0;
    for (const QString& path : qAsConst(paths)) {
        const QImage road = getBigIcon(path).toImage();
        if (road != floorIcon(path).toImage()) {
            std::printf("  the floor's icon of %s is not getBigIcon's\n", qPrintable(path));
            ++differing;
        }
    }

    qint64 sink = 0;
    double road = 1e18;
    double floor = 1e18;
    for (int round = 0; round < kRounds; ++round) {
        road = std::min(road, bestMs(1, [&] {
                            for (int i = 0; i < kCallsPerRound; ++i) {
                                for (const QString& path : qAsConst(paths)) {
                                    sink += getBigIcon(path).width();
                                }
                            }
                        }));
        floor = std::min(floor, bestMs(1, [&] {
                             for (int i = 0; i < kCallsPerRound; ++i) {
                                 for (const QString& path : qAsConst(paths)) {
                                     sink += floorIcon(path).width();
                                 }
                             }
                         }));
    }
    const int calls = kCallsPerRound * paths.size();
    std::printf("getBigIcon, %d calls over %d types a round, best of %d rounds in turns\n", calls,
                int(paths.size()), kRounds);
    std::printf("  floor (type, theme icon at 256 and its test, else at 48): %7.1f us per call\n",
                floor * 1e3 / calls);
    std::printf("  getBigIcon:  %7.1f us per call  ratio %5.2fx (goal <= 1.2x)  (%lld)\n",
                road * 1e3 / calls, road / floor, static_cast<long long>(sink % 7));
    return differing == 0 ? 0 : 1;
}
