#pragma once

#include <QHash>
#include <QList>
#include <QPolygon>
#include <QRegion>
#include <QVector>

class XHexagon;
class XHexagonTree;

// The area the cells occupy: the hexagons of every node that is not hidden.
// Each cell's region is kept with the outlines it was made from, so that a
// repaint that moved, grew or hid a few nodes rebuilds only their cells.
// Walks the node links: the caller holds the main window's lock for reading
// (for outlinesOf only, when the work is split).
class XInputRegion
{
public:
    // The hexagons of the visible nodes, cell by cell, as they stand.
    struct Outlines
    {
        QVector<const XHexagonTree*> cells;
        QVector<QVector<QPolygon>> outlines; // one list per cell
        QVector<QPolygon> extra;             // the extra node's, when given
    };

    // The cells' area plus the hexagon of extraNode (the drag clone, which
    // belongs to no cell) when it is not null.
    QRegion compute(const QList<XHexagonTree*>& trees, XHexagon* extraNode);
    // compute() in two halves: only the first reads nodes and needs the
    // lock; the second, uniting the hexagons, may run without it.
    static Outlines outlinesOf(const QList<XHexagonTree*>& trees, XHexagon* extraNode);
    QRegion regionOf(const Outlines& outlines);

private:
    struct CellArea
    {
        QVector<QPolygon> outlines;
        QRegion region;
    };
    QHash<const XHexagonTree*, CellArea> m_cells;
};
