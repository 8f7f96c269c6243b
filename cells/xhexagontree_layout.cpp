#include "cells/xhexagontree.h"

#include "cells/xhexagon.h"
#include "cells/xplaceindex.h"
#include "log/xlogmanager.h"

#include <QStringBuilder>

namespace {

enum Side
{
    L = 1,
    UL,
    UR,
    R,
    LR,
    LL
};

// The two neighbours of dest that flank side d, and the side at which each
// takes the node attached there.
struct Flank
{
    int destSide;
    int takesAt;
};
const Flank kFlanks[7][2] = {{{0, 0}, {0, 0}},   {{UL, LL}, {LL, UL}}, {{L, UR}, {UR, L}},
                             {{UL, R}, {R, UL}}, {{UR, LR}, {LR, UR}}, {{R, LL}, {LL, R}},
                             {{L, LR}, {LR, L}}};

// Re-joining after a detach: the slot's orphan piece goes to side `slot` of
// the first candidate whose piece has the root. After a move by the second
// or third candidate two slots are re-pointed, so each again names the node
// standing at that place around the old one. viaSide 0 means the moved node
// itself, otherwise the moved node's neighbour at that side.
struct Repoint
{
    int slot;
    int viaSide;
};
struct RejoinStep
{
    int slot;
    int candidates[3];
    Repoint afterSecond[2];
    Repoint afterThird[2];
};
const RejoinStep kRejoin[6] = {
    {L, {R, UR, LR}, {{UL, 0}, {L, 6}}, {{LL, 0}, {L, 2}}},
    {UL, {LR, R, LL}, {{UR, 0}, {UL, 1}}, {{L, 0}, {UL, 3}}},
    {UR, {LL, L, LR}, {{UL, 0}, {UR, 4}}, {{R, 0}, {UR, 2}}},
    {R, {L, UL, LL}, {{UR, 0}, {R, 5}}, {{LR, 0}, {R, 3}}},
    {LR, {UL, UR, L}, {{R, 0}, {0, 0}}, {{LL, 0}, {0, 0}}},
    {LL, {UR, UL, R}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
};

// The side rule of the attach operations: 0 picks the first free side.
int chooseSide(const XHexagon* dest, int side)
{
    if (side == 0) {
        for (int s = 1; s <= 6; ++s) {
            if (dest->isBorderFree(s)) {
                return s;
            }
        }
        return 0;
    }
    return dest->isBorderFree(side) ? side : 0;
}

// The first member of node's cluster, in walk order, that stands on `place`.
XHexagon* walkToMemberAt(XHexagon* node, QPointF place)
{
    return node->firstInWalk(
        [place](const XHexagon* member) { return anchorStandsAt(member, place); });
}
} // namespace

void XHexagonTree::linkAtSide(XHexagon* dest, XHexagon* src, int side)
{
    dest->setBorderNode(side, src);
    src->setBorderNode(XHexagon::oppositeSide(side), dest);
    // Fails quietly where that neighbour already holds src or is missing.
    for (const Flank& flank : kFlanks[side]) {
        attachNode(dest->getBorderNode(flank.destSide), src, flank.takesAt);
    }
}

void XHexagonTree::closeLinks(XHexagon* dest, XHexagon* node)
{
    // Without the place index each place asked about is a walk of the whole
    // cluster; one walk finds the members on all of node's free places
    // instead. Its answers hold while nothing but node moves: linking moves
    // only node and the members marked to follow a move, and none is marked
    // when the walk sees none (nothing here marks one). A place that two
    // members claim, or a node that moved, is asked again as before.
    const bool indexed = m_pPlaceIndex && m_pPlaceIndex->contains(dest);
    QPointF place[7];
    XHexagon* first[7] = {nullptr};
    int count[7] = {0};
    bool marked = false;
    const QPointF anchor = node->getAnchorPos();
    if (!indexed) {
        bool asked[7] = {false};
        for (int side = 1; side <= 6; ++side) {
            asked[side] = node->isBorderFree(side);
            place[side] = node->neighbourCenterOfAnchor(side);
        }
        dest->firstInWalk([&](XHexagon* member) {
            marked = marked || (member->getMarkFlags() & XHexagon::MarkFlag_Move);
            for (int side = 1; side <= 6; ++side) {
                if (asked[side] && anchorStandsAt(member, place[side]) && count[side]++ == 0) {
                    first[side] = member;
                }
            }
            return false;
        });
    }
    for (int side = 1; side <= 6; ++side) {
        if (!node->isBorderFree(side)) {
            continue;
        }
        const QPointF at = node->getAnchorPos();
        const bool known =
            !indexed && !marked && count[side] <= 1 && at.x() == anchor.x() && at.y() == anchor.y();
        XHexagon* neighbour =
            known ? first[side] : memberAt(dest, node->neighbourCenterOfAnchor(side));
        if (neighbour) {
            attachNode(neighbour, node, XHexagon::oppositeSide(side));
        }
    }
}

XHexagon* XHexagonTree::memberAt(XHexagon* node, QPointF place)
{
    // The index holds exactly node's cluster at the members' current
    // anchors, so it finds every member standing on the place. With one at
    // most, that one is also the first the walk would meet.
    if (m_pPlaceIndex && m_pPlaceIndex->contains(node)) {
        int count = 0;
        XHexagon* found = m_pPlaceIndex->memberAt(place, &count);
        if (count <= 1) {
            return found;
        }
    }
    return walkToMemberAt(node, place);
}

void XHexagonTree::indexJoin(XHexagon* dest, const QList<XHexagon*>& piece)
{
    QList<XHexagon*> members;
    dest->getNodeList(members);
    m_pPlaceIndex = std::make_unique<XPlaceIndex>();
    m_pPlaceIndex->reserve(members.size() + piece.size());
    for (XHexagon* member : qAsConst(members)) {
        indexPlace(member);
    }
    for (XHexagon* member : piece) {
        indexPlace(member);
    }
}

void XHexagonTree::indexPlace(XHexagon* node)
{
    if (m_pPlaceIndex) {
        m_pPlaceIndex->place(node);
    }
}

bool XHexagonTree::attachNode(XHexagon* dest, XHexagon* src, int side)
{
    if (dest && src) {
        // Built in one allocation: a load writes this line for every link.
        writeLog(QLatin1String("MyLog XHexagonTree::attachNode---DestNode:") % dest->getText() %
                     QLatin1String(":SrcNode:") % src->getText(),
                 LogLevel_Normal);
    }
    if (!dest || !src || src == dest || src->isRootNode()) {
        return false;
    }
    const int d = chooseSide(dest, side);
    // src's facing side must be free too, or its old link there would be
    // overwritten and left pointing one way only.
    if (d == 0 || !src->isBorderFree(XHexagon::oppositeSide(d))) {
        return false;
    }
    // Whether the index holds the whole cluster right before this attach.
    const bool wholeCluster = m_pPlaceIndex && m_pPlaceIndex->holdsCluster();
    if (m_pPlaceIndex) {
        // The index follows one cluster, joined by single nodes only.
        const bool indexed = m_pPlaceIndex->contains(src);
        if (!m_pPlaceIndex->contains(dest) || (!indexed && src->getBorderNodeCount() > 0)) {
            m_pPlaceIndex.reset();
        } else if (!indexed) {
            // From its link on, src is a member where it stands.
            indexPlace(src);
        }
    }
    linkAtSide(dest, src, d);
    if (m_pPlaceIndex) {
        // The move would carry marked neighbours along behind the index's back.
        for (int s = 1; s <= 6; ++s) {
            const XHexagon* neighbour = src->getBorderNode(s);
            if (neighbour && (neighbour->getMarkFlags() & XHexagon::MarkFlag_Move)) {
                m_pPlaceIndex.reset();
                break;
            }
        }
    }
    src->moveToPos(dest->neighbourCenterOfAnchor(d), true, true);
    indexPlace(src);
    closeLinks(dest, src);
    if (m_pPlaceIndex) {
        // src joined the indexed cluster and linked only to its members.
        m_pPlaceIndex->setHoldsCluster(wholeCluster);
    }
    dest->update();
    src->update();
    src->setNodeTree(dest->getNodeTree());
    return true;
}

bool XHexagonTree::moveClusterNextTo(XHexagon* dest, XHexagon* src, int side)
{
    if (!dest || !src || src == dest || src->clusterHasRoot() ||
        dest->hitNode(src->getAnchorPos())) {
        return false;
    }
    const int d = chooseSide(dest, side);
    if (d == 0 || !src->isBorderFree(XHexagon::oppositeSide(d))) {
        return false;
    }
    src->setMarkFlag(XHexagon::MarkFlag_Paint | XHexagon::MarkFlag_Move, true);
    src->moveToPos(dest->neighbourCenterOfAnchor(d), true, true);

    QList<XHexagon*> moved;
    src->getNodeList(moved);
    // Every moved node asks for the members on its free places: one index of
    // the joined cluster, made once, answers them instead of a walk of the
    // whole cluster per node. From the link on, the cluster is what the index
    // holds, and the attaches keep it up to date as they move nodes.
    indexJoin(dest, moved);
    linkAtSide(dest, src, d);
    for (XHexagon* node : qAsConst(moved)) {
        node->update();
        closeLinks(dest, node);
    }
    // Outside this join the index would have to follow every later change.
    m_pPlaceIndex.reset();
    // Nodes inside the piece gained no link of their own; they join the cell too.
    for (XHexagon* node : qAsConst(moved)) {
        node->setNodeTree(dest->getNodeTree());
    }
    return true;
}

bool XHexagonTree::addNodeToNode(XHexagon* dest, XHexagon* src, int side)
{
    if (dest && src) {
        writeLog(QLatin1String("MyLog XHexagonTree::addNodeToNode---DestNode:") % dest->getText() %
                     QLatin1String(":SrcNode:") % src->getText(),
                 LogLevel_Normal);
    }
    bool ok = false;
    if (dest && src && src != dest && !src->isRootNode()) {
        ok = src->getBorderNodeCount() > 0 ? moveClusterNextTo(dest, src, side)
                                           : attachNode(dest, src, side);
        if (ok && m_bLayoutDeferred) {
            // A layout puts every member back on its grid place from the
            // root along the links, so the last one alone decides where the
            // members end up.
            m_bLayoutOwed = true;
        } else if (ok) {
            updateLayout(true);
        }
    }
    if (dest) {
        dest->update();
    }
    if (src) {
        src->update();
    }
    return ok;
}

bool XHexagonTree::detachNode(XHexagon* node)
{
    if (!node || !hasNode(node)) {
        return false;
    }
    m_pPlaceIndex.reset();
    if (node == m_pRootNode) {
        XHexagon* next = nullptr;
        for (int side = 1; side <= 6 && !next; ++side) {
            next = node->getBorderNode(side);
        }
        m_pRootNode = next;
    }

    XHexagon* slot[7] = {nullptr};
    for (int side = 1; side <= 6; ++side) {
        slot[side] = node->getBorderNode(side);
        if (slot[side]) {
            slot[side]->setBorderNode(XHexagon::oppositeSide(side), nullptr);
            node->setBorderNode(side, nullptr);
        }
    }
    node->setNodeTree(nullptr);

    // The root stood in node's cluster, so it lies in the piece of one of the
    // neighbours: when they all hold together, every slot's piece has the
    // root and each step would be skipped after a walk to find it.
    const bool onePiece =
        m_pRootNode && m_pRootNode != node && m_pRootNode->isRootNode() && standTogether(slot);
    for (const RejoinStep& step : kRejoin) {
        if (onePiece) {
            break;
        }
        XHexagon* orphan = slot[step.slot];
        if (!orphan || orphan->clusterHasRoot()) {
            continue;
        }
        for (int rank = 0; rank < 3; ++rank) {
            XHexagon* candidate = slot[step.candidates[rank]];
            if (!candidate || !candidate->clusterHasRoot()) {
                continue;
            }
            if (moveClusterNextTo(candidate, orphan, step.slot) && rank > 0) {
                const Repoint* repoints = rank == 1 ? step.afterSecond : step.afterThird;
                for (int i = 0; i < 2; ++i) {
                    const Repoint& rp = repoints[i];
                    if (rp.slot != 0) {
                        slot[rp.slot] =
                            rp.viaSide == 0 ? orphan : orphan->getBorderNode(rp.viaSide);
                    }
                }
            }
            break; // only the first rooted candidate is tried
        }
    }
    node->update();
    return true;
}

bool XHexagonTree::standTogether(XHexagon* const around[7])
{
    // Each link between two present nodes merges their groups; six nodes at
    // most, so groups are relabelled whole.
    int group[7];
    for (int side = 1; side <= 6; ++side) {
        group[side] = side;
    }
    for (int a = 1; a <= 6; ++a) {
        for (int b = a + 1; around[a] && b <= 6; ++b) {
            if (!around[b] || group[a] == group[b]) {
                continue;
            }
            bool linked = false;
            for (int side = 1; side <= 6 && !linked; ++side) {
                linked = around[a]->getBorderNode(side) == around[b];
            }
            if (!linked) {
                continue;
            }
            const int from = group[b];
            for (int side = 1; side <= 6; ++side) {
                if (group[side] == from) {
                    group[side] = group[a];
                }
            }
        }
    }
    int first = 0;
    for (int side = 1; side <= 6; ++side) {
        if (around[side] && first == 0) {
            first = group[side];
        } else if (around[side] && group[side] != first) {
            return false;
        }
    }
    return true;
}

bool XHexagonTree::findFreeBorders(XHexagon* dragged, QList<QPair<XHexagon*, int>>* out)
{
    if (!dragged) {
        return false;
    }
    const QPointF point = dragged->getAnchorPos();
    QList<XHexagon*> members;
    getAllNodes(members);
    if (out) {
        out->clear();
    }
    bool offered = false;
    for (XHexagon* member : qAsConst(members)) {
        const int side = member->isInAttachRing(point.x(), point.y());
        if (side != 0) {
            member->setBorderHighNight(1 << (side - 1));
            if (out) {
                out->append(qMakePair(member, side));
            }
            offered = true;
        } else {
            member->setBorderHighNight(0);
        }
    }
    return offered;
}

void XHexagonTree::updateLayout(bool relayout)
{
    if (!m_pRootNode) {
        return;
    }
    if (relayout) {
        m_pPlaceIndex.reset();
        m_pRootNode->setMarkFlag(XHexagon::MarkFlag_Paint | XHexagon::MarkFlag_Move, true);
        m_pRootNode->moveToPos(m_pRootNode->getHeartpos(), true, true);
    } else {
        m_pRootNode->setMarkFlag(XHexagon::MarkFlag_Paint, true);
        m_pRootNode->update();
    }
}

void XHexagonTree::deferLayout(bool defer)
{
    if (defer) {
        m_bLayoutDeferred = true;
        m_pPlaceIndex = std::make_unique<XPlaceIndex>();
        QList<XHexagon*> members;
        getAllNodes(members);
        for (XHexagon* member : qAsConst(members)) {
            indexPlace(member);
        }
        m_pPlaceIndex->setHoldsCluster(true);
        return;
    }
    m_pPlaceIndex.reset();
    m_bLayoutDeferred = false;
    if (m_bLayoutOwed) {
        m_bLayoutOwed = false;
        updateLayout(true);
    }
}
