// Dissolving a cell of 50, 200 and 800 stored desktop files, the whole road:
// the confirmation, the backup, one delete job per member on the worker
// (the move back to the desktop, the unlink under the lock), and on the GUI
// thread the node deletion and the saves the deletions ask for. The cost per
// member stands beside the floor of the same result: a rename(2) of each
// member's file to the desktop plus one save of the config.json the road
// wrote (the same bytes, written with plain system calls), per member.
// Road and floor run in turns in the same process; medians of the rounds.
// No pause is designed into this road (the pause after a renamed move never
// happens: the desktop holds none of the names).

#include "besttime.h"
#include "configfloor.h"
#include "support/testenv.h"

#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xmsgbox.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace fenrot::test;

namespace {

class BenchWidget : public Widget
{
public:
    BenchWidget() : Widget(false, 0) {}
};

struct Cell
{
    XHexagonTree* tree = nullptr;
    QStringList files; // in the cell folder
};

QString desktop()
{
    return TestEnv::instance().desktopDir();
}

// A cell of count members, each with its file in the cell folder, at the back
// of the window's list.
Cell makeCell(Widget* window, int count, int round)
{
    Cell cell;
    const QString name = QString("dissolve-%1-%2").arg(count).arg(round);
    cell.tree = new XHexagonTree(name, window, QPointF(960, 540));
    const QString folder = TestEnv::instance().configDir() + "/" + name;
    XHexagon* root = cell.tree->getRootNode();
    cell.tree->deferLayout(true);
    for (int i = 0; i < count; ++i) {
        const QString file = QString("member-%1-%2.txt").arg(count).arg(i);
        cell.files << folder + "/" + file;
        writeFile(cell.files.last(), "dissolve");
        XHexagon* node = XHexagon::createHexagon(window, nullptr, QPointF(0, 0), 37);
        node->setText(file);
        node->setFullPath(cell.files.last());
        setNodeRealName(node->getNodeKey(), file);
        window->attachNode(root, node);
    }
    {
        QWriteLocker locker(&window->m_rwLock);
        cell.tree->deferLayout(false);
        window->m_xHexagonTreeList.append(cell.tree);
    }
    return cell;
}

void dropCell(Widget* window, Cell& cell)
{
    {
        QWriteLocker locker(&window->m_rwLock);
        window->m_xHexagonTreeList.removeAll(cell.tree);
    }
    delete cell.tree;
    for (const QString& file : qAsConst(cell.files)) {
        QFile::remove(desktop() + "/" + QFileInfo(file).fileName());
        QFile::remove(file);
    }
}

// The road: seconds per member; false in *ok when a member stayed. *config:
// config.json as the road left it.
double dissolve(Widget* window, int count, int round, bool* ok, QByteArray* config)
{
    Cell cell = makeCell(window, count, round);
    // What the previous round and the making of this cell left queued
    // (repaints, the input region, deferred deletions) runs before the clock
    // starts, so the road pays only for its own work.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    int deleted = 0;
    const QMetaObject::Connection counting = QObject::connect(
        window, &Widget::sigDeleteNode, window, [&deleted] { ++deleted; }, Qt::QueuedConnection);
    // Answers the confirmation as soon as it shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* box = qobject_cast<XMsgBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("确定")) {
                button->click();
            }
        }
    });
    answer.start(0);

    QElapsedTimer timer;
    timer.start();
    window->removeNode(cell.tree->getRootNode());
    answer.stop();
    QTimer tick;
    tick.start(2);
    while ((deleted < count || XNodeFileManager::isBusy()) && timer.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    QObject::disconnect(counting);
    QFile file(TestEnv::instance().configDir() + "/config.json");
    *config = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();

    *ok = *ok && deleted == count && cell.tree->getRootNode()->getBorderNodeCount() == 0 &&
          config->contains("dissolve-") && !config->contains("/member-");
    for (const QString& file : qAsConst(cell.files)) {
        *ok = *ok && QFileInfo::exists(desktop() + "/" + QFileInfo(file).fileName());
    }
    dropCell(window, cell);
    return seconds / count;
}

// The floor: the members' files renamed to the desktop, and the road's
// config.json written once; seconds per member.
double floorPerMember(Widget* window, int count, int round, const QByteArray& config, bool* ok)
{
    Cell cell = makeCell(window, count, round + 100);
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : qAsConst(cell.files)) {
        const QByteArray to = QFile::encodeName(desktop() + "/" + QFileInfo(file).fileName());
        *ok = *ok && ::rename(QFile::encodeName(file).constData(), to.constData()) == 0;
    }
    double seconds = timer.nsecsElapsed() / 1e9;
    const QString scratch = TestEnv::instance().makeScratchDir("dissolve-floor");
    const double save = fenrot::bench::configSaveFloorSeconds(scratch + "/config.json", config);
    *ok = *ok && save >= 0;
    seconds += save;
    QDir(scratch).removeRecursively();
    dropCell(window, cell);
    return seconds / count;
}

} // namespace

int main(int argc, char** argv)
{
    TestEnv::prepare();
    QApplication app(argc, argv);
    TestEnv::instance().applyDataRoot();
    BenchWidget window;
    window.setGeometry(0, 0, 1920, 1080);
    // Stays in the list: a window left without cells would end the process.
    window.createTree("anchor", QPoint(200, 200), true);

    bool ok = true;
    QByteArray config;
    // The first dissolve loads the icon theme and warms the caches; not counted.
    dissolve(&window, 10, 0, &ok, &config);
    std::printf(
        "bench_dissolve: per member of a dissolved cell (no pause is designed here);\n"
        "  floor: rename(2) to the desktop + the road's config.json saved once, per member\n");
    std::printf("  %7s %10s %10s %8s %8s %8s\n", "members", "per member", "floor", "ratio",
                "growth", "(floor)");
    double firstCost = 0;
    double firstFloor = 0;
    for (int count : {50, 200, 800}) {
        QVector<double> roads;
        QVector<double> floors;
        const int rounds = count >= 800 ? 2 : 3;
        for (int round = 0; round < rounds; ++round) {
            roads << dissolve(&window, count, round, &ok, &config);
            floors << floorPerMember(&window, count, round, config, &ok);
        }
        const double road = fenrot::bench::median(roads);
        const double floor = fenrot::bench::median(floors);
        if (count == 50) {
            firstCost = road;
            firstFloor = floor;
        }
        std::printf("  %7d %8.3fms %8.3fms %7.1fx %7.2fx %7.2fx\n", count, road * 1e3, floor * 1e3,
                    road / floor, road / firstCost, floor / firstFloor);
    }
    std::printf("  ratio: road over floor (goal: at most 3x); growth: per-member cost\n"
                "  against 50 members, beside the floor's own growth\n");
    if (!ok) {
        std::printf("  not every member was released to the desktop and saved\n");
    }
    XNodeFileManager::releaseInstance();
    return ok ? 0 : 1;
}
