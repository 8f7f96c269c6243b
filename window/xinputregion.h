#pragma once

#include <QHash>
#include <QList>
#include <QPolygon>
#include <QPolygonF>
#include <QRegion>
#include <QVector>

class XHexagon;
class XHexagonTree;

// The area the cells occupy: the hexagons of every node that is not hidden.
// Each cell's region is kept with the outlines it was made from, so that a
// repaint that moved, grew or hid a few nodes rebuilds only their cells, and
// a cell moved whole by whole pixels only shifts its region. While one cell
// alone changes (a drag), the union of all the others is kept too.
// Walks the node links: the caller holds the main window's lock for reading
// (for shapesOf only, when the work is split).
class XInputRegion
{
public:
    // The polygons of the visible nodes, cell by cell, as they stand; shared
    // with the nodes, so they are cheap to take.
    struct Shapes
    {
        QVector<const XHexagonTree*> cells;
        QVector<QVector<QPolygonF>> shapes; // one list per cell
        QVector<QPolygonF> extra;           // the extra node's, when given
    };

    // The cells' area plus the hexagon of extraNode (the drag clone, which
    // belongs to no cell) when it is not null.
    QRegion compute(const QList<XHexagonTree*>& trees, XHexagon* extraNode);
    // compute() in two halves: only the first reads nodes and needs the
    // lock; the second, uniting the hexagons, may run without it.
    static Shapes shapesOf(const QList<XHexagonTree*>& trees, XHexagon* extraNode);
    QRegion regionOf(const Shapes& cellShapes);

private:
    struct CellArea
    {
        // The nodes' own polygons, shared with them: a node that has not
        // rewritten its polygon since compares equal by the data pointer.
        QVector<QPolygonF> shapes;
        QVector<QPolygon> outlines;
        QRegion region;
    };
    static void remake(CellArea* area, const QVector<QPolygonF>& shapes);

    QHash<const XHexagonTree*, CellArea> m_cells;
    // The union of every cell's region.
    QRegion m_cellsRegion;
    // The union of every cell's region but m_restCell's, while m_restKept.
    QRegion m_rest;
    const XHexagonTree* m_restCell = nullptr;
    bool m_restKept = false;
};
