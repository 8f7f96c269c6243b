// Dropping 50, 200 and 800 desktop files onto one cell, the whole road: the
// drop handler's in-use test and jobs, the worker's icons, moves and ring
// walks, the GUI thread's expanding and animating, and the saves the adds ask
// for. The cost per file beyond the designed 10 ms pause after each add
// stands beside the floor of the same result: the in-use test of the dropped
// files (a lease on each, inusefloor.h), and per file a stat(2), its type's
// icon (looked up once per type), a node record with a fresh key at the
// cell's first free place, linked to its neighbours, and a rename into the
// cell's folder that replaces nothing (renameat2); then one save of the
// config.json the road wrote (the same bytes, written with plain system
// calls). The floor's cell is compared with the road's. The floor is timed
// twice: back to back, and with each file's work after the same msleep(10)
// the worker takes after every add (the sleep off the clock): work right
// after a sleep costs more than in a run, its caches gone cold. The pause is
// what a thread sleeping the same msleep(10) over and over takes per sleep
// during the same round, so the machine's load lengthens both alike. Road and
// floors run in turns in the same process; medians of the rounds.
// Goal: at most 2x the paused floor per file; above it a job per file handed
// to the worker and the lock for each attach, on the worker's road; the GUI
// thread's expanding, animating and repainting mostly runs while the worker
// pauses.

#include "besttime.h"
#include "configfloor.h"
#include "iconfloor.h"
#include "inusefloor.h"
#include "nodefloor.h"
#include "support/testenv.h"
#include "support/widgetstate.h"
#include "windowcells.h"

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
#include <ctime>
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
    double seconds = 0;       // all the files, back to back, and the save
    double pausedSeconds = 0; // the same, each file's work after a msleep(10)
    QStringList cell;         // the cell the floor made
    bool ok = false;
};

// The floor's drop of count fresh desktop files onto an empty cell whose
// root stands at centre; with paused, each file's work follows a msleep(10)
// that stays off the clock. Seconds for all of them with the save of config,
// -1 when a call failed.
double floorDrop(int count, QPointF centre, const QByteArray& config, bool paused,
                 fenrot::bench::FloorIcons* icons, QStringList* cellLines)
{
    const QStringList paths = makeDesktopFiles(count);
    const QString folder =
        TestEnv::instance().makeScratchDir(paused ? "bench-floor-paused" : "bench-floor");
    const QString configFile = folder + "/config.json";
    bool ok = true;
    QElapsedTimer timer;
    timer.start();
    qint64 nanoseconds = 0;
    ok = fenrot::bench::floorLeasesTaken(paths);
    auto root = std::make_unique<fenrot::bench::FloorNode>();
    root->key = fenrot::bench::floorNewKey();
    root->text = QString("bench-%1").arg(count);
    root->fullPath = folder;
    root->centre = centre;
    fenrot::bench::FloorCell cell(std::move(root));
    // The key maps a drop feeds.
    QHash<QString, QString> realNames;
    QHash<QString, QString> fullPaths;
    for (const QString& path : paths) {
        if (paused) {
            nanoseconds += timer.nsecsElapsed();
            QThread::msleep(10);
            timer.restart();
        }
        const QFileInfo info(path);
        auto node = std::make_unique<fenrot::bench::FloorNode>();
        node->key = fenrot::bench::floorNewKey();
        node->text = info.fileName();
        node->realName = node->text;
        node->fullPath = folder + "/" + node->text;
        node->icon = icons->ofFile(info);
        ok =
            ok && ::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD,
                              QFile::encodeName(node->fullPath).constData(), RENAME_NOREPLACE) == 0;
        realNames.insert(node->key, node->realName);
        fullPaths.insert(node->key, node->fullPath);
        ok = cell.put(std::move(node), cell.firstFreePlace()) && ok;
    }
    nanoseconds += timer.nsecsElapsed();
    const double save = fenrot::bench::configSaveFloorSeconds(configFile, config);
    ok = ok && save >= 0;
    *cellLines = fenrot::bench::floorCellLines(cell);
    QDir(folder).removeRecursively();
    return ok ? nanoseconds / 1e9 + save : -1;
}

// The floor in turns with the road: back to back, then paused.
Floor floorRound(int count, QPointF centre, const QByteArray& config,
                 fenrot::bench::FloorIcons* icons)
{
    Floor floor;
    QStringList pausedCell;
    floor.seconds = floorDrop(count, centre, config, false, icons, &floor.cell);
    floor.pausedSeconds = floorDrop(count, centre, config, true, icons, &pausedCell);
    floor.ok = floor.seconds >= 0 && floor.pausedSeconds >= 0 && pausedCell == floor.cell;
    return floor;
}

// CPU seconds the process has used so far, all its threads together.
double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

struct Round
{
    double perFile = 0;    // seconds beyond the pause
    double cpuPerFile = 0; // CPU seconds per file, every thread of the process
    double pause = 0;      // seconds of one msleep(10) beside the round
    QByteArray config;     // config.json as the road left it
    QStringList cell;      // the cell as the road left it, once its animations ended
    bool ok = false;
};

Round dropFiles(Widget* window, int count)
{
    Round round;
    const QStringList paths = makeDesktopFiles(count);
    const QString name = QString("bench-%1").arg(count);
    QDir(TestEnv::instance().configDir() + "/" + name).removeRecursively();
    auto tree = std::make_unique<XHexagonTree>(name, window, QPointF(960, 540));
    WidgetState(*window).xHexagonTreeList().prepend(tree.get());
    int added = 0;
    const QMetaObject::Connection counting = QObject::connect(
        window, &Widget::sigAddNodeSuccess, window, [&added] { ++added; }, Qt::QueuedConnection);

    QCursor::setPos(window->mapToGlobal(tree->getRootNode()->getHeartpos().toPoint()));
    for (const QString& path : qAsConst(paths)) {
        WidgetState(*window).dropUrls() << QUrl::fromLocalFile(path);
    }
    PauseGauge gauge;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuSeconds();
    QMetaObject::invokeMethod(window, "xdropEvent");
    // Done when every node is in and the saves have been written. The GUI
    // thread sleeps between events; the tick bounds each sleep. While files
    // are added, each add's counting call wakes it, and a slow tick is only
    // there for a drop that never ends: a quick one all along would wake it
    // five times a file, which the program itself never does, and count those
    // wake-ups in the road's CPU time. The end, the worker clearing its busy
    // flag after it has asked for the prompt to hide, sends no event of its
    // own, so from the last add on it is looked for on the quick tick.
    QTimer tick;
    tick.start(100);
    while ((added < count || XNodeFileManager::isBusy()) && timer.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (added == count) {
            if (tick.interval() != 2) {
                tick.start(2);
            }
            // The last add's save request is still on its way.
            QCoreApplication::processEvents();
        }
    }
    const double total = timer.nsecsElapsed() / 1e9;
    round.cpuPerFile = (processCpuSeconds() - cpuStart) / count;
    round.pause = gauge.pause();
    QObject::disconnect(counting);
    round.perFile = total / count - round.pause;

    QList<XHexagon*> members;
    tree->getAllNodes(members);
    QTest::qWait(400); // the show animation ends
    round.cell = fenrot::bench::cellNodeLines(tree.get());
    QFile config(TestEnv::instance().configDir() + "/config.json");
    round.config = config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    round.ok = added == count && members.size() == count + 1 &&
               round.config.count("/config/" + name.toUtf8() + "/bench-") == 2 * count;
    WidgetState(*window).xHexagonTreeList().removeAll(tree.get());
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
    fenrot::bench::FloorIcons icons;
    const QPointF centre(960, 540);
    std::printf("bench_drop: per file, beyond the pause (msleep(10) measured beside each round);\n"
                "  floor: the in-use test, a node at its free place with its type's icon, a\n"
                "  rename into the cell's folder, and the road's config.json saved once, per file\n"
                "  goal: at most 2x the paused floor (above it: a worker job per file and the\n"
                "  locked attach; the GUI thread's animating mostly runs during the pause)\n");
    std::printf("  %5s %8s %10s %10s %10s %7s %8s %8s %9s %10s\n", "files", "pause", "per file",
                "floor", "paused", "ratio", "growth", "(floor)", "config", "cpu/file");
    double firstCost = 0;
    double firstFloor = 0;
    bool ok = true;
    for (int count : {50, 200, 800}) {
        QVector<double> roads;
        QVector<double> pauses;
        QVector<double> floors;
        QVector<double> pausedFloors;
        QVector<double> cpus;
        int bytes = 0;
        const int rounds = count >= 800 ? 2 : 3;
        for (int i = 0; i < rounds; ++i) {
            const Round round = dropFiles(&window, count);
            const Floor floor = floorRound(count, centre, round.config, &icons);
            if (floor.cell != round.cell) {
                std::printf("  the floor made another cell than the drop of %d files\n", count);
                ok = false;
            }
            ok = ok && round.ok && floor.ok;
            roads << round.perFile;
            pauses << round.pause;
            cpus << round.cpuPerFile;
            floors << floor.seconds / count;
            pausedFloors << floor.pausedSeconds / count;
            bytes = round.config.size();
        }
        const double road = fenrot::bench::median(roads);
        const double floor = fenrot::bench::median(floors);
        const double pausedFloor = fenrot::bench::median(pausedFloors);
        if (count == 50) {
            firstCost = road;
            firstFloor = pausedFloor;
        }
        std::printf("  %5d %6.2fms %8.3fms %8.3fms %8.3fms %6.1fx %7.2fx %7.2fx %7.1fkB %8.3fms\n",
                    count, fenrot::bench::median(pauses) * 1e3, road * 1e3, floor * 1e3,
                    pausedFloor * 1e3, road / pausedFloor, road / firstCost,
                    pausedFloor / firstFloor, bytes / 1024.0, fenrot::bench::median(cpus) * 1e3);
    }
    std::printf(
        "  pause: one msleep(10) beside the road's rounds (median)\n"
        "  floor: per file, back to back; paused: the same, each file's work after a\n"
        "  msleep(10), as the worker works after its pause; ratio: per-file cost over it\n"
        "  growth: per-file cost against 50 files, beside the paused floor's\n"
        "  cpu/file: the CPU time of all the process's threads during the drop, per file\n");
    XNodeFileManager::releaseInstance();
    if (!ok) {
        std::printf("  not every file was added and saved\n");
    }
    return ok ? 0 : 1;
}
