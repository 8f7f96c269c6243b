#pragma once

#include "guide/xguidepictures.h"

#include <QImage>
#include <QPoint>

class QPainter;
class QWidget;

// What the guide's scenes share: the pictures they draw and the window they
// draw on and repaint (both the guide's, which outlive the scenes), and the
// small moves of their animations.
class XGuideScene
{
public:
    // Presses this close to the window's top move the window; the logo stays below it.
    static constexpr int kDragStrip = 40;

protected:
    XGuideScene(const XGuidePictures& pictures, QWidget* view);

    static void drawWithAlpha(QPainter& painter, QPoint point, const QImage& image, int alpha);
    // An alpha that pulses between low and high, one move of step per call.
    static void pulse(int& alpha, bool& falling, int low, int high, int step);
    // The root's glow, between 50 and 120.
    static void pulseGlow(int& alpha, bool& falling);
    // True on every period-th call: the counter runs 0 .. period - 1.
    static bool countTick(int& counter, int period);

    const XGuidePictures& m_pictures;
    QWidget* m_pView;
};
