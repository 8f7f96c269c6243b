/*
 * Zooms its card by up to a tenth as the timeline runs.
 */
#include "carousel/xitemscaleanimation.h"

#include "carousel/xthirdstatusitem.h"

#include <QTransform>

XItemScaleAnimation::XItemScaleAnimation(XThirdStatusItem* item, QObject* parent)
    : XTimeLineAnimation(parent), m_pItem(item)
{
}

void XItemScaleAnimation::clearItem()
{
    m_pItem = nullptr;
}

void XItemScaleAnimation::updateValue(qreal value)
{
    // A card's destructor calls clearItem, so later ticks do nothing.
    if (!m_pItem) {
        return;
    }
    // A value of 0.5 gives a scale of 1.05.
    const qreal scale = 1 + 0.1 * value;
    m_pItem->setTransform(QTransform::fromScale(scale, scale));
}
