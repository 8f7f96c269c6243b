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
// Walks the node links: the caller holds the main window's lock for reading.
class XInputRegion
{
public:
    // The cells' area plus the hexagon of extraNode (the drag clone, which
    // belongs to no cell) when it is not null.
    QRegion compute(const QList<XHexagonTree*>& trees, XHexagon* extraNode);

private:
    struct CellArea
    {
        QVector<QPolygon> outlines;
        QRegion region;
    };
    QHash<const XHexagonTree*, CellArea> m_cells;
};
