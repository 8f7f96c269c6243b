// Dropping 50, 200 and 800 desktop files onto one cell, the whole road: the
// drop handler's in-use tests and jobs, the worker's icons, moves and ring
// walks, and the GUI thread's expanding, animating and save requests. The
// cost per file beyond the designed 10 ms pause after each add stands beside
// the floor of a plain rename(2) of the same files plus one config.json save
// (the engine's writer with a text the size of the cell's entries) in the
// same run, and the growth of the cost with the count beside that of the
// config text.

#include "dropsupport.h"
#include "support/testenv.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace fenrot::test;

namespace {

// A stand-in of one stored node's entry in config.json (the writer of the
// real text is not part of this measurement).
QByteArray configText(int entries)
{
    QByteArray text =
        "{\n  \"rootNode\": { \"name\": \"bench\", \"opacity\": 1 },\n  \"nodes\": [\n";
    for (int i = 0; i < entries; ++i) {
        text += "    { \"name\": \"bench-file-" + QByteArray::number(i) +
                ".txt\", \"path\": \"/config/bench/bench-file-" + QByteArray::number(i) +
                ".txt\", \"key\": \"0123456789abcdef0123456789abcdef\", \"x\": 1234.5, "
                "\"y\": 678.9 },\n";
    }
    return text + "  ]\n}\n";
}

double saveSeconds(const QByteArray& text)
{
    double best = 1e9;
    for (int round = 0; round < 15; ++round) {
        XFileThreadItem item(nullptr, OType_None);
        item.oType = OType_SaveConfigJson;
        item.setConfigJson(text);
        QElapsedTimer timer;
        timer.start();
        item.run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

double pauseSeconds()
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        QThread::msleep(10);
    }
    return timer.nsecsElapsed() / 1e9 / 20;
}

// rename(2) of the files into folder and back: the floor of moving them.
double renameSeconds(const QStringList& paths, const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : paths) {
        const QByteArray to = QFile::encodeName(folder + "/" + QFileInfo(path).fileName());
        if (::rename(QFile::encodeName(path).constData(), to.constData()) != 0) {
            return -1;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    for (const QString& path : paths) {
        const QByteArray from = QFile::encodeName(folder + "/" + QFileInfo(path).fileName());
        ::rename(from.constData(), QFile::encodeName(path).constData());
    }
    return seconds;
}

struct Round
{
    double perFile = 0; // seconds beyond the pause
    double renameFloor = 0;
    double saveFloor = 0;
    int configBytes = 0;
    bool ok = false;
};

Round dropFiles(DropWidget* window, int count, double pause)
{
    Round round;
    const QString desktop = TestEnv::instance().desktopDir();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QString("%1/bench-%2-%3.txt").arg(desktop).arg(count).arg(i);
        writeFile(paths.last(), "bench");
    }
    round.renameFloor =
        renameSeconds(paths, TestEnv::instance().makeScratchDir("bench-rename")) / count;
    const QByteArray text = configText(count / 2); // the average size during the drop
    round.configBytes = text.size();
    round.saveFloor = saveSeconds(text);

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
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(window, "xdropEvent");
    // Done when every node is in and the save requests have been handled.
    // The GUI thread sleeps between events; the tick bounds each sleep.
    QTimer tick;
    tick.start(2);
    while ((added < count || XNodeFileManager::isBusy()) && timer.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    const double total = timer.nsecsElapsed() / 1e9;
    QObject::disconnect(counting);
    round.perFile = total / count - pause;

    QList<XHexagon*> members;
    tree->getAllNodes(members);
    round.ok = added == count && members.size() == count + 1;
    window->m_xHexagonTreeList.removeAll(tree.get());
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    TestEnv::prepare();
    QApplication app(argc, argv);
    TestEnv::instance().applyDataRoot();
    DropWidget window;
    window.setGeometry(0, 0, 1920, 1080);

    const double pause = pauseSeconds();
    // The first drop loads the icon theme and the MIME database; not counted.
    dropFiles(&window, 10, pause);
    std::printf("bench_drop: per file, beyond the %.2f ms pause (measured msleep(10))\n",
                pause * 1e3);
    std::printf("  %5s %10s %10s %10s %8s   %10s %7s\n", "files", "per file", "rename(2)", "save",
                "ratio", "config", "growth");
    double firstCost = 0;
    int firstBytes = 0;
    bool ok = true;
    for (int count : {50, 200, 800}) {
        const Round round = dropFiles(&window, count, pause);
        ok = ok && round.ok;
        if (count == 50) {
            firstCost = round.perFile;
            firstBytes = round.configBytes;
        }
        const double floor = round.renameFloor + round.saveFloor;
        std::printf("  %5d %8.3fms %8.3fms %8.3fms %7.1fx   %8.1fkB %6.1fx (config text %.1fx)\n",
                    count, round.perFile * 1e3, round.renameFloor * 1e3, round.saveFloor * 1e3,
                    round.perFile / floor, round.configBytes / 1024.0, round.perFile / firstCost,
                    double(round.configBytes) / firstBytes);
    }
    std::printf("  ratio: per-file cost over one rename(2) plus one save (goal: at most 3x)\n"
                "  growth: per-file cost against 50 files, beside the config text's growth\n"
                "  save: the engine's config.json writer; the window's save request does not\n"
                "  build and queue the text yet, so the drop itself includes no save\n");
    XNodeFileManager::releaseInstance();
    if (!ok) {
        std::printf("  not every file was added\n");
    }
    return 0;
}
