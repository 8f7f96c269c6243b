// Dragging a cell by its root on the shown 1920x1080 main window holding
// 2,000 and 5,000 nodes: a cell of 100 and one of 1,000 nodes, each moved in
// 60 steps. One step is a pointer move through the window system layer to its
// painted frame (the cell's nodes moved, the repaint requests gathered, the
// frame painted and the input region set). Its floor is a window of the same
// size that paints only pictures made once, moved along (picturewindow.h):
// one of all the cells that stay, the dragged cell's above it where it went,
// and above that the hovered root, which the main window paints above every
// cell; it is asked to repaint exactly the area that step painted, and its
// input shape is set to the region of the cells that stay, united with the
// dragged cell's moved along. Road and floor alternate step by step; at the
// last step, back at the start, the two windows' pixels are compared, and the
// floor's shape with the region of the window's cells. Goal: a step under 8 ms, growing with
// the dragged nodes, not with all those shown. Each window starts with no
// saved cells: a drag's release saves them, and the next window would load
// them beside its own.

#include "support/testenv.h"
#include "support/widgetstate.h"

#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "nodepaintfloor.h"
#include "paintedregion.h"
#include "picturewindow.h"
#include "platform/fontsubstitution.h"
#include "window/xinputregion.h"
#include "windowcells.h"

#include <KX11Extras>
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

const int kSteps = 60;

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// The floor's input shape: that of the cells that stay, and the dragged
// cell's, moved along.
struct FloorShape
{
    QRegion rest;
    QRegion cell;
    bool composited = false;
};

// The window's input region as it computes it from its cells.
QRegion cellsRegion(const QList<XHexagonTree*>& cells)
{
    XInputRegion region;
    return region.compute(cells, nullptr);
}

struct Result
{
    double roadMs = 0;
    double floorMs = 0;
    double roadBestMs = 1e9;
    double floorBestMs = 1e9;
    FrameDifference difference;
    bool sameShape = false;
};

// floorWindow's first picture is that of the cells that stay; the rest go
// with the dragged cell.
Result dragCell(Widget& window, XHexagonTree* dragged, PaintedRegion& watch,
                PictureWindow& floorWindow)
{
    QWindow* handle = window.windowHandle();
    QList<XHexagonTree*> rest = WidgetState(window).xHexagonTreeList();
    rest.removeOne(dragged);
    FloorShape shape;
    shape.rest = cellsRegion(rest);
    shape.composited = KX11Extras::compositingActive();
    const QPointF startPos = dragged->getRootNode()->getHeartpos();
    const QPoint start = startPos.toPoint();
    Result result;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // Pressed, the root is hovered, and the window paints it above
            // every cell: the dragged cell's pictures are made again as the
            // window paints it now, from where the first pass left it.
            QList<XHexagon*> hovered;
            for (XHexagon* node : WidgetState(window).hoverNodeMap()) {
                if (node->getNodeTree() == dragged) {
                    hovered.append(node);
                }
            }
            std::vector<CellPicture> layers = windowPictures({dragged}, hovered);
            layers.insert(layers.begin(), floorWindow.pictures.front());
            floorWindow.pictures = std::move(layers);
            floorWindow.moved.assign(floorWindow.pictures.size(), QPoint());
        }
        shape.cell = cellsRegion({dragged});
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
            drainWindowSystem();

            // All but the still cells' picture go with the dragged cell.
            const QPoint shift = (dragged->getRootNode()->getHeartpos() - startPos).toPoint();
            std::fill(floorWindow.moved.begin() + 1, floorWindow.moved.end(), shift);
            timer.restart();
            floorWindow.update(area);
            settle();
            const QRegion floorShape = shape.rest.united(shape.cell.translated(shift));
            setWindowShape(&floorWindow, floorShape, shape.composited);
            const double floor = timer.nsecsElapsed() / 1e6;
            drainWindowSystem();
            // Back where it started, the cell's nodes stand on the places
            // they were drawn at for the picture.
            if (pass == 1 && step == kSteps) {
                result.difference =
                    frameDifference(windowPixels(&window), windowPixels(&floorWindow), 0);
                result.sameShape =
                    floorShape == cellsRegion(WidgetState(window).xHexagonTreeList());
            }
            // The first pass warms the caches.
            if (pass == 1) {
                result.roadMs += road / kSteps;
                result.floorMs += floor / kSteps;
                result.roadBestMs = std::min(result.roadBestMs, road);
                result.floorBestMs = std::min(result.floorBestMs, floor);
            }
        }
        // Released where it was pressed within the click time, the press
        // would be a click, which collapses the cell.
        QTest::qWait(350);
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

    std::printf("bench_drag: a cell dragged by its root in %d steps on a 1920x1080 window\n",
                kSteps);
    const int sizes[2] = {100, 1000};
    const int totals[2] = {2000, 5000};
    double perNodeRoad[2][2] = {{0, 0}, {0, 0}};
    bool same = true;
    for (int t = 0; t < 2; ++t) {
        const int allNodes = totals[t];
        for (int s = 0; s < 2; ++s) {
            const int size = sizes[s];
            QFile::remove(configPath());
            Widget window(false, 0);
            window.setGeometry(0, 0, 1920, 1080);
            // The dragged cell first, at the top left, 25 places wide; the rest
            // in cells of 40 beside and below it.
            std::vector<XHexagon*> nodes = makeCell(&window, QPointF(60, 60), icons, 0, size, 25);
            auto* dragged = new XHexagonTree(&window, nodes.front());
            for (XHexagon* node : nodes) {
                node->setNodeTree(dragged);
            }
            WidgetState(window).xHexagonTreeList().append(dragged);
            for (int c = 1, placed = size; placed < allNodes; ++c, placed += kNodesPerCell) {
                std::vector<XHexagon*> cell =
                    makeCell(&window, cellOrigin(c, allNodes / kNodesPerCell), icons, c,
                             std::min(kNodesPerCell, allNodes - placed));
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
            if (held != allNodes || WidgetState(window).xHexagonTreeList().first() != dragged) {
                std::printf("  the window holds %d nodes, not the %d made here\n", held, allNodes);
                return 1;
            }
            const std::vector<CellPicture> pictures =
                windowPictures(WidgetState(window).xHexagonTreeList());
            PictureWindow floorWindow(
                {composed(pictures, 0, pictures.size() - 1), pictures.back()});
            const bool beside = placeBeside(&floorWindow, &window);
            window.show();
            floorWindow.show();
            if (!QTest::qWaitForWindowExposed(&window) ||
                !QTest::qWaitForWindowExposed(&floorWindow)) {
                std::printf("  the windows were not exposed\n");
                return 1;
            }
            PaintedRegion watch;
            window.installEventFilter(&watch);
            settle();

            const Result r = dragCell(window, dragged, watch, floorWindow);
            perNodeRoad[t][s] = r.roadMs / size;
            same = same && r.difference.largest <= 2 && r.sameShape;
            std::printf("  cell of %4d among %d: %6.2f ms a move to its frame (best %.2f; goal "
                        "< 8 ms); floor %6.2f ms (best %.2f); ratio %.2f (goal <= 1.5; %d "
                        "pixels differ, by at most %d; input shapes %s; floor %s the window)\n",
                        size, allNodes, r.roadMs, r.roadBestMs, r.floorMs, r.floorBestMs,
                        r.roadMs / r.floorMs, r.difference.pixels, r.difference.largest,
                        r.sameShape ? "equal" : "DIFFER", beside ? "beside" : "over");
            window.removeEventFilter(&watch);
            dropCells(&window);
            // The release's save runs on the file worker; the next window
            // must not find its config.json.
            QElapsedTimer saving;
            saving.start();
            while (XNodeFileManager::isBusy() && saving.elapsed() < 10000) {
                QTest::qWait(10);
            }
        }
    }
    XNodeFileManager::releaseInstance();
    for (int t = 0; t < 2; ++t) {
        std::printf("  among %d, per dragged node: %.4f ms (100) and %.4f ms (1,000): x%.2f for "
                    "10x the nodes\n",
                    totals[t], perNodeRoad[t][0], perNodeRoad[t][1],
                    perNodeRoad[t][1] * 1000 / (perNodeRoad[t][0] * 100));
    }
    std::printf("  a step of 100 among 5,000 against among 2,000: x%.2f for 2.5x the nodes "
                "shown\n",
                perNodeRoad[1][0] / perNodeRoad[0][0]);
    return same ? 0 : 1;
}
