#include "window/xinputregion.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Pairwise, so that n regions cost about n log n instead of n squared.
QRegion unitePairwise(std::vector<QRegion> regions)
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

// Beyond this many words of 64 pixels (8 MB), the bitmap below costs more
// than the pairwise union it stands in for.
constexpr qint64 kMaxBitmapWords = qint64(1) << 20;

// Sets the pixels from to to (both inclusive) of one bitmap row.
void setSpan(quint64* row, int from, int to)
{
    const int first = from / 64;
    const int last = to / 64;
    const quint64 head = ~quint64(0) << (from % 64);
    const quint64 tail = ~quint64(0) >> (63 - to % 64);
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    for (int word = first + 1; word < last; ++word) {
        row[word] = ~quint64(0);
    }
    row[last] |= tail;
}

// The runs of set pixels of one row, as pairs of first and last pixel.
void spansOf(const quint64* row, int words, std::vector<std::pair<int, int>>* spans)
{
    spans->clear();
    bool inRun = false;
    int start = 0;
    for (int word = 0; word < words; ++word) {
        const quint64 bits = row[word];
        if (bits == (inRun ? ~quint64(0) : quint64(0))) {
            continue;
        }
        // The next pixel from pos on where the row changes between set and clear.
        int pos = 0;
        for (;;) {
            const quint64 changes = (inRun ? ~bits : bits) & (~quint64(0) << pos);
            if (changes == 0) {
                break;
            }
            pos = __builtin_ctzll(changes);
            if (inRun) {
                spans->emplace_back(start, word * 64 + pos - 1);
            } else {
                start = word * 64 + pos;
            }
            inRun = !inRun;
        }
    }
    if (inRun) {
        spans->emplace_back(start, words * 64 - 1);
    }
}

// A region to be taken moved by an offset: the nodes of a cell share a
// handful of hexagons up to a whole-pixel offset.
using Piece = std::pair<QRegion, QPoint>;

// The union of the pieces. Uniting a few thousand hexagons pairwise takes
// milliseconds; painting their rectangles into a bitmap of the bounds and
// reading it back row by row takes a fraction. The rectangles come out as
// QRegion's own union leaves them, banded from the top, each band's spans
// from the left, no two touching spans in a band and no two adjacent bands
// alike, so both roads give the same region, rectangle for rectangle.
QRegion unite(const std::vector<Piece>& pieces)
{
    QRect bounds;
    for (const Piece& piece : pieces) {
        bounds |= piece.first.boundingRect().translated(piece.second);
    }
    if (bounds.isEmpty()) {
        return QRegion();
    }
    const int words = (bounds.width() + 63) / 64;
    if (qint64(words) * bounds.height() > kMaxBitmapWords) {
        std::vector<QRegion> regions;
        regions.reserve(pieces.size());
        for (const Piece& piece : pieces) {
            regions.push_back(piece.first.translated(piece.second));
        }
        return unitePairwise(std::move(regions));
    }
    const int left = bounds.left();
    const int top = bounds.top();
    std::vector<quint64> bitmap(size_t(words) * size_t(bounds.height()), 0);
    for (const Piece& piece : pieces) {
        const int dx = piece.second.x() - left;
        const int dy = piece.second.y() - top;
        for (const QRect& rect : piece.first) {
            const int from = rect.left() + dx;
            const int to = rect.right() + dx;
            for (int y = rect.top() + dy; y <= rect.bottom() + dy; ++y) {
                setSpan(&bitmap[size_t(y) * size_t(words)], from, to);
            }
        }
    }
    QVector<QRect> rects;
    std::vector<std::pair<int, int>> band;
    std::vector<std::pair<int, int>> row;
    int bandTop = 0;
    const auto closeBand = [&](int bottom) {
        for (const auto& span : band) {
            rects.append(
                QRect(QPoint(span.first + left, bandTop), QPoint(span.second + left, bottom)));
        }
        band.clear();
    };
    for (int y = 0; y < bounds.height(); ++y) {
        spansOf(&bitmap[size_t(y) * size_t(words)], words, &row);
        if (row == band && !band.empty()) {
            continue;
        }
        closeBand(top + y - 1);
        band.swap(row);
        bandTop = top + y;
    }
    closeBand(bounds.bottom());
    QRegion result;
    result.setRects(rects.constData(), rects.size());
    return result;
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
        std::vector<Piece> hexagons;
        hexagons.reserve(static_cast<size_t>(outlines.size()));
        for (const QPolygon& outline : qAsConst(outlines)) {
            if (outline.isEmpty()) {
                hexagons.emplace_back(QRegion(), QPoint());
                continue;
            }
            const QPoint at = outline.first();
            const QPolygon shape = outline.translated(-at);
            const auto kind = std::find_if(kinds.cbegin(), kinds.cend(),
                                           [&](const auto& k) { return k.first == shape; });
            if (kind != kinds.cend()) {
                hexagons.emplace_back(kind->second, at);
                continue;
            }
            if (kinds.size() < kMaxKinds) {
                kinds.emplace_back(shape, QRegion(shape));
                hexagons.emplace_back(kinds.back().second, at);
            } else {
                hexagons.emplace_back(QRegion(outline), QPoint());
            }
        }
        area->region = unite(hexagons);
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
    for (const XHexagonTree* tree : trees) {
        const QList<XHexagon*>& nodes = tree->nodesNow();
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
        std::vector<Piece> parts;
        parts.reserve(static_cast<size_t>(m_cells.size()));
        for (const CellArea& area : qAsConst(m_cells)) {
            parts.emplace_back(area.region, QPoint());
        }
        m_cellsRegion = unite(parts);
        m_restKept = false;
    } else if (changes == 1) {
        if (!m_restKept || m_restCell != changed) {
            std::vector<Piece> parts;
            parts.reserve(static_cast<size_t>(m_cells.size()));
            for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
                if (it.key() != changed) {
                    parts.emplace_back(it.value().region, QPoint());
                }
            }
            m_rest = unite(parts);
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
