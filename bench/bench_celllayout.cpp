// Laying out a cell (updateLayout(true)) and collecting its members
// (getAllNodes) on cells of 100, 1,000 and 4,000 nodes. The cost per node
// must stay flat. Floors, measured in the same run: moving the same nodes to
// the same places from a prepared list, and reading each node's mark bits and
// first link from a prepared list in the walk's order.

#include "support/hexagongrid.h"
#include "support/testenv.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace fenrot::test;

namespace {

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
    const QPointF origin(3000, 3000);
    Cell cell;
    cell.tree = std::make_unique<XHexagonTree>(QString(), owner, origin, 37, false);
    GridLinks links;
    for (const QPoint& a : discPlaces(count)) {
        XHexagon* node =
            a.isNull() ? cell.tree->getRootNode()
                       : XHexagon::createHexagon(owner, cell.tree.get(), gridPlace(origin, a), 37);
        links.put(a, node);
        cell.nodes.push_back(node);
        cell.places.push_back(gridPlace(origin, a));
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
