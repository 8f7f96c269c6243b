#pragma once

#include "carousel/xtimelineanimation.h"

class XThirdStatusItem;

// Grows a card from 1.0 to 1.1 about its anchor (and back, run backward).
class XItemScaleAnimation : public XTimeLineAnimation
{
    Q_OBJECT

public:
    XItemScaleAnimation(XThirdStatusItem* item, QObject* parent);

    // The card goes: later ticks change nothing.
    void clearItem();

protected:
    void updateValue(qreal value) override;

private:
    XThirdStatusItem* m_pItem = nullptr; // not owned
};
