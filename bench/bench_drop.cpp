// Dropping 50, 200 and 800 desktop files onto one cell, the whole road: the
// drop handler's in-use test and jobs, the worker's icons, moves and ring
// walks, the GUI thread's expanding and animating, and the saves the adds ask
// for. The cost per file beyond the designed 10 ms pause after each add
// stands beside the floor of the same result: a rename(2) of each file into
// a folder plus one save of the config.json the road wrote (the same bytes,
// written with plain system calls), per file. The renames are timed twice:
// back to back, and each after the same msleep(10) the worker takes after
// every add (only the rename on the clock): a rename right after a sleep
// costs more than one in a run of renames, its caches gone cold. The pause is
// what a thread sleeping the same msleep(10) over and over takes per sleep
// during the same round, so the machine's load lengthens both alike. Road and
// floors run in turns in the same process; medians of the rounds.

#include "besttime.h"
#include "configfloor.h"
#include "support/testenv.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace fenrot::test;

namespace {

// Sleeps the worker's msleep(10) over and over while it lives; pause() is
// the mean time one sleep took.
class PauseGauge
{
public:
    PauseGauge()
        : m_thread([this] {
              QElapsedTimer timer;
              timer.start();
              while (!m_stop.load()) {
                  QThread::msleep(10);
                  ++m_sleeps;
              }
              m_elapsed = timer.nsecsElapsed();
          })
    {
    }
    // Seconds per sleep; ends the gauge.
    double pause()
    {
        m_stop = true;
        m_thread.join();
        return m_sleeps > 0 ? m_elapsed / 1e9 / m_sleeps : 0.010;
    }

private:
    std::atomic<bool> m_stop{false};
    qint64 m_sleeps = 0;
    qint64 m_elapsed = 0;
    std::thread m_thread;
};

QStringList makeDesktopFiles(int count)
{
    const QString desktop = TestEnv::instance().desktopDir();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QString("%1/bench-%2-%3.txt").arg(desktop).arg(count).arg(i);
        writeFile(paths.last(), "bench");
    }
    return paths;
}

struct Floor
{
    double renames = 0;       // seconds for all the files, back to back
    double pausedRenames = 0; // the same, each rename after a msleep(10)
    double save = 0;          // seconds for the one save
    bool ok = false;
};

// The road's files renamed into a fresh folder; with paused, each rename
// follows a msleep(10) that stays off the clock. Seconds for all of them,
// -1 when one failed.
double renameRound(int count, const char* folderName, bool paused)
{
    const QStringList paths = makeDesktopFiles(count);
    const QString folder = TestEnv::instance().makeScratchDir(folderName);
    QVector<QPair<QByteArray, QByteArray>> names;
    for (const QString& path : paths) {
        names.append({QFile::encodeName(path),
                      QFile::encodeName(folder + "/" + QFileInfo(path).fileName())});
    }
    bool ok = true;
    qint64 nanoseconds = 0;
    QElapsedTimer timer;
    if (!paused) {
        timer.start();
    }
    for (const auto& name : qAsConst(names)) {
        if (paused) {
            QThread::msleep(10);
            timer.start();
        }
        ok = ::rename(name.first.constData(), name.second.constData()) == 0 && ok;
        if (paused) {
            nanoseconds += timer.nsecsElapsed();
        }
    }
    if (!paused) {
        nanoseconds = timer.nsecsElapsed();
    }
    QDir(folder).removeRecursively();
    return ok ? nanoseconds / 1e9 : -1;
}

// The floor: the road's files renamed into a folder, back to back and after
// pauses, and the road's config.json written once.
Floor floorRound(int count, const QByteArray& config)
{
    Floor floor;
    floor.renames = renameRound(count, "bench-floor", false);
    floor.pausedRenames = renameRound(count, "bench-floor-paused", true);
    const QString folder = TestEnv::instance().makeScratchDir("bench-floor-save");
    floor.save = fenrot::bench::configSaveFloorSeconds(folder + "/config.json", config);
    QDir(folder).removeRecursively();
    floor.ok = floor.renames >= 0 && floor.pausedRenames >= 0 && floor.save >= 0;
    return floor;
}

struct Round
{
    double perFile = 0; // seconds beyond the pause
    double pause = 0;   // seconds of one msleep(10) beside the round
    QByteArray config;  // config.json as the road left it
    bool ok = false;
};

Round dropFiles(Widget* window, int count)
{
    Round round;
    const QStringList paths = makeDesktopFiles(count);
    const QString name = QString("bench-%1").arg(count);
    QDir(TestEnv::instance().configDir() + "/" + name).removeRecursively();
    auto tree = std::make_unique<XHexagonTree>(name, window, QPointF(960, 540));
    window->m_xHexagonTreeList.prepend(tree.get());
    int added = 0;
    const QMetaObject::Connection counting = QObject::connect(
        window, &Widget::sigAddNodeSuccess, window, [&added] { ++added; }, Qt::QueuedConnection);

    QCursor::setPos(window->mapToGlobal(tree->getRootNode()->getHeartpos().toPoint()));
    for (const QString& path : qAsConst(paths)) {
        window->m_dropUrls << QUrl::fromLocalFile(path);
    }
    PauseGauge gauge;
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(window, "xdropEvent");
    // Done when every node is in and the saves have been written. The GUI
    // thread sleeps between events; the tick bounds each sleep.
    QTimer tick;
    tick.start(2);
    while ((added < count || XNodeFileManager::isBusy()) && timer.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (added == count) {
            // The last add's save request is still on its way.
            QCoreApplication::processEvents();
        }
    }
    const double total = timer.nsecsElapsed() / 1e9;
    round.pause = gauge.pause();
    QObject::disconnect(counting);
    round.perFile = total / count - round.pause;

    QList<XHexagon*> members;
    tree->getAllNodes(members);
    QFile config(TestEnv::instance().configDir() + "/config.json");
    round.config = config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    round.ok = added == count && members.size() == count + 1 &&
               round.config.count("/config/" + name.toUtf8() + "/bench-") == 2 * count;
    window->m_xHexagonTreeList.removeAll(tree.get());
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    TestEnv::prepare();
    QApplication app(argc, argv);
    TestEnv::instance().applyDataRoot();
    Widget window(false, 0);
    window.setGeometry(0, 0, 1920, 1080);

    // The first drop loads the icon theme and the MIME database; not counted.
    dropFiles(&window, 10);
    std::printf("bench_drop: per file, beyond the pause (msleep(10) measured beside each round);\n"
                "  floor: rename(2) + the road's config.json saved once, per file\n");
    std::printf("  %5s %8s %10s %10s %10s %10s %7s %8s %8s %9s %10s %7s\n", "files", "pause",
                "per file", "floor", "rename(2)", "save", "ratio", "growth", "(floor)", "config",
                "paused", "ratio");
    double firstCost = 0;
    double firstFloor = 0;
    bool ok = true;
    for (int count : {50, 200, 800}) {
        QVector<double> roads;
        QVector<double> pauses;
        QVector<double> floors;
        QVector<double> pausedFloors;
        QVector<double> renames;
        QVector<double> saves;
        int bytes = 0;
        const int rounds = count >= 800 ? 2 : 3;
        for (int i = 0; i < rounds; ++i) {
            const Round round = dropFiles(&window, count);
            const Floor floor = floorRound(count, round.config);
            ok = ok && round.ok && floor.ok;
            roads << round.perFile;
            pauses << round.pause;
            floors << (floor.renames + floor.save) / count;
            pausedFloors << (floor.pausedRenames + floor.save) / count;
            renames << floor.renames / count;
            saves << floor.save;
            bytes = round.config.size();
        }
        const double road = fenrot::bench::median(roads);
        const double floor = fenrot::bench::median(floors);
        const double pausedFloor = fenrot::bench::median(pausedFloors);
        if (count == 50) {
            firstCost = road;
            firstFloor = floor;
        }
        std::printf("  %5d %6.2fms %8.3fms %8.3fms %8.3fms %8.3fms %6.1fx %7.2fx %7.2fx %7.1fkB"
                    " %8.3fms %6.1fx\n",
                    count, fenrot::bench::median(pauses) * 1e3, road * 1e3, floor * 1e3,
                    fenrot::bench::median(renames) * 1e3, fenrot::bench::median(saves) * 1e3,
                    road / floor, road / firstCost, floor / firstFloor, bytes / 1024.0,
                    pausedFloor * 1e3, road / pausedFloor);
    }
    std::printf("  pause: one msleep(10) beside the road's rounds (median)\n"
                "  rename(2): per file; save: the one save of the whole config.json\n"
                "  ratio: per-file cost over the floor (goal: at most 3x)\n"
                "  growth: per-file cost against 50 files, beside the floor's\n"
                "  paused: the floor with each rename(2) after a msleep(10), as the worker\n"
                "  renames after its pause; ratio: per-file cost over it\n");
    XNodeFileManager::releaseInstance();
    if (!ok) {
        std::printf("  not every file was added and saved\n");
    }
    return ok ? 0 : 1;
}
