#include "window/xinputregion.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"

#include <vector>

namespace {

QPolygon outlineOf(const XHexagon* node)
{
    return node->getPolygon().toPolygon();
}

// Pairwise, so that n regions cost about n log n instead of n squared.
QRegion unite(std::vector<QRegion> regions)
{
    if (regions.empty()) {
        return QRegion();
    }
    while (regions.size() > 1) {
        std::vector<QRegion> next;
        next.reserve((regions.size() + 1) / 2);
        for (size_t i = 0; i + 1 < regions.size(); i += 2) {
            next.push_back(regions[i].united(regions[i + 1]));
        }
        if (regions.size() % 2 != 0) {
            next.push_back(regions.back());
        }
        regions.swap(next);
    }
    return regions.front();
}

} // namespace

QRegion XInputRegion::compute(const QList<XHexagonTree*>& trees, XHexagon* extraNode)
{
    QHash<const XHexagonTree*, CellArea> cells;
    cells.reserve(trees.size());
    std::vector<QRegion> parts;
    parts.reserve(static_cast<size_t>(trees.size()) + 1);
    for (const XHexagonTree* tree : trees) {
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        QVector<QPolygon> outlines;
        outlines.reserve(nodes.size());
        for (const XHexagon* node : qAsConst(nodes)) {
            if (node->getShowType() != XHexagon::ShowType_GONE) {
                outlines.append(outlineOf(node));
            }
        }
        CellArea area = m_cells.value(tree);
        if (area.outlines != outlines) {
            std::vector<QRegion> hexagons;
            hexagons.reserve(static_cast<size_t>(outlines.size()));
            for (const QPolygon& outline : qAsConst(outlines)) {
                hexagons.emplace_back(outline);
            }
            area.region = unite(std::move(hexagons));
            area.outlines = outlines;
        }
        parts.push_back(area.region);
        cells.insert(tree, area);
    }
    if (extraNode) {
        parts.emplace_back(outlineOf(extraNode));
    }
    // Cells that are gone leave the cache with this swap.
    m_cells.swap(cells);
    return unite(std::move(parts));
}
