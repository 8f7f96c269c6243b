#pragma once

// The hexagon grid for the cell tests and benchmarks: nodes are placed by
// axial grid coordinates (q to the right, r down-right) and linked to every
// node already standing next to them.

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace fenrot::test {

// Axial offsets of sides 1 to 6.
inline QPoint sideOffset(int side)
{
    static const QPoint offsets[7] = {{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
    return side >= 1 && side <= 6 ? offsets[side] : QPoint();
}

inline QPointF gridPlace(QPointF origin, QPoint axial)
{
    return origin +
           QPointF(2 * XHexagon::GridHalfPitch * axial.x() + XHexagon::GridHalfPitch * axial.y(),
                   XHexagon::GridRowStep * axial.y());
}

inline bool samePlace(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < 0.5;
}

// Grid places as hash keys.
inline quint64 placeKey(QPoint p)
{
    return (quint64(quint32(p.x())) << 32) | quint32(p.y());
}

// Steps from the origin to p.
inline int hexDistance(QPoint p)
{
    return (std::abs(p.x()) + std::abs(p.y()) + std::abs(p.x() + p.y())) / 2;
}

// The first count places of a compact disc: the origin, then ring after ring.
inline std::vector<QPoint> discPlaces(int count)
{
    std::vector<QPoint> places;
    for (int ring = 0; int(places.size()) < count; ++ring) {
        for (int q = -ring; q <= ring; ++q) {
            for (int r = -ring; r <= ring; ++r) {
                if (hexDistance(QPoint(q, r)) == ring && int(places.size()) < count) {
                    places.push_back(QPoint(q, r));
                }
            }
        }
    }
    return places;
}

// Place i of rows perRow wide, each odd row half a step right of the even ones.
inline QPoint rowPlace(int i, int perRow)
{
    const int row = i / perRow;
    return QPoint(i % perRow - row / 2, row);
}

// Links each node put on the grid to the nodes standing next to it, both ways.
class GridLinks
{
public:
    void put(QPoint axial, XHexagon* node)
    {
        for (int side = 1; side <= 6; ++side) {
            if (XHexagon* other = at(axial + sideOffset(side))) {
                node->setBorderNode(side, other);
                other->setBorderNode(XHexagon::oppositeSide(side), node);
            }
        }
        m_at.insert(placeKey(axial), node);
    }
    XHexagon* at(QPoint axial) const { return m_at.value(placeKey(axial)); }

private:
    QHash<quint64, XHexagon*> m_at;
};

// The grid around a named root; deletes every node it made, linked or not.
class GridCell
{
public:
    explicit GridCell(QPoint rootAt = QPoint(0, 0), QPointF origin = QPointF(400, 400))
        : m_origin(origin)
    {
        tree = new XHexagonTree(QString(), nullptr, gridPlace(origin, rootAt), 37, false);
        root = tree->getRootNode();
        m_links.put(rootAt, root);
        m_all.append(root);
    }

    ~GridCell()
    {
        for (XHexagon* node : qAsConst(m_all)) {
            for (int side = 1; side <= 6; ++side) {
                node->setBorderNode(side, nullptr);
            }
        }
        XHexagon* treeRoot = tree->getRootNode();
        delete tree;
        for (XHexagon* node : qAsConst(m_all)) {
            if (node != treeRoot) {
                delete node;
            }
        }
    }

    GridCell(const GridCell&) = delete;
    GridCell& operator=(const GridCell&) = delete;

    // A member at that grid place, linked to its neighbours there.
    XHexagon* put(QPoint axial, const QString& name)
    {
        XHexagon* node = XHexagon::createHexagon(nullptr, tree, place(axial), 37);
        node->setText(name);
        m_links.put(axial, node);
        m_all.append(node);
        return node;
    }

    // A node of no cell, away from the grid.
    XHexagon* loose(const QString& name, QPointF where = QPointF(2000, 2000))
    {
        XHexagon* node = XHexagon::createHexagon(nullptr, nullptr, where, 37);
        node->setText(name);
        m_all.append(node);
        return node;
    }

    XHexagon* at(QPoint axial) const { return m_links.at(axial); }
    QPointF place(QPoint axial) const { return gridPlace(m_origin, axial); }

    // Empty when every member is linked exactly to the members standing next
    // to it on the grid, both ways, and names this cell.
    QString gridProblem() const
    {
        QList<XHexagon*> members;
        tree->getAllNodes(members);
        for (XHexagon* m : qAsConst(members)) {
            if (m->getNodeTree() != tree) {
                return m->getText() + " names another cell";
            }
            for (int side = 1; side <= 6; ++side) {
                const QPointF there = m->neighbourCenterOfAnchor(side);
                XHexagon* standing = nullptr;
                for (XHexagon* n : qAsConst(members)) {
                    if (n != m && samePlace(n->getAnchorPos(), there)) {
                        standing = n;
                    }
                }
                if (m->getBorderNode(side) != standing) {
                    return QString("%1 side %2 links %3, but %4 stands there")
                        .arg(m->getText())
                        .arg(side)
                        .arg(m->getBorderNode(side) ? m->getBorderNode(side)->getText() : "none")
                        .arg(standing ? standing->getText() : "none");
                }
                if (standing && standing->getBorderNode(XHexagon::oppositeSide(side)) != m) {
                    return m->getText() + " is not linked back by " + standing->getText();
                }
            }
        }
        return QString();
    }

    XHexagonTree* tree = nullptr;
    XHexagon* root = nullptr;

private:
    QPointF m_origin;
    GridLinks m_links;
    QList<XHexagon*> m_all;
};

} // namespace fenrot::test
