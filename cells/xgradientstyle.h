#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

// A linear gradient relative to a rectangle: the start and end points are
// fractions of the rectangle's width and height, kept within 0 to 1.
struct XGradientStyle
{
    XGradientStyle() = default;
    XGradientStyle(QColor startColor, QColor endColor, double x1, double y1, double x2, double y2,
                   int spread = QGradient::PadSpread);

    // The gradient laid over rect, ready for a pen or a brush.
    QLinearGradient gradientFor(const QRectF& rect) const;

    QColor startColor;
    QColor endColor;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    int spread = QGradient::PadSpread;
};
