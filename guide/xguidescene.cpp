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

void XGuideScene::pulseGlow(int& alpha, bool& falling)
{
    if (falling) {
        if (alpha > 0) {
            alpha -= 8;
        }
        if (alpha <= 50) {
            alpha = 50;
            falling = false;
        }
    } else {
        alpha += 8;
        if (alpha >= 120) {
            alpha = 120;
            falling = true;
        }
    }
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
