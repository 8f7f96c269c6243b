/*
 * Builds linear gradients laid over a rectangle: the constructor clamps the end points into 0 to
 * 1, and gradientFor only scales them by the rectangle's size.
 */
#include "cells/xgradientstyle.h"

#include <QtGlobal>

namespace {

double clampFraction(double v)
{
    return qBound(0.0, v, 1.0);
}

} // namespace

XGradientStyle::XGradientStyle(QColor startColor, QColor endColor, double x1, double y1, double x2,
                               double y2, int spread)
    : startColor(startColor), endColor(endColor), x1(clampFraction(x1)), y1(clampFraction(y1)),
      x2(clampFraction(x2)), y2(clampFraction(y2)), spread(spread)
{
}

QLinearGradient XGradientStyle::gradientFor(const QRectF& rect) const
{
    // Each fraction scales from the rectangle's corner: with rect (10, 20, 100, 50) and x1 0.5,
    // the start's x is 10 + 100 * 0.5 = 60.
    QLinearGradient gradient(rect.left() + rect.width() * x1, rect.top() + rect.height() * y1,
                             rect.left() + rect.width() * x2, rect.top() + rect.height() * y2);
    gradient.setColorAt(0, startColor);
    gradient.setColorAt(1, endColor);
    // The spread is kept as an int and cast back here.
    gradient.setSpread(static_cast<QGradient::Spread>(spread));
    return gradient;
}
