// Dragging a cell by its root on the shown 1920x1080 main window holding
// 2,000 nodes: a cell of 100 and one of 1,000 nodes, each moved in 60 steps.
// One step is a pointer move through the window system layer to its painted
// frame (the cell's nodes moved, the repaint requests gathered, the frame
// painted and the input region set). Its floor is a repaint of exactly the
// area that step painted, from the same cached node images, with nothing
// moved; road and floor alternate step by step. Each window starts with no
// saved cells: a drag's release saves them, and the next window would load
// them beside its own.

#include "support/testenv.h"
#include "support/widgetstate.h"

#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "nodepaintfloor.h"
#include "paintedregion.h"
#include "platform/fontsubstitution.h"
#include "windowcells.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QTextCodec>
#include <QWindow>

#include <algorithm>
#include <cstdio>

using fenrot::test::WidgetState;

using namespace fenrot::bench;

namespace {

const int kAllNodes = 2000;
const int kSteps = 60;

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

struct Result
{
    double roadMs = 0;
    double floorMs = 0;
    double roadBestMs = 1e9;
    double floorBestMs = 1e9;
};

Result dragCell(Widget& window, XHexagonTree* dragged, PaintedRegion& watch)
{
    QWindow* handle = window.windowHandle();
    const QPoint start = dragged->getRootNode()->getHeartpos().toPoint();
    Result result;
    for (int pass = 0; pass < 2; ++pass) {
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        settle();
        for (int step = 1; step <= kSteps; ++step) {
            // Out and back, three places at most from the start.
            const int phase = step <= kSteps / 2 ? step : kSteps - step;
            const QPoint to = start + QPoint(phase * 6, phase * 2);
            watch.region = QRegion();
            QElapsedTimer timer;
            timer.start();
            QTest::mouseMove(handle, to);
            settle();
            const double road = timer.nsecsElapsed() / 1e6;
            const QRegion area = watch.region;

            timer.restart();
            window.update(area);
            settle();
            const double floor = timer.nsecsElapsed() / 1e6;
            // The first pass warms the caches.
            if (pass == 1) {
                result.roadMs += road / kSteps;
                result.floorMs += floor / kSteps;
                result.roadBestMs = std::min(result.roadBestMs, road);
                result.floorBestMs = std::min(result.floorBestMs, floor);
            }
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start);
        settle();
        QTest::qWait(350);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QApplication app(argc, argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    installFontSubstitutions();

    std::vector<QIcon> icons;
    for (int i = 0; i < 12; ++i) {
        icons.emplace_back(makeIconPixmap(i));
    }

    std::printf("bench_drag: a cell dragged by its root in %d steps, %d nodes on a 1920x1080 "
                "window\n",
                kSteps, kAllNodes);
    double perNodeRoad[2] = {0, 0};
    const int sizes[2] = {100, 1000};
    for (int s = 0; s < 2; ++s) {
        const int size = sizes[s];
        QFile::remove(configPath());
        Widget window(false, 0);
        window.setGeometry(0, 0, 1920, 1080);
        // The dragged cell first, at the top left, 25 places wide; the rest in
        // cells of 40 beside and below it.
        std::vector<XHexagon*> nodes = makeCell(&window, QPointF(60, 60), icons, 0, size, 25);
        auto* dragged = new XHexagonTree(&window, nodes.front());
        for (XHexagon* node : nodes) {
            node->setNodeTree(dragged);
        }
        WidgetState(window).xHexagonTreeList().append(dragged);
        for (int c = 1, placed = size; placed < kAllNodes; ++c, placed += kNodesPerCell) {
            const QPointF origin(40 + (c % 10) * 185, 40 + (c / 10) * 210);
            std::vector<XHexagon*> cell =
                makeCell(&window, origin, icons, c, std::min(kNodesPerCell, kAllNodes - placed));
            auto* tree = new XHexagonTree(&window, cell.front());
            for (XHexagon* node : cell) {
                node->setNodeTree(tree);
            }
            WidgetState(window).xHexagonTreeList().append(tree);
        }
        int held = 0;
        for (const XHexagonTree* tree : qAsConst(WidgetState(window).xHexagonTreeList())) {
            QList<XHexagon*> members;
            tree->getAllNodes(members);
            held += members.size();
        }
        if (held != kAllNodes || WidgetState(window).xHexagonTreeList().first() != dragged) {
            std::printf("  the window holds %d nodes, not the %d made here\n", held, kAllNodes);
            return 1;
        }
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::printf("  the window was not exposed\n");
            return 1;
        }
        PaintedRegion watch;
        window.installEventFilter(&watch);
        settle();

        const Result r = dragCell(window, dragged, watch);
        perNodeRoad[s] = r.roadMs / size;
        std::printf("  cell of %4d: %7.2f ms a move to its frame (best %.2f); floor %7.2f ms "
                    "(best %.2f); ratio %.2f (goal <= 1.5)\n",
                    size, r.roadMs, r.roadBestMs, r.floorMs, r.floorBestMs, r.roadMs / r.floorMs);
        window.removeEventFilter(&watch);
        dropCells(&window);
    }
    XNodeFileManager::releaseInstance();
    std::printf("  per dragged node: %.4f ms (100) and %.4f ms (1,000): x%.2f for 10x the nodes\n",
                perNodeRoad[0], perNodeRoad[1], perNodeRoad[1] * 1000 / (perNodeRoad[0] * 100));
    return 0;
}
