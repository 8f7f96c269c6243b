#pragma once

#include "carousel/xitemleftmovelightanimation.h"

// The same light for the right half, for bursts towards the end of the list.
class XItemRightMoveLightAnimation : public XItemLeftMoveLightAnimation
{
    Q_OBJECT

public:
    XItemRightMoveLightAnimation(XThirdStatusWidget* widget, QObject* parent);

protected:
    void updateValue(qreal value) override;
};
