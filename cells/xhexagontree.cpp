#include "cells/xhexagontree.h"

#include "cells/datarootpaths.h"
#include "cells/xhexagon.h"
#include "cells/xnodeanimation.h"
#include "cells/xplaceindex.h"
#include "log/xlogmanager.h"

#include <QDir>
#include <QFile>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStringBuilder>

namespace {

const int kAnimationMs = 300;

const QRectF kImgRectNormal(0, 16, 44, 44);
const QRectF kImgRectShown(0, 13, 32, 32);
const QRectF kTxtRectNormal(37, 50, 47.1, 32);
const QRectF kTxtRectShown(37, 30, 47.1, 32);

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

QPropertyAnimation* addAnimation(QParallelAnimationGroup* group, XHexagon* target,
                                 const char* property, const QVariant& from, const QVariant& to)
{
    auto* animation = new XNodeAnimation(target, property);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    group->addAnimation(animation);
    return animation;
}

// Deletes the group in slot (stopping it when it runs) and puts a new one there.
QParallelAnimationGroup* renewGroup(QParallelAnimationGroup*& slot)
{
    delete slot;
    slot = new QParallelAnimationGroup();
    return slot;
}

void stopGroup(QParallelAnimationGroup* group)
{
    if (group) {
        group->stop();
    }
}

} // namespace

// ---- construction --------------------------------------------------------

XHexagonTree::XHexagonTree(XCellHost* owner, XHexagon* root)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this)), m_pRootNode(root)
{
    if (m_pRootNode) {
        m_pRootNode->setNodeTree(this);
    }
}

XHexagonTree::XHexagonTree(QString name, XCellHost* owner, QPointF centre)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this))
{
    initRoot(name,
             XHexagon::createHexagon(m_pOwnerWnd, this, centre, 37,
                                     QBrush(QColor(0, 0, 0, 50), Qt::SolidPattern),
                                     QPen(QColor(0, 156, 255, 125))),
             true, false);
}

XHexagonTree::XHexagonTree(QString name, XCellHost* owner, QPointF centre, qreal radius,
                           QBrush brush, QPen pen, bool makeDir)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this))
{
    initRoot(name, XHexagon::createHexagon(m_pOwnerWnd, this, centre, radius, brush, pen), makeDir,
             true);
}

XHexagonTree::XHexagonTree(QString name, XCellHost* owner, QPointF centre, qreal radius,
                           bool makeDir)
    : m_pOwnerWnd(owner), m_strTreeKey(XHexagon::makeObjectKey(this))
{
    initRoot(name, XHexagon::createHexagon(m_pOwnerWnd, this, centre, radius), makeDir, true);
}

void XHexagonTree::initRoot(QString name, XHexagon* root, bool makeDir, bool numbered)
{
    m_pRootNode = root;
    root->setRootNode(true);
    root->setBorderGradient(
        XGradientStyle(QColor(0, 250, 255, 128), QColor(0, 156, 255, 179), 1, 0, 0, 1, 0));
    if (!makeDir) {
        return;
    }
    const QString base = configFolderPath() + "/";
    if (name.isEmpty()) {
        name = QStringLiteral("新分类");
    }
    // A plain file of a candidate's name counts as taken too.
    if (numbered && QDir(base + name).exists()) {
        for (qint64 n = 1;; ++n) {
            const QString candidate = name + "(" + QString::number(n) + ")";
            if (!QFile::exists(base + candidate)) {
                name = candidate;
                break;
            }
        }
    }
    if (!QDir(base + name).exists()) {
        QDir().mkdir(base + name);
    }
    root->setText(name);
}

XHexagonTree::~XHexagonTree()
{
    delete m_pRootNode;
    delete m_pShowAnimationGroup;
    delete m_pLeaveAnimationGroup;
    delete m_pExpandAnimationGroup;
    delete m_pReduceAnimationGroup;
}

// ---- queries -------------------------------------------------------------

QString XHexagonTree::getRootNodeName() const
{
    return hasRootNode() ? m_pRootNode->getText() : QString();
}

bool XHexagonTree::hasRootNode() const
{
    return m_pRootNode && m_pRootNode->isRootNode();
}

void XHexagonTree::getAllNodes(QList<XHexagon*>& list) const
{
    if (m_pRootNode) {
        m_pRootNode->getNodeList(list);
    }
}

bool XHexagonTree::hasNode(XHexagon* node) const
{
    if (!node || !m_pRootNode) {
        return false;
    }
    if (m_pPlaceIndex && m_pPlaceIndex->holdsCluster()) {
        return m_pPlaceIndex->contains(node);
    }
    return m_pRootNode->clusterHas([node](const XHexagon* member) { return member == node; });
}

XHexagon* XHexagonTree::hitNode(QPointF point) const
{
    return m_pRootNode ? m_pRootNode->hitNode(point) : nullptr;
}

bool XHexagonTree::checkNearReducedRoot(XHexagon* node) const
{
    if (!m_pRootNode || m_bIsExpand) {
        return false;
    }
    return m_pRootNode->isNearRoot(node);
}

QList<XHexagon*> XHexagonTree::plainMembers() const
{
    QList<XHexagon*> members;
    getAllNodes(members);
    QList<XHexagon*> plain;
    for (XHexagon* node : qAsConst(members)) {
        if (!node->isRootNode()) {
            plain.append(node);
        }
    }
    return plain;
}

// ---- layout --------------------------------------------------------------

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

// ---- painting and animations ---------------------------------------------

void XHexagonTree::draw(QPainter* painter)
{
    if (!m_pRootNode) {
        return;
    }
    m_pRootNode->setMarkFlag(XHexagon::MarkFlag_Paint, true);
    m_pRootNode->draw(painter);
    // The root once more, above the members next to it.
    m_pRootNode->setMarkFlag(XHexagon::MarkFlag_Paint, false);
    m_pRootNode->draw(painter);
}

void XHexagonTree::expandNode()
{
    QList<XHexagon*> members;
    getAllNodes(members);
    if (!members.isEmpty() && !m_pRootNode->clusterHasRoot()) {
        return;
    }
    m_bIsExpand = true;
    const QList<XHexagon*> plain = plainMembers();
    for (XHexagon* node : plain) {
        node->setShowType(XHexagon::ShowType_VISIBLE);
    }
    if (!m_pRootNode) {
        return;
    }
    const QPointF start = m_pRootNode->getHeartpos();
    stopGroup(m_pReduceAnimationGroup);
    QParallelAnimationGroup* group = renewGroup(m_pExpandAnimationGroup);
    for (XHexagon* node : plain) {
        addAnimation(group, node, "heartpos", start, node->getAnchorPos());
        addAnimation(group, node, "opacity", node->getOpacity(), 1.0);
    }
    m_pRootNode->startExpandArrowGroup();
    group->start(QAbstractAnimation::KeepWhenStopped);
}

void XHexagonTree::reduceNode(bool animate)
{
    QList<XHexagon*> members;
    getAllNodes(members);
    if (!members.isEmpty() && !m_pRootNode->clusterHasRoot()) {
        return;
    }
    m_bIsExpand = false;
    const QList<XHexagon*> plain = plainMembers();
    if (!animate) {
        for (XHexagon* node : plain) {
            node->setShowType(XHexagon::ShowType_GONE);
            writeLog("MyLog XHexagonTree::reduceNode()---XHexagon::ShowType_GONE" + node->getText(),
                     LogLevel_Normal);
        }
        return;
    }
    if (!m_pRootNode) {
        return;
    }
    // The members stay visible while they fly in; each hides itself when its
    // opacity reaches 0 in the collapsed cell.
    const QPointF end = m_pRootNode->getHeartpos();
    stopGroup(m_pExpandAnimationGroup);
    QParallelAnimationGroup* group = renewGroup(m_pReduceAnimationGroup);
    for (XHexagon* node : plain) {
        addAnimation(group, node, "heartpos", node->getHeartpos(), end);
        addAnimation(group, node, "opacity", node->getOpacity(), 0.0);
    }
    m_pRootNode->startReduceArrowGroup();
    group->start(QAbstractAnimation::KeepWhenStopped);
}

void XHexagonTree::startShowAnimation()
{
    stopGroup(m_pLeaveAnimationGroup);
    QParallelAnimationGroup* group = renewGroup(m_pShowAnimationGroup);
    for (XHexagon* node : plainMembers()) {
        addAnimation(group, node, "imgRect", kImgRectNormal, kImgRectShown);
        addAnimation(group, node, "txtRect", kTxtRectNormal, kTxtRectShown);
    }
    group->start(QAbstractAnimation::KeepWhenStopped);
}

void XHexagonTree::startLeaveAnimation()
{
    stopGroup(m_pShowAnimationGroup);
    QParallelAnimationGroup* group = renewGroup(m_pLeaveAnimationGroup);
    for (XHexagon* node : plainMembers()) {
        addAnimation(group, node, "imgRect", kImgRectShown, kImgRectNormal);
        addAnimation(group, node, "txtRect", kTxtRectShown, kTxtRectNormal);
    }
    group->start(QAbstractAnimation::KeepWhenStopped);
}

void XHexagonTree::startNodeShowAnimation(XHexagon* node)
{
    if (!m_bIsHovered || !node) {
        return;
    }
    auto* group = new QParallelAnimationGroup();
    addAnimation(group, node, "imgRect", kImgRectNormal, kImgRectShown);
    addAnimation(group, node, "txtRect", kTxtRectNormal, kTxtRectShown);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void XHexagonTree::releaseAnimations()
{
    for (QParallelAnimationGroup** slot : {&m_pShowAnimationGroup, &m_pLeaveAnimationGroup,
                                           &m_pExpandAnimationGroup, &m_pReduceAnimationGroup}) {
        if (*slot) {
            (*slot)->stop();
            delete *slot;
            *slot = nullptr;
        }
    }
}

bool XHexagonTree::renameRootNode(QString name, bool checkDir)
{
    if (!hasRootNode()) {
        return false;
    }
    for (const QChar c : QStringLiteral("\\/:*?\"<>|")) {
        name.remove(c, Qt::CaseSensitive);
    }
    if (name.isEmpty()) {
        writeLog("renameRootName: node name cann't be empty!", LogLevel_Warning);
        return false;
    }
    // Tested with the cleaned name: that is the folder the cell would use.
    if (checkDir && QDir(configEntryPath(name) + "/").exists()) {
        writeLog("renameRootNode: rename nodeName idr is exists!", LogLevel_Warning);
        return false;
    }
    m_pRootNode->setText(name);
    return true;
}
