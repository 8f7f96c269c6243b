// Laying out a cell (updateLayout(true)) and collecting its members
// (getAllNodes) on cells of 100, 1,000 and 4,000 nodes. The cost per node
// must stay flat. Floors, measured in the same run and alternating with the
// road, replay the walk's own loads: each node reached through its link from
// the node before it, as the walk's steps were noted beforehand, without the
// walk's bookkeeping. The layout's floor works out each node's grid place
// from the place of the node it was reached from and finds the node standing
// there (a laid-out cell: nothing moves); the walk's floor reads each
// neighbour's mark word, as the walk reads its walk number beside it, and
// builds the list. Both floors touch the node memory the road touches, in
// the same order, so a growth they share with the road comes from that
// memory, not the code. Their results are checked: the same places, the same
// list in the same order.
// Goals: each at most 1.5x its floor (above it the walk's own stack and
// visited marks), and flat: at most 1.2x per node from 100 to 4,000 beyond
// the floor's own growth.

#include "support/hexagongrid.h"
#include "support/testenv.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <cmath>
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
    }
    return cell;
}

// Best times per node of road and floor, in nanoseconds, over rounds of
// `reps` runs of each, the two alternating.
struct Best
{
    double road = 1e18;
    double floor = 1e18;
};

template <typename Road, typename Floor>
Best bestNsPerNode(int nodes, int reps, Road road, Floor floor)
{
    Best best;
    for (int round = 0; round < 7; ++round) {
        for (int which = 0; which < 2; ++which) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < reps; ++i) {
                if (which == 0) {
                    road();
                } else {
                    floor();
                }
            }
            double& figure = which == 0 ? best.road : best.floor;
            figure = std::min(figure, double(timer.nsecsElapsed()) / reps / nodes);
            // Drain the repaint requests the moves posted; not part of the figure.
            QCoreApplication::processEvents();
        }
    }
    return best;
}

// The neighbour on one side, read through the node's own link members.
XHexagon* linkAt(const XHexagon* node, int side)
{
    switch (side) {
    case 1:
        return node->leftNode();
    case 2:
        return node->leftTopNode();
    case 3:
        return node->rightTopNode();
    case 4:
        return node->rightNode();
    case 5:
        return node->rightBottomNode();
    default:
        return node->leftBottomNode();
    }
}

// The grid step of one side.
QPointF sideStep(int side)
{
    const double d = 37 * std::sin(M_PI / 3.0);
    const double h = 55.5;
    static const QPointF steps[6] = {{-2 * d, 0}, {-d, -h}, {d, -h}, {2 * d, 0}, {d, h}, {-d, h}};
    return steps[side - 1];
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QApplication app(argc, argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    Widget window(false, 0);

    std::printf(
        "bench_celllayout: ns per node (floors, in turns: the walk's loads replayed, with each "
        "node's grid place worked out / with the list built)\n"
        "  goals: each ratio at most 1.5 (above the floor: the walk's stack and visited marks); "
        "growth per node from 100 to 4,000 at most 1.2x the floor's\n");
    std::printf("  %6s  %12s %10s %7s   %12s %10s %7s\n", "nodes", "updateLayout", "floor", "ratio",
                "getAllNodes", "floor", "ratio");
    Best layoutAt100;
    Best walkAt100;
    for (int count : {100, 1000, 4000}) {
        Cell cell = makeCell(&window, count);
        XHexagonTree* tree = cell.tree.get();
        const int reps = std::max(4, 40000 / count);

        // The walk's order, where the layout leaves it, and for each node
        // after the root the depth in the walk's stack of the node it was
        // reached from, and the side: the floors follow those links from node
        // to node, as the walk does, without the walk's bookkeeping.
        tree->updateLayout(true);
        QList<XHexagon*> order;
        tree->getAllNodes(order);
        const std::vector<XHexagon*> walkOrder(order.begin(), order.end());
        struct Step
        {
            int depth;
            int side;
        };
        std::vector<Step> steps;
        size_t depths = 1;
        {
            std::vector<std::pair<XHexagon*, int>> stack{{walkOrder.front(), 0}};
            QSet<XHexagon*> reached{walkOrder.front()};
            while (!stack.empty()) {
                auto& top = stack.back();
                if (top.second == 6) {
                    stack.pop_back();
                    continue;
                }
                const int side = ++top.second;
                XHexagon* next = linkAt(top.first, side);
                if (next && !reached.contains(next)) {
                    reached.insert(next);
                    steps.push_back({int(stack.size()) - 1, side});
                    stack.push_back({next, 0});
                    depths = std::max(depths, stack.size());
                }
            }
        }
        std::vector<XHexagon*> path(depths);

        // What a walk must read of each node it reaches to find the next:
        // its six links and the mark word of every neighbour, as the walk
        // reads its walk number beside it.
        quint64 marks = 0;
        const auto readLinks = [&marks](const XHexagon* node) {
            for (const XHexagon* next :
                 {node->leftNode(), node->leftTopNode(), node->rightTopNode(), node->rightNode(),
                  node->rightBottomNode(), node->leftBottomNode()}) {
                if (next) {
                    marks += next->getMarkFlags();
                }
            }
        };

        // The layout's floor: the walk's loads, and each node's place from the
        // place of the node it was reached from; a node found elsewhere is
        // counted.
        std::vector<QPointF> placeAt(depths);
        int misplaced = 0;
        const Best layout = bestNsPerNode(
            count, reps, [tree] { tree->updateLayout(true); },
            [&] {
                misplaced = 0;
                path[0] = walkOrder.front();
                placeAt[0] = path[0]->getHeartpos();
                readLinks(path[0]);
                for (const Step& step : steps) {
                    XHexagon* node = linkAt(path[step.depth], step.side);
                    readLinks(node);
                    const QPointF place = placeAt[step.depth] + sideStep(step.side);
                    const QPointF centre = node->getHeartpos();
                    misplaced += centre.x() != place.x() || centre.y() != place.y();
                    path[step.depth + 1] = node;
                    placeAt[step.depth + 1] = place;
                }
            });
        if (misplaced != 0) {
            std::printf("  %d nodes stand elsewhere than the layout's floor puts them\n",
                        misplaced);
            return 1;
        }

        // The walk's floor: the same loads, and the list.
        QList<XHexagon*> list;
        list.reserve(count);
        const auto visit = [&list, &readLinks](XHexagon* node) {
            readLinks(node);
            list.append(node);
        };
        const Best walk = bestNsPerNode(
            count, reps * 4,
            [tree, &list] {
                list.clear();
                tree->getAllNodes(list);
            },
            [&] {
                list.clear();
                path[0] = walkOrder.front();
                visit(path[0]);
                for (const Step& step : steps) {
                    XHexagon* node = linkAt(path[step.depth], step.side);
                    path[step.depth + 1] = node;
                    visit(node);
                }
            });
        const bool sameOrder =
            std::equal(list.begin(), list.end(), walkOrder.begin(), walkOrder.end());
        const int floorFound = list.size();
        list.clear();
        tree->getAllNodes(list);
        if (list.size() != count || floorFound != count || !sameOrder || marks == ~quint64(0)) {
            std::printf("  the walk found %d and its floor %d of %d nodes\n", int(list.size()),
                        floorFound, count);
            return 1;
        }

        if (count == 100) {
            layoutAt100 = layout;
            walkAt100 = walk;
        }
        std::printf("  %6d  %12.1f %10.1f %7.2f   %12.1f %10.1f %7.2f\n", count, layout.road,
                    layout.floor, layout.road / layout.floor, walk.road, walk.floor,
                    walk.road / walk.floor);
        if (count != 100) {
            std::printf("  %6s  per node vs 100 nodes: updateLayout %.2f (floor %.2f), "
                        "getAllNodes %.2f (floor %.2f)\n",
                        "", layout.road / layoutAt100.road, layout.floor / layoutAt100.floor,
                        walk.road / walkAt100.road, walk.floor / walkAt100.floor);
        }
    }
    return 0;
}
