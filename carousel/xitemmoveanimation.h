#pragma once

#include "carousel/xthirdstatusslot.h"
#include "carousel/xtimelineanimation.h"

#include <QList>

class XThirdStatusItem;

// Glides cards from their start slots to their end slots, sizes included.
class XItemMoveAnimation : public XTimeLineAnimation
{
    Q_OBJECT

public:
    explicit XItemMoveAnimation(QObject* parent);

    // Both slot lists hold at least as many entries as the card list.
    void setMoveData(const QList<XThirdStatusItem*>& items,
                     const QList<XThirdStatusSlot>& startSlots,
                     const QList<XThirdStatusSlot>& endSlots);
    // Stops a running move and forgets its cards; a move that is not running
    // keeps its lists.
    void stopAndClear();

protected:
    void updateValue(qreal value) override;

private:
    QList<XThirdStatusItem*> m_itemList; // not owned
    QList<XThirdStatusSlot> m_startSlotList;
    QList<XThirdStatusSlot> m_endSlotList;
};
