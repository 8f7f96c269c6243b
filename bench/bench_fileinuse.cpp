// The in-use test over many files: one test of a list of 2,000 files that
// nobody holds, and the same files asked one by one, beside the floors of
// the same answer (inusefloor.h): the scan (stat(2) on each file, then every
// other process of the user read once, its descriptors and maps, and
// /proc/locks) and the leases (per file a write lease taken and given back,
// with the checks around it); the lesser of the two is the floor. Asked one
// by one, each answer needs a scan of its own or a lease, so the floor is
// the leases, file by file. Road and floors take turns (ABAB); best of the
// rounds.
// Goal: at most 1.2x the floor each; above it the function's own
// bookkeeping around the same system calls.
#include "support/testenv.h"

#include "besttime.h"
#include "inusefloor.h"
#include "platform/fileinuse.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using fenrot::bench::bestMs;

namespace {

constexpr int kFiles = 2000;
constexpr int kOneByOne = 200; // files asked one by one, scaled to the list
constexpr int kRounds = 7;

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

    bool answers = true; // every way found none of the files held open
    double batch = 1e18;
    double scan = 1e18;
    double leases = 1e18;
    double single = 1e18;
    double singleLeases = 1e18;
    const QStringList some = paths.mid(0, kOneByOne);
    for (int round = 0; round < kRounds; ++round) {
        batch = std::min(batch, bestMs(1, [&] {
                             answers = platformFirstFileHeldOpen(paths).isEmpty() && answers;
                         }));
        scan = std::min(scan, bestMs(1, [&] {
                            bool ok = false;
                            answers =
                                !fenrot::bench::floorScanFindsHeld(paths, &ok) && ok && answers;
                        }));
        leases = std::min(leases, bestMs(1, [&] {
                              answers = fenrot::bench::floorLeasesTaken(paths) && answers;
                          }));
        single = std::min(single, bestMs(1, [&] {
                              for (const QString& path : some) {
                                  answers = !platformFileHeldOpen(path) && answers;
                              }
                          }));
        singleLeases = std::min(singleLeases, bestMs(1, [&] {
                                    for (const QString& path : some) {
                                        answers =
                                            fenrot::bench::floorLeasesTaken({path}) && answers;
                                    }
                                }));
    }
    const double scale = double(kFiles) / kOneByOne;
    single *= scale;
    singleLeases *= scale;
    const double floor = std::min(scan, leases);

    std::printf("in-use test, %d files nobody holds, best of %d rounds in turns\n", kFiles,
                kRounds);
    std::printf("  floor, the scan (stat each, every process read):  %8.2f ms\n", scan);
    std::printf("  floor, the leases (one on each file):              %8.2f ms\n", leases);
    std::printf("  one test for the list:        %8.2f ms  ratio %5.2fx the lesser floor "
                "(goal <= 1.2x)\n",
                batch, batch / floor);
    std::printf("  each file on its own (est.):  %8.2f ms  ratio %5.2fx the leases one by one, "
                "%.2f ms (goal <= 1.2x)\n",
                single, single / singleLeases, singleLeases);
    if (!answers) {
        std::printf("  unexpected: a file of the benchmark counts as held open\n");
    }
    return answers ? 0 : 1;
}
