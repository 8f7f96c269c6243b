/*
 * Animates a cell's members. Expanding flies them from the root's centre out to their anchors and
 * fades them in, and reducing flies them into the root and fades them out. Hovering moves each
 * member's icon and name rectangles between a resting layout and a hovered layout. Each animation
 * drives one node property for kAnimationMs and sits in a parallel group. Each of the four kinds
 * keeps its group in its own slot: starting a kind deletes that kind's previous group and stops
 * the opposite kind's group. Groups stay alive after they stop until they are renewed, released or
 * the cell is destroyed.
 */
#include "cells/xhexagontree.h"

#include "cells/xhexagon.h"
#include "cells/xnodeanimation.h"
#include "log/xlogmanager.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {

const int kAnimationMs = 300;

// The resting rectangles come first; the hovered ones shrink the icon from 44 to 32 square and
// lift it by 3, and lift the name by 20.
const QRectF kImgRectNormal(0, 16, 44, 44);
const QRectF kImgRectShown(0, 13, 32, 32);
const QRectF kTxtRectNormal(37, 50, 47.1, 32);
const QRectF kTxtRectShown(37, 30, 47.1, 32);

QPropertyAnimation* addAnimation(QParallelAnimationGroup* group, XHexagon* target,
                                 const char* property, const QVariant& from, const QVariant& to)
{
    // No parent is given here; addAnimation makes the group the owner, so deleting the group frees
    // each animation.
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

// The icon and name of node go to their places in a hovered cell (shown) or
// back to their normal places.
void addRectAnimations(QParallelAnimationGroup* group, XHexagon* node, bool shown)
{
    // Each animation starts from the opposite fixed rectangle rather than from wherever the node
    // currently is.
    addAnimation(group, node, "imgRect", shown ? kImgRectNormal : kImgRectShown,
                 shown ? kImgRectShown : kImgRectNormal);
    addAnimation(group, node, "txtRect", shown ? kTxtRectNormal : kTxtRectShown,
                 shown ? kTxtRectShown : kTxtRectNormal);
}

// Stops the group going the other way and runs a new one in slot over nodes.
void runRectGroup(QParallelAnimationGroup* other, QParallelAnimationGroup*& slot,
                  const QList<XHexagon*>& nodes, bool shown)
{
    stopGroup(other);
    QParallelAnimationGroup* group = renewGroup(slot);
    for (XHexagon* node : nodes) {
        addRectAnimations(group, node, shown);
    }
    // KeepWhenStopped leaves the finished group in its slot, so the next renewGroup or stopGroup
    // can still reach it.
    group->start(QAbstractAnimation::KeepWhenStopped);
}

} // namespace

void XHexagonTree::expandNode()
{
    QList<XHexagon*> members;
    getAllNodes(members);
    // members is non-empty only when m_pRootNode is set, so the root is dereferenced only in that
    // case.
    if (!members.isEmpty() && !m_pRootNode->clusterHasRoot()) {
        return;
    }
    m_bIsExpand = true;
    const QList<XHexagon*> plain = plainMembers();
    for (XHexagon* node : plain) {
        node->setShowType(XHexagon::ShowType_VISIBLE);
    }
    // With no root, the flag is still set and nothing animates.
    if (!m_pRootNode) {
        return;
    }
    const QPointF start = m_pRootNode->getHeartpos();
    stopGroup(m_pReduceAnimationGroup);
    QParallelAnimationGroup* group = renewGroup(m_pExpandAnimationGroup);
    for (XHexagon* node : plain) {
        // Every member starts at the root's centre, whatever its current place, and ends on its
        // anchor.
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
    // The members are hidden at once and no group is touched, so a running expand group keeps
    // running.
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
        // Unlike expanding, each member starts from its current centre.
        addAnimation(group, node, "heartpos", node->getHeartpos(), end);
        addAnimation(group, node, "opacity", node->getOpacity(), 0.0);
    }
    m_pRootNode->startReduceArrowGroup();
    group->start(QAbstractAnimation::KeepWhenStopped);
}

void XHexagonTree::startShowAnimation()
{
    runRectGroup(m_pLeaveAnimationGroup, m_pShowAnimationGroup, plainMembers(), true);
}

void XHexagonTree::startLeaveAnimation()
{
    runRectGroup(m_pShowAnimationGroup, m_pLeaveAnimationGroup, plainMembers(), false);
}

void XHexagonTree::startNodeShowAnimation(XHexagon* node)
{
    if (!m_bIsHovered || !node) {
        return;
    }
    // This per-node group is kept in no slot and deletes itself when it ends.
    auto* group = new QParallelAnimationGroup();
    addRectAnimations(group, node, true);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void XHexagonTree::releaseAnimations()
{
    // The slots are reset to null so that the destructor's deletes and later stopGroup calls find
    // no group.
    for (QParallelAnimationGroup** slot : {&m_pShowAnimationGroup, &m_pLeaveAnimationGroup,
                                           &m_pExpandAnimationGroup, &m_pReduceAnimationGroup}) {
        if (*slot) {
            (*slot)->stop();
            delete *slot;
            *slot = nullptr;
        }
    }
}
