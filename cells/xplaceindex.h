#pragma once

#include "cells/xhexagon.h"

#include <QHash>
#include <QPointF>
#include <QVector>

#include <cmath>

// Whether member's anchor counts as standing on the grid place `place`.
// By anchor, not by the painted hexagon, so that collapsed (hidden) members
// and members still flying to their places are found too. Inline: cluster
// walks ask it of every member.
inline bool anchorStandsAt(const XHexagon* member, QPointF place)
{
    const QPointF delta = member->getAnchorPos() - place;
    // Most members stand far off: a side of the distance tells that first.
    if (std::abs(delta.x()) >= XHexagon::GridHalfPitch ||
        std::abs(delta.y()) >= XHexagon::GridHalfPitch) {
        return false;
    }
    return std::hypot(delta.x(), delta.y()) < XHexagon::GridHalfPitch;
}

// The members of one cluster by the grid square their anchor lies in, so
// that the members on a place are found without a walk of the cluster. Its
// cell makes and drops it, and tells it of every member that moves while it
// is kept.
class XPlaceIndex
{
public:
    void reserve(int size);
    bool contains(XHexagon* node) const { return m_squareOf.contains(node); }
    // Keeps node on the square its anchor lies in now.
    void place(XHexagon* node);
    // A member standing on place, null when none does; *count gets how many do.
    XHexagon* memberAt(QPointF place, int* count) const;
    // Whether it holds exactly the root's cluster: it did when last told
    // so, and no link anywhere has changed since. Every link written, cut
    // or dropped with a node counts as a change.
    bool holdsCluster() const;
    void setHoldsCluster(bool holds);

private:
    QHash<quint64, QVector<XHexagon*>> m_squares;
    QHash<XHexagon*, quint64> m_squareOf;
    // XHexagon::linkChanges() when m_squareOf was last known to hold exactly
    // the root's cluster; 0 when it never was.
    quint64 m_clusterStamp = 0;
};
