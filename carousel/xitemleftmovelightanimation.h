#pragma once

#include "carousel/xtimelineanimation.h"

class XThirdStatusWidget;

// Lights the layer's left half from 0.5 to 1.0 (and back, run backward)
// while a scroll burst towards the start of the list runs.
class XItemLeftMoveLightAnimation : public XTimeLineAnimation
{
    Q_OBJECT

public:
    XItemLeftMoveLightAnimation(XThirdStatusWidget* widget, QObject* parent);

protected:
    void updateValue(qreal value) override;
    double opacityAt(qreal value) const;

    XThirdStatusWidget* m_pWidget = nullptr; // not owned
    double m_dStartOpacity = 0.5;
    double m_dOpacityRange = 0.5;
};
