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
    return regionOf(outlinesOf(trees, extraNode));
}

XInputRegion::Outlines XInputRegion::outlinesOf(const QList<XHexagonTree*>& trees,
                                                XHexagon* extraNode)
{
    Outlines result;
    result.cells.reserve(trees.size());
    result.outlines.reserve(trees.size());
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
        result.cells.append(tree);
        result.outlines.append(outlines);
    }
    if (extraNode) {
        result.extra.append(outlineOf(extraNode));
    }
    return result;
}

QRegion XInputRegion::regionOf(const Outlines& outlines)
{
    QHash<const XHexagonTree*, CellArea> cells;
    cells.reserve(outlines.cells.size());
    std::vector<QRegion> parts;
    parts.reserve(static_cast<size_t>(outlines.cells.size()) + 1);
    for (int i = 0; i < outlines.cells.size(); ++i) {
        const XHexagonTree* tree = outlines.cells.at(i);
        const QVector<QPolygon>& hexagonsOfCell = outlines.outlines.at(i);
        // The pointer is only a key: a cell made where a gone one stood
        // still has its outlines compared.
        CellArea area = m_cells.value(tree);
        if (area.outlines != hexagonsOfCell) {
            std::vector<QRegion> hexagons;
            hexagons.reserve(static_cast<size_t>(hexagonsOfCell.size()));
            for (const QPolygon& outline : hexagonsOfCell) {
                hexagons.emplace_back(outline);
            }
            area.region = unite(std::move(hexagons));
            area.outlines = hexagonsOfCell;
        }
        parts.push_back(area.region);
        cells.insert(tree, area);
    }
    for (const QPolygon& outline : outlines.extra) {
        parts.emplace_back(outline);
    }
    // Cells that are gone leave the cache with this swap.
    m_cells.swap(cells);
    return unite(std::move(parts));
}
