/*
 * Moves each card between its start and end slot on every timeline tick. setMoveData loads the
 * card and slot lists, the timeline's updates call updateValue, and stopAndClear ends a running
 * move.
 */
#include "carousel/xitemmoveanimation.h"

#include "carousel/xthirdstatusitem.h"

namespace {

// Rounds to the nearest integer by adding 0.5 before truncating: from 100 to 141 at 0.5 gives
// 120.5 + 0.5, which is 121.
int between(int from, int to, qreal value)
{
    return int(from + (to - from) * value + 0.5);
}

} // namespace

XItemMoveAnimation::XItemMoveAnimation(QObject* parent) : XTimeLineAnimation(parent) {}

void XItemMoveAnimation::setMoveData(const QList<XThirdStatusItem*>& items,
                                     const QList<XThirdStatusSlot>& startSlots,
                                     const QList<XThirdStatusSlot>& endSlots)
{
    m_itemList = items;
    m_startSlotList = startSlots;
    m_endSlotList = endSlots;
}

void XItemMoveAnimation::stopAndClear()
{
    // A move that is not running keeps its lists, so a finished move's data stays until
    // setMoveData replaces it.
    if (state() != QTimeLine::Running) {
        return;
    }
    stop();
    m_itemList.clear();
    m_startSlotList.clear();
    m_endSlotList.clear();
}

void XItemMoveAnimation::updateValue(qreal value)
{
    for (int i = 0; i < m_itemList.size(); ++i) {
        XThirdStatusItem* card = m_itemList.at(i);
        const XThirdStatusSlot& s = m_startSlotList.at(i);
        const XThirdStatusSlot& e = m_endSlotList.at(i);
        // Width, font size and icon size are whole pixels, so they are rounded, while position and
        // rotation stay fractional.
        card->setCardWidth(between(s.width, e.width, value));
        card->setFontPixelSize(between(s.fontSize, e.fontSize, value));
        card->setIconSize(between(s.iconSize, e.iconSize, value));
        card->setPos(s.x + (e.x - s.x) * value, s.y + (e.y - s.y) * value);
        card->setRotation(s.rotation + (e.rotation - s.rotation) * value);
    }
}
