// Painting 2,000 nodes (50 cells of 40) and 5,000 (125 cells of 40) into a
// desktop-sized image node by node, as a frame does in which every cell
// changed (the window paints a cell from its picture while it stays the
// same: bench_windowpaint), against the least drawing that yields the same
// pixels: one blit per cell of that cell's picture, made once
// (nodepaintfloor.h). The two frames are compared pixel by pixel: a channel
// may differ by 2 at most, the rounding of a cell's layers composed on their
// own before they meet the other cells. Goal: under 16.7 ms at 2,000 nodes,
// a frame at 60 Hz. The ratio has none: a node blends four images one after
// the other (body, shading, icon, name), each over its part of the node and
// the body and shading over all of it, where the floor blends each pixel of
// a cell once, from a picture that a changed cell has not got yet.

#include "support/testenv.h"

#include "cells/nodeimages.h"
#include "nodepaintfloor.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTextCodec>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace fenrot::bench;

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QApplication app(argc, argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QImage root(66, 76, QImage::Format_ARGB32_Premultiplied);
    root.fill(QColor(10, 40, 90, 200));
    g_rootNodeImage = root;

    std::vector<QIcon> icons;
    for (int i = 0; i < 12; ++i) {
        icons.emplace_back(makeIconPixmap(i));
    }
    bool same = true;
    for (const int cells : {kCells, kManyCells}) {
        std::vector<XHexagon*> roots;
        std::vector<XHexagon*> all;
        for (int c = 0; c < cells; ++c) {
            const QPointF origin = cellOrigin(c, cells);
            std::vector<XHexagon*> cell = makeCell(nullptr, origin, icons, c);
            roots.push_back(cell.front());
            all.insert(all.end(), cell.begin(), cell.end());
        }

        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        auto paintNodes = [&roots](QPainter* painter) {
            for (XHexagon* r : roots) {
                r->setMarkFlag(XHexagon::MarkFlag_Paint, true);
                r->draw(painter);
            }
        };
        std::vector<CellPicture> pictures;
        for (XHexagon* r : roots) {
            pictures.push_back(cellPicture([r](QPainter* painter) {
                r->setMarkFlag(XHexagon::MarkFlag_Paint, true);
                r->draw(painter);
            }));
        }
        auto paintFloor = [&pictures](QPainter* painter) { paintPictures(painter, pictures); };

        // Warm both up (glyph and pixmap caches), then alternate the runs.
        bestFrameMs(image, paintNodes);
        const QImage nodesFrame = image.copy();
        bestFrameMs(image, paintFloor);
        const FrameDifference difference = frameDifference(nodesFrame, image, 0);
        double nodesMs = 1e9;
        double floorMs = 1e9;
        for (int round = 0; round < 3; ++round) {
            nodesMs = std::min(nodesMs, bestFrameMs(image, paintNodes));
            floorMs = std::min(floorMs, bestFrameMs(image, paintFloor));
        }

        std::printf("bench_nodepaint: %zu nodes in %d cells, 1920x1080 ARGB, best of %d frames\n",
                    all.size(), cells, 3 * kFrames);
        std::printf("  nodes draw:      %8.2f ms/frame  (goal < 16.7 ms at 2,000 nodes)\n",
                    nodesMs);
        std::printf("  floor, a blit a cell: %8.2f ms/frame  (%zu pictures; %d pixels differ, "
                    "by at most %d)\n",
                    floorMs, pictures.size(), difference.pixels, difference.largest);
        std::printf("  ratio:           %8.3f  (no goal: four layers a node against a picture a "
                    "cell)\n",
                    nodesMs / floorMs);

        for (XHexagon* r : roots) {
            delete r;
        }
        same = same && difference.largest <= 2;
    }
    return same ? 0 : 1;
}
