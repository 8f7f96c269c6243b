// A full repaint of the 1920x1080 main window holding 2,000 nodes (50 cells
// of 40) and 5,000 nodes (125 cells of 40), against the least drawing that
// yields the same pixels: one blit of a picture of the whole frame, made
// once from the cells' pictures (picturewindow.h). The two frames are
// compared pixel by pixel: a channel may differ by 2 at most, the rounding
// of a cell's layers composed on their own before they meet the other
// cells. Goals: under 8 ms, and at most 1.5x the floor (above it the walk of
// each cell and the test that nothing of a node changed). Also: a repaint of
// one node's rectangle, as every animation frame of a hover asks for,
// beside that picture blitted into that rectangle (goal under 8 ms: the
// road asks each cell whether it changed, which the floor cannot see), and
// the input region of all cells, computed cold and again after one node
// moved. Last, on the shown window: moving a cell by one place, from the
// move to its repaint and its input region set, beside the floor of a
// window that paints three pictures, the cells behind the moved one, the
// moved one where it went and the cells in front, asked to repaint the same
// area, and given the region of the cells that stay united with the moved
// one's where it went as its input shape; the two windows' pixels are
// compared, and the floor's shape with the region of the window's cells.

#include "support/testenv.h"
#include "support/widgetstate.h"

#include "besttime.h"
#include "cells/xhexagontree.h"
#include "nodepaintfloor.h"
#include "paintedregion.h"
#include "picturewindow.h"
#include "platform/fontsubstitution.h"
#include "window/xinputregion.h"

#include <KX11Extras>
#include <QElapsedTimer>
#include <QTextCodec>

#include <cstdio>

using fenrot::test::WidgetState;

using namespace fenrot::bench;

namespace {

// The figures of one window of cells of 40; false when its frames differ
// from the floor's by more than rounding.
bool run(int cells)
{
    Widget window(false, 0);
    window.setGeometry(0, 0, 1920, 1080);

    std::vector<QIcon> icons;
    for (int i = 0; i < 12; ++i) {
        icons.emplace_back(makeIconPixmap(i));
    }
    for (int c = 0; c < cells; ++c) {
        const QPointF origin = cellOrigin(c, cells);
        std::vector<XHexagon*> nodes = makeCell(&window, origin, icons, c);
        auto* tree = new XHexagonTree(&window, nodes.front());
        for (XHexagon* node : nodes) {
            node->setNodeTree(tree);
        }
        WidgetState(window).xHexagonTreeList().append(tree);
    }
    QCoreApplication::processEvents();

    // The cells' pictures, in the order the window paints its cells, and
    // the floor's picture of the whole frame.
    const std::vector<CellPicture> pictures =
        windowPictures(WidgetState(window).xHexagonTreeList());
    const std::vector<CellPicture> frame = {composed(pictures, 0, pictures.size())};

    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    auto paintWindow = [&] {
        image.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        window.render(&image);
        return timer.nsecsElapsed() / 1e6;
    };
    auto paintFloor = [&frame](QPainter* painter) { paintPictures(painter, frame); };
    const XHexagon* hovered =
        WidgetState(window).xHexagonTreeList().at(25)->getRootNode()->rightNode();
    const QRect nodeRect = hovered->getBoxRect().toAlignedRect().adjusted(-20, -20, 20, 20);
    auto paintOneNode = [&] {
        QElapsedTimer timer;
        timer.start();
        window.render(&image, nodeRect.topLeft(), QRegion(nodeRect));
        return timer.nsecsElapsed() / 1e6;
    };

    auto paintOneNodeFloor = [&](QPainter* painter) {
        painter->setClipRect(nodeRect);
        paintPictures(painter, frame);
    };

    // Warm up the glyph and pixmap caches, then alternate.
    paintWindow();
    const QImage windowFrame = image.copy();
    bestFrameMs(image, paintFloor);
    const FrameDifference difference = frameDifference(windowFrame, image, 0);
    double windowMs = 1e9;
    double floorMs = 1e9;
    double oneNodeMs = 1e9;
    double oneNodeFloorMs = 1e9;
    for (int round = 0; round < 3; ++round) {
        for (int frame = 0; frame < kFrames; ++frame) {
            windowMs = std::min(windowMs, paintWindow());
            oneNodeMs = std::min(oneNodeMs, paintOneNode());
        }
        floorMs = std::min(floorMs, bestFrameMs(image, paintFloor));
        oneNodeFloorMs = std::min(oneNodeFloorMs, bestFrameMs(image, paintOneNodeFloor));
    }

    // One frame of a cell's show animation: its members' icons shrink from
    // 44 to 32 pixels while its area is repainted.
    XHexagonTree* shown = WidgetState(window).xHexagonTreeList().at(30);
    QList<XHexagon*> members;
    shown->getAllNodes(members);
    QRect cellRect;
    for (const XHexagon* node : qAsConst(members)) {
        cellRect |= node->getBoxRect().toAlignedRect();
    }
    double animationMs = 0;
    int animationFrames = 0;
    for (int size = 44; size >= 32; --size, ++animationFrames) {
        QElapsedTimer timer;
        timer.start();
        for (XHexagon* node : qAsConst(members)) {
            if (!node->isRootNode()) {
                node->setImgRect(QRectF(0, 13 + (size - 32) / 4.0, size, size));
            }
        }
        window.render(&image, cellRect.topLeft(), QRegion(cellRect));
        animationMs += timer.nsecsElapsed() / 1e6;
    }

    XHexagon* mover = WidgetState(window).xHexagonTreeList().at(10)->getRootNode()->rightNode();
    const QPointF home = mover->getHeartpos();
    double coldMs = 1e9;
    double oneMovedMs = 1e9;
    QRegion region;
    for (int round = 0; round < 5; ++round) {
        XInputRegion cold;
        coldMs = std::min(coldMs, bestMs(1, [&] {
                              region =
                                  cold.compute(WidgetState(window).xHexagonTreeList(), nullptr);
                          }));
        oneMovedMs = std::min(oneMovedMs, bestMs(5, [&] {
                                  mover->setHeartpos(home + QPointF(round + 1, 0));
                                  region =
                                      cold.compute(WidgetState(window).xHexagonTreeList(), nullptr);
                              }));
    }
    mover->setHeartpos(home);

    // Each node of a moved cell asks for its old and new place. The floor's
    // window shows the same cells' pictures; both stay hidden but while their
    // own figures are taken.
    const int movedIndex = 12;
    XHexagonTree* moved = WidgetState(window).xHexagonTreeList().at(movedIndex);
    QList<XHexagon*> movedNodes;
    moved->getAllNodes(movedNodes);
    const QPointF start = moved->getRootNode()->getHeartpos();
    const size_t movedPicture = pictures.size() - 1 - movedIndex;
    // The floor's input shape: that of the cells that stay, and the moved
    // one's where it went.
    QList<XHexagonTree*> staying = WidgetState(window).xHexagonTreeList();
    staying.removeOne(moved);
    const QRegion restShape = XInputRegion().compute(staying, nullptr);
    const QRegion movedShape = XInputRegion().compute({moved}, nullptr);
    const bool composited = KX11Extras::compositingActive();
    QRegion floorShape;
    bool sameShape = false;
    PictureWindow floorWindow({composed(pictures, 0, movedPicture), pictures[movedPicture],
                               composed(pictures, movedPicture + 1, pictures.size())});
    const bool beside = placeBeside(&floorWindow, &window);
    auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    };
    window.show();
    floorWindow.show();
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitForWindowExposed(&floorWindow)) {
        std::printf("  the windows were not exposed\n");
    }
    PaintedRegion watch;
    window.installEventFilter(&watch);
    settle();
    double moveMs = 1e9;
    double moveFloorMs = 1e9;
    FrameDifference moveDifference;
    for (int round = 0; round < 20; ++round) {
        watch.region = QRegion();
        QElapsedTimer timer;
        timer.start();
        moved->getRootNode()->setMarkFlag(XHexagon::MarkFlag_Move, true);
        moved->getRootNode()->moveToPos(start + QPointF(round % 2 ? 0 : 64, 0), true, true);
        settle();
        moveMs = std::min(moveMs, timer.nsecsElapsed() / 1e6);
        const QRegion area = watch.region;
        drainWindowSystem();

        floorWindow.moved[1] = (moved->getRootNode()->getHeartpos() - start).toPoint();
        timer.restart();
        floorWindow.update(area);
        settle();
        floorShape = restShape.united(movedShape.translated(floorWindow.moved[1]));
        setWindowShape(&floorWindow, floorShape, composited);
        moveFloorMs = std::min(moveFloorMs, timer.nsecsElapsed() / 1e6);
        drainWindowSystem();
        if (round == 0) {
            moveDifference = frameDifference(windowPixels(&window), windowPixels(&floorWindow), 0);
            sameShape = floorShape ==
                        XInputRegion().compute(WidgetState(window).xHexagonTreeList(), nullptr);
        }
    }
    window.removeEventFilter(&watch);

    std::printf("bench_windowpaint: %d nodes in %d cells, 1920x1080 window, best of %d frames\n",
                cells * kNodesPerCell, cells, 3 * kFrames);
    std::printf("  full repaint:      %8.2f ms  (goal < 8 ms)\n", windowMs);
    std::printf("  floor, one picture: %7.2f ms  (of %zu cells; %d pixels differ, by at most %d)\n",
                floorMs, pictures.size(), difference.pixels, difference.largest);
    std::printf("  ratio:             %8.3f  (goal <= 1.5)\n", windowMs / floorMs);
    std::printf("  hover frame, one node's rect: %5.2f ms  (goal < 8 ms; %dx%d); floor %.2f ms, "
                "ratio %.2f (no goal: each cell is asked whether it changed)\n",
                oneNodeMs, nodeRect.width(), nodeRect.height(), oneNodeFloorMs,
                oneNodeMs / oneNodeFloorMs);
    std::printf("  show animation:    %8.2f ms a frame (%d nodes, %dx%d)\n",
                animationMs / animationFrames, int(members.size()), cellRect.width(),
                cellRect.height());
    std::printf("  input region:      %8.2f ms cold, %.2f ms after one node moved (%d rects)\n",
                coldMs, oneMovedMs, region.rectCount());
    std::printf("  cell moved, shown: %8.2f ms to its repaint (goal < 8 ms; %d nodes); floor "
                "%.2f ms, ratio %.2f (goal <= 1.5; %d pixels differ, by at most %d; input "
                "shapes %s; floor %s the window)\n",
                moveMs, int(movedNodes.size()), moveFloorMs, moveMs / moveFloorMs,
                moveDifference.pixels, moveDifference.largest, sameShape ? "equal" : "DIFFER",
                beside ? "beside" : "over");

    qDeleteAll(WidgetState(window).xHexagonTreeList());
    WidgetState(window).xHexagonTreeList().clear();
    return difference.largest <= 2 && moveDifference.largest <= 2 && sameShape;
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QApplication app(argc, argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    installFontSubstitutions();

    const bool small = run(kCells);
    const bool large = run(kManyCells);
    return small && large ? 0 : 1;
}
