/*
 * Drives the widget's left light opacity from the timeline's progress value.
 */
#include "carousel/xitemleftmovelightanimation.h"

#include "carousel/xthirdstatuswidget.h"

XItemLeftMoveLightAnimation::XItemLeftMoveLightAnimation(XThirdStatusWidget* widget,
                                                         QObject* parent)
    : XTimeLineAnimation(parent), m_pWidget(widget)
{
}

// Maps progress linearly: 0 gives the start value 0.5, 1 gives 0.5 + 0.5 = 1.0, and 0.5 gives
// 0.75.
double XItemLeftMoveLightAnimation::opacityAt(qreal value) const
{
    return m_dOpacityRange * value + m_dStartOpacity;
}

void XItemLeftMoveLightAnimation::updateValue(qreal value)
{
    m_pWidget->setLeftLightOpacity(opacityAt(value));
}
