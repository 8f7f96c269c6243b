#include "window/xinputregion.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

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

// Whether every outline of after is the same one of before moved by one
// whole-pixel offset, and which.
bool shiftedWhole(const QVector<QPolygon>& before, const QVector<QPolygon>& after, QPoint* shift)
{
    if (before.size() != after.size() || after.isEmpty() || after.first().isEmpty() ||
        before.first().isEmpty()) {
        return false;
    }
    const QPoint offset = after.first().first() - before.first().first();
    for (int i = 0; i < after.size(); ++i) {
        const QPolygon& a = after.at(i);
        const QPolygon& b = before.at(i);
        if (a.size() != b.size()) {
            return false;
        }
        for (int j = 0; j < a.size(); ++j) {
            if (a.at(j) != b.at(j) + offset) {
                return false;
            }
        }
    }
    *shift = offset;
    return true;
}

} // namespace

void XInputRegion::remake(CellArea* area, const QVector<QPolygonF>& shapes)
{
    QVector<QPolygon> outlines;
    outlines.reserve(shapes.size());
    for (const QPolygonF& shape : shapes) {
        outlines.append(shape.toPolygon());
    }
    // A polygon's region moved by whole pixels is the moved polygon's region.
    QPoint shift;
    if (shiftedWhole(area->outlines, outlines, &shift)) {
        area->region.translate(shift);
    } else if (area->outlines != outlines) {
        // The nodes of a cell share a handful of outlines up to a whole-pixel
        // offset: each of those is scanned once and its region moved.
        constexpr int kMaxKinds = 16;
        std::vector<std::pair<QPolygon, QRegion>> kinds;
        std::vector<QRegion> hexagons;
        hexagons.reserve(static_cast<size_t>(outlines.size()));
        for (const QPolygon& outline : qAsConst(outlines)) {
            if (outline.isEmpty()) {
                hexagons.emplace_back(outline);
                continue;
            }
            const QPoint at = outline.first();
            const QPolygon shape = outline.translated(-at);
            const auto kind = std::find_if(kinds.cbegin(), kinds.cend(),
                                           [&](const auto& k) { return k.first == shape; });
            if (kind != kinds.cend()) {
                hexagons.push_back(kind->second.translated(at));
                continue;
            }
            hexagons.emplace_back(outline);
            if (kinds.size() < kMaxKinds) {
                kinds.emplace_back(shape, hexagons.back().translated(-at));
            }
        }
        area->region = unite(std::move(hexagons));
    }
    area->outlines = outlines;
    area->shapes = shapes;
}

QRegion XInputRegion::compute(const QList<XHexagonTree*>& trees, XHexagon* extraNode)
{
    return regionOf(shapesOf(trees, extraNode));
}

XInputRegion::Shapes XInputRegion::shapesOf(const QList<XHexagonTree*>& trees, XHexagon* extraNode)
{
    Shapes result;
    result.cells.reserve(trees.size());
    result.shapes.reserve(trees.size());
    const quint64 stamp = XHexagon::linkChanges();
    QHash<const XHexagonTree*, CellNodes> known;
    known.reserve(trees.size());
    for (const XHexagonTree* tree : trees) {
        CellNodes cell = m_nodes.value(tree);
        if (cell.nodes.isEmpty() || cell.root != tree->getRootNode() || cell.stamp != stamp) {
            cell.nodes.clear();
            tree->getAllNodes(cell.nodes);
            cell.root = tree->getRootNode();
            cell.stamp = stamp;
        }
        const QList<XHexagon*>& nodes = cell.nodes;
        known.insert(tree, cell);
        QVector<QPolygonF> shapes;
        shapes.reserve(nodes.size());
        for (const XHexagon* node : qAsConst(nodes)) {
            if (node->getShowType() != XHexagon::ShowType_GONE) {
                shapes.append(node->getPolygon());
            }
        }
        result.cells.append(tree);
        result.shapes.append(shapes);
    }
    // Cells that are gone leave with this swap.
    m_nodes.swap(known);
    if (extraNode) {
        result.extra.append(extraNode->getPolygon());
    }
    return result;
}

QRegion XInputRegion::regionOf(const Shapes& cellShapes)
{
    QHash<const XHexagonTree*, CellArea> cells;
    cells.reserve(cellShapes.cells.size());
    int known = 0;
    int changes = 0;
    const XHexagonTree* changed = nullptr;
    for (int i = 0; i < cellShapes.cells.size(); ++i) {
        // The pointer is only a key: a cell made where a gone one stood
        // still has its shapes compared.
        const XHexagonTree* tree = cellShapes.cells.at(i);
        const QVector<QPolygonF>& shapes = cellShapes.shapes.at(i);
        CellArea area;
        const auto found = m_cells.constFind(tree);
        if (found != m_cells.constEnd()) {
            area = found.value();
            ++known;
        }
        if (found == m_cells.constEnd() || area.shapes != shapes) {
            remake(&area, shapes);
            ++changes;
            changed = tree;
        }
        cells.insert(tree, area);
    }
    const bool sameCells = known == cells.size() && known == m_cells.size();
    // Cells that are gone leave the cache with this swap.
    m_cells.swap(cells);
    if (!sameCells || changes > 1) {
        std::vector<QRegion> parts;
        parts.reserve(static_cast<size_t>(m_cells.size()));
        for (const CellArea& area : qAsConst(m_cells)) {
            parts.push_back(area.region);
        }
        m_cellsRegion = unite(std::move(parts));
        m_restKept = false;
    } else if (changes == 1) {
        if (!m_restKept || m_restCell != changed) {
            std::vector<QRegion> parts;
            parts.reserve(static_cast<size_t>(m_cells.size()));
            for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
                if (it.key() != changed) {
                    parts.push_back(it.value().region);
                }
            }
            m_rest = unite(std::move(parts));
            m_restCell = changed;
            m_restKept = true;
        }
        m_cellsRegion = m_rest.united(m_cells.value(changed).region);
    }
    QRegion region = m_cellsRegion;
    for (const QPolygonF& shape : cellShapes.extra) {
        region = region.united(QRegion(shape.toPolygon()));
    }
    return region;
}
