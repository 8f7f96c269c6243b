/*
 * Small moves the guide's scenes share: drawing an image at an alpha of 0 to 255, stepping an
 * alpha that bounces between two bounds, and a counter that fires once per period of ticks.
 */
#include "guide/xguidescene.h"

#include <QPainter>

XGuideScene::XGuideScene(const XGuidePictures& pictures, QWidget* view)
    : m_pictures(pictures), m_pView(view)
{
}

void XGuideScene::drawWithAlpha(QPainter& painter, QPoint point, const QImage& image, int alpha)
{
    const qreal old = painter.opacity();
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(point, image);
    painter.setOpacity(old);
}

void XGuideScene::pulse(int& alpha, bool& falling, int low, int high, int step)
{
    if (falling) {
        if (alpha > 0) {
            alpha -= step;
        }
        if (alpha <= low) {
            alpha = low;
            falling = false;
        }
    } else {
        alpha += step;
        if (alpha >= high) {
            alpha = high;
            falling = true;
        }
    }
}

void XGuideScene::pulseGlow(int& alpha, bool& falling)
{
    // From 120 and falling, eight steps reach 56; the ninth clamps to 50 and turns the pulse
    // upward.
    pulse(alpha, falling, 50, 120, 8);
}

bool XGuideScene::countTick(int& counter, int period)
{
    if (counter >= period - 1) {
        counter = 0;
        return true;
    }
    ++counter;
    return false;
}
