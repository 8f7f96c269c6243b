// Laying out a cell (updateLayout(true)) and collecting its members
// (getAllNodes) on cells of 100, 1,000 and 4,000 nodes. The cost per node
// must stay flat. Floors, measured in the same run: moving the same nodes to
// the same places from a prepared list, and reading each node's mark bits and
// first link from a prepared list in the walk's order.

#include "support/testenv.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const QPoint kOffsets[7] = {{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};

int hexDistance(QPoint p)
{
    return (std::abs(p.x()) + std::abs(p.y()) + std::abs(p.x() + p.y())) / 2;
}

QPointF placeOf(QPointF origin, QPoint a)
{
    return origin + QPointF(2 * XHexagon::GridHalfPitch * a.x() + XHexagon::GridHalfPitch * a.y(),
                            XHexagon::GridRowStep * a.y());
}

// A compact cell: its root and then ring after ring around it, every pair
// of grid neighbours linked both ways.
struct Cell
{
    std::unique_ptr<XHexagonTree> tree;
    std::vector<XHexagon*> nodes;
    std::vector<QPointF> places;
};

Cell makeCell(Widget* owner, int count)
{
    std::vector<QPoint> axial;
    for (int ring = 0; int(axial.size()) < count; ++ring) {
        for (int q = -ring; q <= ring; ++q) {
            for (int r = -ring; r <= ring; ++r) {
                if (hexDistance(QPoint(q, r)) == ring && int(axial.size()) < count) {
                    axial.push_back(QPoint(q, r));
                }
            }
        }
    }
    const QPointF origin(3000, 3000);
    Cell cell;
    cell.tree = std::make_unique<XHexagonTree>(QString(), owner, origin, 37, false);
    QHash<quint64, XHexagon*> at;
    auto key = [](QPoint p) { return (quint64(quint32(p.x())) << 32) | quint32(p.y()); };
    for (const QPoint& a : axial) {
        XHexagon* node =
            a.isNull() ? cell.tree->getRootNode()
                       : XHexagon::createHexagon(owner, cell.tree.get(), placeOf(origin, a), 37);
        for (int side = 1; side <= 6; ++side) {
            if (XHexagon* other = at.value(key(a + kOffsets[side]))) {
                node->setBorderNode(side, other);
                other->setBorderNode(XHexagon::oppositeSide(side), node);
            }
        }
        at.insert(key(a), node);
        cell.nodes.push_back(node);
        cell.places.push_back(placeOf(origin, a));
    }
    return cell;
}

// Best time per node, in nanoseconds, over several rounds of `reps` runs.
template <typename Work> double bestNsPerNode(int nodes, int reps, Work work)
{
    double best = 1e18;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < reps; ++i) {
            work();
        }
        best = std::min(best, double(timer.nsecsElapsed()) / reps / nodes);
        // Drain the repaint requests the moves posted; not part of the figure.
        QCoreApplication::processEvents();
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QApplication app(argc, argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    Widget window(false, 0);

    std::printf(
        "bench_celllayout: ns per node (floors: the same moves / node reads from a list)\n");
    std::printf("  %6s  %12s %10s %7s   %12s %10s %7s\n", "nodes", "updateLayout", "floor", "ratio",
                "getAllNodes", "floor", "ratio");
    double layoutAt100 = 0;
    double walkAt100 = 0;
    for (int count : {100, 1000, 4000}) {
        Cell cell = makeCell(&window, count);
        XHexagonTree* tree = cell.tree.get();
        const int reps = std::max(4, 40000 / count);

        const double layout = bestNsPerNode(count, reps, [tree] { tree->updateLayout(true); });
        const double layoutFloor = bestNsPerNode(count, reps, [&cell] {
            for (size_t i = 0; i < cell.nodes.size(); ++i) {
                cell.nodes[i]->moveToPos(cell.places[i], false, true);
            }
        });

        QList<XHexagon*> list;
        list.reserve(count);
        const double walk = bestNsPerNode(count, reps * 4, [tree, &list] {
            list.clear();
            tree->getAllNodes(list);
        });
        // The floor reads what the walk reads of each node (its mark bits and
        // links), in the walk's order, from a prepared list.
        QList<XHexagon*> order;
        tree->getAllNodes(order);
        const std::vector<XHexagon*> walkOrder(order.begin(), order.end());
        const double walkFloor = bestNsPerNode(count, reps * 4, [&walkOrder, &list] {
            list.clear();
            for (XHexagon* node : walkOrder) {
                if (node->getMarkFlags() != -1 && node->leftNode() != node) {
                    list.append(node);
                }
            }
        });
        if (list.size() != count) {
            std::printf("  walk found %d of %d nodes\n", int(list.size()), count);
            return 1;
        }

        if (count == 100) {
            layoutAt100 = layout;
            walkAt100 = walk;
        }
        std::printf("  %6d  %12.1f %10.1f %7.2f   %12.1f %10.1f %7.2f\n", count, layout,
                    layoutFloor, layout / layoutFloor, walk, walkFloor, walk / walkFloor);
        if (count != 100) {
            std::printf("  %6s  per node vs 100 nodes: updateLayout %.2f, getAllNodes %.2f\n", "",
                        layout / layoutAt100, walk / walkAt100);
        }
    }
    return 0;
}
