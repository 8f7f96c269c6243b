#include "cells/xplaceindex.h"

namespace {

// Grid squares of the index, as wide as two places side by side.
const double kIndexSquare = 2 * XHexagon::GridHalfPitch;

qint64 squareCoordinate(double v)
{
    return qint64(std::floor(v / kIndexSquare));
}

quint64 squareKey(qint64 x, qint64 y)
{
    // Scrambled by an odd factor, one to one: the toolkit's hash of a 64-bit
    // key folds its halves together, and neighbouring squares then shared a
    // bucket chain (a load of one big cell spent a fifth of its linking
    // comparing keys).
    return ((quint64(quint32(qint32(x))) << 32) | quint32(qint32(y))) * 0x9E3779B97F4A7C15ULL;
}

quint64 squareOf(QPointF p)
{
    return squareKey(squareCoordinate(p.x()), squareCoordinate(p.y()));
}

} // namespace

void XPlaceIndex::reserve(int size)
{
    m_squares.reserve(size);
    m_squareOf.reserve(size);
}

void XPlaceIndex::place(XHexagon* node)
{
    const quint64 square = squareOf(node->getAnchorPos());
    const auto known = m_squareOf.constFind(node);
    if (known != m_squareOf.constEnd()) {
        if (known.value() == square) {
            return;
        }
        m_squares[known.value()].removeOne(node);
    }
    m_squares[square].append(node);
    m_squareOf.insert(node, square);
}

XHexagon* XPlaceIndex::memberAt(QPointF place, int* count) const
{
    // The squares that the circle within which a member stands on the place
    // reaches (with a margin for rounding): mostly two across and two down.
    const double reach = XHexagon::GridHalfPitch + 1e-6;
    const qint64 left = squareCoordinate(place.x() - reach);
    const qint64 right = squareCoordinate(place.x() + reach);
    const qint64 top = squareCoordinate(place.y() - reach);
    const qint64 bottom = squareCoordinate(place.y() + reach);
    XHexagon* found = nullptr;
    *count = 0;
    for (qint64 x = left; x <= right; ++x) {
        for (qint64 y = top; y <= bottom; ++y) {
            const auto square = m_squares.constFind(squareKey(x, y));
            if (square == m_squares.constEnd()) {
                continue;
            }
            for (XHexagon* member : square.value()) {
                if (anchorStandsAt(member, place)) {
                    found = member;
                    ++*count;
                }
            }
        }
    }
    return found;
}

bool XPlaceIndex::holdsCluster() const
{
    return m_clusterStamp != 0 && m_clusterStamp == XHexagon::linkChanges();
}

void XPlaceIndex::setHoldsCluster(bool holds)
{
    m_clusterStamp = holds ? XHexagon::linkChanges() : 0;
}
