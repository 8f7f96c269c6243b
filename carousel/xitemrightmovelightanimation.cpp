/*
 * Reuses the left animation's timeline and opacity mapping and only sends the result to the right
 * light.
 */
#include "carousel/xitemrightmovelightanimation.h"

#include "carousel/xthirdstatuswidget.h"

XItemRightMoveLightAnimation::XItemRightMoveLightAnimation(XThirdStatusWidget* widget,
                                                           QObject* parent)
    : XItemLeftMoveLightAnimation(widget, parent)
{
}

void XItemRightMoveLightAnimation::updateValue(qreal value)
{
    m_pWidget->setRightLightOpacity(opacityAt(value));
}
