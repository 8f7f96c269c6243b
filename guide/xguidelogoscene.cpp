// Step 1 of the guide: drag the logo onto the root node. The scene is laid
// out from the sizes of its images, so a missing image (size 0x0) only
// shifts the pictures.

#include "guide/xguidelogoscene.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

const int kStep1Top = 303;

} // namespace

XGuideLogoScene::XGuideLogoScene(const XGuidePictures& pictures, QWidget* view)
    : XGuideScene(pictures, view)
{
}

void XGuideLogoScene::init()
{
    const int w = m_pictures.bgImage.width();
    const QSize logo = m_pictures.logoImage.size();
    const QSize dot = m_pictures.dynamicPointImage.size();
    const QSize line = m_pictures.mouseLineImage.size();
    const QSize root = m_pictures.rootNodeImage.size();
    const QSize glow = m_pictures.nodeBgImage.size();
    // The row logo, dot, mouse line, root is centred.
    const int a = (w - logo.width() - dot.width() - line.width() - root.width()) / 2;
    m_logoHome = QPoint(a, kStep1Top + (root.height() - logo.height()) / 2);
    m_logoPoint = m_logoHome;
    m_dotRect = QRect(QPoint(a + logo.width(), kStep1Top + line.height()), dot);
    m_dotHome = m_dotRect.topLeft();
    m_dotPoint = m_dotHome;
    m_mouseLinePoint = QPoint(a + logo.width() + dot.width(), kStep1Top);
    // The root sits 8 px past the end of the mouse line.
    m_rootPoint = QPoint(a + logo.width() + dot.width() + line.width() + 8, kStep1Top);
    m_rootCurrent = m_rootPoint;
    // The glow is centred under the root and straddles its bottom edge by half its own height.
    m_glowPoint = QPoint(m_rootPoint.x() + (root.width() - glow.width()) / 2,
                         kStep1Top + root.height() - glow.height() / 2);
    // The hand starts at the dot's bottom-right corner and comes back there each cycle.
    m_handStart = QPoint(m_dotRect.x() + m_dotRect.width(), m_dotRect.y() + m_dotRect.height());
    m_handPoint = m_handStart;
    // Every alpha, counter and direction flag is reset, so init can restart the step after an
    // earlier run.
    m_handAlpha = 255;
    m_glowAlpha = 120;
    m_bGlowFalling = true;
    m_bDotShrinking = true;
    m_glowTicks = 0;
    m_dotTicks = 0;
    m_hexagonAlpha = 0;
    m_absorbTicks = 0;
}

void XGuideLogoScene::finish()
{
    m_rootCurrent = m_rootPoint;
    // The root ends with its left edge at the background's centre, a sixth of the distance per
    // move. Example: a root at 590 with centre 500 gives a step of 15 and six moves.
    m_rootTarget = QPoint(m_pictures.bgImage.width() / 2, kStep1Top);
    m_rootStep = std::abs(m_rootTarget.x() - m_rootCurrent.x()) / 6;
    m_hexagonAlpha = 0;
    m_alphaStep = 42;
    m_absorbTicks = 0;
    // The hexagon sits flush against the root's left edge and follows it.
    m_hexagonPoint = QPoint(m_rootCurrent.x() - m_pictures.logoHexagonImage.width(), kStep1Top);
}

void XGuideLogoScene::animate(bool done)
{
    const XGuideImage& rootImage = m_pictures.rootNodeImage;
    if (done) {
        const XGuideImage& hexagon = m_pictures.logoHexagonImage;
        // The absorb advances only on ticks that countTick lets through, and stops, repainting
        // nothing, once the root is at its target.
        if (!countTick(m_absorbTicks, 3) || m_rootCurrent.x() == m_rootTarget.x()) {
            return;
        }
        m_pView->update(rootImage.rect(m_rootCurrent));
        // Moves left, clamped so that it never passes the target.
        m_rootCurrent.setX(std::max(m_rootTarget.x(), m_rootCurrent.x() - m_rootStep));
        m_pView->update(hexagon.rect(m_hexagonPoint));
        m_hexagonPoint = QPoint(m_rootCurrent.x() - hexagon.width(), kStep1Top);
        m_hexagonAlpha = std::min(255, m_hexagonAlpha + m_alphaStep);
        m_pView->update(hexagon.rect(m_hexagonPoint));
        // Both old and new rects of both pictures are repainted, so neither leaves a trail.
        m_pView->update(rootImage.rect(m_rootCurrent));
        return;
    }

    // The hand walks along the line to the root and fades out over its left half.
    const XGuideImage& hand = m_pictures.handImage;
    m_pView->update(hand.rect(m_handPoint));
    const int rootX = m_rootPoint.x();
    // Three phases: 8 px per tick up to the root's left edge; then 2 px per tick while fading by
    // 15 over the root's left half (255 reaches 0 in 17 ticks); then back to the start at full
    // alpha.
    if (m_handPoint.x() < rootX) {
        m_handPoint.rx() += 8;
    } else if (m_handPoint.x() > rootX && m_handPoint.x() < rootX + rootImage.width() / 2) {
        m_handPoint.rx() += 2;
        m_handAlpha = std::max(0, m_handAlpha - 15);
    } else {
        m_handPoint = m_handStart;
        m_handAlpha = 255;
    }
    m_pView->update(hand.rect(m_handPoint));

    if (countTick(m_glowTicks, 4)) {
        pulseGlow(m_glowAlpha, m_bGlowFalling);
        m_pView->update(m_pictures.nodeBgImage.rect(m_glowPoint));
    }

    if (countTick(m_dotTicks, 4)) {
        // k is the dot point's inset from its rectangle's corner. It grows to a sixth of the
        // width, then shrinks to 0. paint draws a ring of width minus 2k from that point, so it
        // breathes about a fixed centre; e.g. width 36 gives sizes from 36 down to 24.
        int k = m_dotPoint.x() - m_dotRect.x();
        const int limit = m_dotRect.width() / 6;
        if (m_bDotShrinking && k < limit) {
            ++k;
            m_bDotShrinking = k < limit;
        } else {
            --k;
            if (k < 0) {
                k = 0;
                m_bDotShrinking = true;
            }
        }
        m_dotPoint = m_dotRect.topLeft() + QPoint(k, k);
        // One pixel wider on each side, to cover the ring's pen.
        m_pView->update(m_dotRect.adjusted(-1, -1, 1, 1));
    }

    m_pView->update(m_pictures.mouseLineImage.rect(m_mouseLinePoint));
}

void XGuideLogoScene::paint(QPainter& painter, bool done, bool windowDragging) const
{
    // After the drop, only the sliding root and the fading hexagon are drawn.
    if (done) {
        painter.drawImage(m_rootCurrent, m_pictures.rootNodeImage.image());
        drawWithAlpha(painter, m_hexagonPoint, m_pictures.logoHexagonImage.image(), m_hexagonAlpha);
        return;
    }
    // While the logo is dragged, the dot, the line and the hand are hidden, unless the window
    // itself is being dragged.
    const bool dragging = m_bLogoDragging && !windowDragging;
    if (!dragging) {
        const int k = m_dotPoint.x() - m_dotRect.x();
        const int size = m_dotRect.width() - 2 * k;
        const QRect ring(m_dotPoint, QSize(size, size));
        painter.save();
        painter.setPen(QPen(QBrush(QColor(255, 255, 255, 100)), 1, Qt::SolidLine, Qt::SquareCap,
                            Qt::BevelJoin));
        painter.drawEllipse(ring);
        painter.setBrush(QBrush(QColor(255, 255, 255, 100), Qt::SolidPattern));
        // The inner disc is inset 6 px from the ring on each side; the brush is set only for it.
        painter.drawEllipse(ring.adjusted(6, 6, -6, -6));
        painter.restore();
        painter.drawImage(m_mouseLinePoint, m_pictures.mouseLineImage.image());
    }
    // Glow first, then root, then logo, so the dragged logo stays above the root.
    drawWithAlpha(painter, m_glowPoint, m_pictures.nodeBgImage.image(), m_glowAlpha);
    painter.drawImage(m_rootCurrent, m_pictures.rootNodeImage.image());
    painter.drawImage(m_logoPoint, m_pictures.logoImage.image());
    if (!dragging) {
        drawWithAlpha(painter, m_handPoint, m_pictures.handImage.image(), m_handAlpha);
    }
}

void XGuideLogoScene::press(QPoint cursor, QPoint globalPos)
{
    if (m_pictures.logoImage.hitTest(m_logoPoint, cursor)) {
        m_bLogoDragging = true;
        // Global minus window position: drag subtracts it from later global positions to get the
        // logo's window position.
        m_dragOffset = globalPos - m_logoPoint;
    }
}

void XGuideLogoScene::drag(QPoint globalPos)
{
    const XGuideImage& logo = m_pictures.logoImage;
    const QRect old = logo.rect(m_logoPoint);
    QPoint point = globalPos - m_dragOffset;
    // Keeps the logo inside the window across, and between kDragStrip and the bottom edge down; a
    // window narrower than the logo pins it at x 0.
    point.setX(std::max(0, std::min(point.x(), m_pView->width() - logo.width())));
    point.setY(std::max(kDragStrip, std::min(point.y(), m_pView->height() - logo.height())));
    m_logoPoint = point;
    m_pView->update(old);
    m_pView->update(logo.rect(m_logoPoint));
}

bool XGuideLogoScene::drop(QPoint cursor)
{
    // The drag ends whether or not the drop lands; the root is tested where it currently stands.
    m_bLogoDragging = false;
    return m_pictures.rootNodeImage.hitTest(m_rootCurrent, cursor);
}

void XGuideLogoScene::endDrag()
{
    m_bLogoDragging = false;
}
