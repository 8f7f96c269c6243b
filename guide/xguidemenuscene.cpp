// Step 2 of the guide: right-click the root, then the menu picture's first
// row. The scene is laid out from the sizes of its images, so a missing image
// (size 0x0) only shifts the pictures.

#include "guide/xguidemenuscene.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

const int kStep2Top = 271;

} // namespace

XGuideMenuScene::XGuideMenuScene(const XGuidePictures& pictures, QWidget* view)
    : XGuideScene(pictures, view)
{
}

void XGuideMenuScene::init()
{
    const int w = m_pictures.bgImage.width();
    const QSize root = m_pictures.rootNodeImage.size();
    const QSize glow = m_pictures.nodeBgImage.size();
    const QSize menu = m_pictures.rMenuImage.size();
    // The glow, the root and the mouse are each centred horizontally on the background.
    m_glowPoint = QPoint((w - glow.width()) / 2, kStep2Top + root.height() - glow.height() / 2);
    m_glowAlpha = 120;
    m_bGlowFalling = true;
    m_rootPoint = QPoint((w - root.width()) / 2, kStep2Top);
    m_rootCurrent = m_rootPoint;
    m_mousePoint = QPoint((w - m_pictures.mouseImage.width()) / 2, kStep2Top + root.height());
    m_mouseNightPoint = m_mousePoint + QPoint(1, 37);
    m_mouseNightAlpha = 255;
    m_bMouseNightFalling = true;
    // The hand rests 15 px inside the root's right edge, halfway down; the menu opens with its
    // top-left corner there.
    m_handPoint = QPoint(m_rootPoint.x() + root.width() - 15, kStep2Top + root.height() / 2);
    m_menuPoint = m_handPoint;
    m_menuAlpha = 0;
    m_bMenuShown = false;
    // The menu hand starts an eighth of the menu's height lower and moves right to 20 px short of
    // the menu's right edge in m_moves equal steps. Example: a menu 220 wide gives 10 px over 20
    // moves.
    m_menuHandStart = QPoint(m_handPoint.x(), m_handPoint.y() + menu.height() / 8);
    m_menuHandPoint = m_menuHandStart;
    m_menuHandTarget = QPoint(m_menuHandStart.x() + menu.width() - 20, m_menuHandStart.y());
    m_menuHandAlpha = 0;
    m_moves = 20;
    m_menuAlphaStep = 12;
    m_menuHandAlphaStep = 12;
    m_glowTicks = 0;
    m_mouseNightTicks = 0;
    // Resets the counters, alphas and menu, but not the press flags.
    m_ticks = 0;
    m_secondRootAlpha = 0;
}

void XGuideMenuScene::finish()
{
    const int half = m_pictures.bgImage.width() / 2;
    const int rootWidth = m_pictures.rootNodeImage.width();
    m_rootCurrent = m_rootPoint;
    // The two roots end 60 px apart and symmetric about the centre. Example: background 1000 and
    // root 120 at 440 give target 350 and step 9, so ten moves.
    m_rootTarget = QPoint(half - rootWidth - 30, kStep2Top);
    m_rootStep = std::abs(half - (m_rootPoint.x() + rootWidth + 30)) / 10;
    m_secondRootPoint = QPoint(half + 30, kStep2Top);
    m_secondRootAlpha = 0;
    // At 25 per tick the second root reaches 255 on the eleventh tick.
    m_alphaStep = 25;
}

void XGuideMenuScene::animate(bool done)
{
    if (done) {
        const XGuideImage& root = m_pictures.rootNodeImage;
        m_pView->update(root.rect(m_rootCurrent));
        m_pView->update(root.rect(m_secondRootPoint));
        // Moves left only until the target, clamped so that it never passes it; the second root
        // stays put while it fades in.
        if (m_rootCurrent.x() != m_rootTarget.x()) {
            m_rootCurrent.rx() -= m_rootStep;
            if (m_rootCurrent.x() < m_rootTarget.x()) {
                m_rootCurrent.setX(m_rootTarget.x());
            }
        }
        m_secondRootAlpha = std::min(255, m_secondRootAlpha + m_alphaStep);
        m_pView->update(root.rect(m_rootCurrent));
        m_pView->update(root.rect(m_secondRootPoint));
        return;
    }

    if (countTick(m_glowTicks, 4)) {
        pulseGlow(m_glowAlpha, m_bGlowFalling);
        m_pView->update(m_pictures.nodeBgImage.rect(m_glowPoint));
    }

    if (countTick(m_mouseNightTicks, 3)) {
        pulse(m_mouseNightAlpha, m_bMouseNightFalling, 0, 255, 15);
        m_pView->update(m_pictures.mouseNightImage.rect(m_mouseNightPoint));
    }

    // The menu animates only once it is shown, on ticks that countTick lets through.
    if (m_bMenuShown && countTick(m_ticks, 2)) {
        const XGuideImage& menu = m_pictures.rMenuImage;
        const XGuideImage& hand = m_pictures.handImage;
        m_pView->update(menu.rect(m_menuPoint));
        m_pView->update(hand.rect(m_menuHandPoint));
        // The menu fades in first, 12 per step and 22 steps to full; only then does the hand move
        // and fade in.
        if (m_menuAlpha < 255) {
            m_menuAlpha = std::min(255, m_menuAlpha + m_menuAlphaStep);
        } else if (m_menuHandPoint.x() != m_menuHandTarget.x()) {
            const QPoint step((m_menuHandTarget.x() - m_menuHandStart.x()) / m_moves,
                              (m_menuHandTarget.y() - m_menuHandStart.y()) / m_moves);
            m_menuHandPoint += step;
            // A step of 0 or less, from a menu too narrow, would never reach the target, so the
            // hand jumps there; an overshoot is clamped the same way.
            if (step.x() <= 0 || m_menuHandPoint.x() >= m_menuHandTarget.x()) {
                m_menuHandPoint = m_menuHandTarget;
            }
            m_menuHandAlpha = std::min(255, m_menuHandAlpha + m_menuHandAlphaStep);
        }
        m_pView->update(menu.rect(m_menuPoint));
        m_pView->update(hand.rect(m_menuHandPoint));
    }
}

void XGuideMenuScene::paint(QPainter& painter, bool done) const
{
    const QImage& root = m_pictures.rootNodeImage.image();
    if (done) {
        painter.drawImage(m_rootCurrent, root);
        drawWithAlpha(painter, m_secondRootPoint, root, m_secondRootAlpha);
        return;
    }
    drawWithAlpha(painter, m_glowPoint, m_pictures.nodeBgImage.image(), m_glowAlpha);
    painter.drawImage(m_rootPoint, root);
    painter.drawImage(m_mousePoint, m_pictures.mouseImage.image());
    drawWithAlpha(painter, m_mouseNightPoint, m_pictures.mouseNightImage.image(),
                  m_mouseNightAlpha);
    const QImage& hand = m_pictures.handImage.image();
    // Before the menu shows, a still hand points at the root; afterwards, the menu and its moving
    // hand draw with their own alphas.
    if (!m_bMenuShown) {
        painter.drawImage(m_handPoint, hand);
    } else {
        drawWithAlpha(painter, m_menuPoint, m_pictures.rMenuImage.image(), m_menuAlpha);
        drawWithAlpha(painter, m_menuHandPoint, hand, m_menuHandAlpha);
    }
}

void XGuideMenuScene::pressRoot(QPoint cursor)
{
    // A press counts only on the root, and only while the menu is hidden.
    if (!m_bMenuShown && m_pictures.rootNodeImage.hitTest(m_rootPoint, cursor)) {
        m_bRootRightPressed = true;
    }
}

void XGuideMenuScene::releaseRoot(QPoint cursor)
{
    // The release must also land on the root after a counted press; the whole window is then
    // repainted.
    if (m_bRootRightPressed && m_pictures.rootNodeImage.hitTest(m_rootPoint, cursor)) {
        m_bMenuShown = true;
        m_pView->update();
    }
}

void XGuideMenuScene::pressMenuRow(QPoint cursor)
{
    // Presses made before the menu shows are ignored.
    if (m_bMenuShown && onMenuRow(cursor)) {
        m_bMenuRowPressed = true;
    }
}

bool XGuideMenuScene::releaseMenuRow(QPoint cursor) const
{
    // Changes nothing; the caller acts on the result.
    return m_bMenuShown && m_bMenuRowPressed && onMenuRow(cursor);
}

bool XGuideMenuScene::onMenuRow(QPoint cursor) const
{
    // The picture's first row is its top quarter.
    const XGuideImage& menu = m_pictures.rMenuImage;
    return menu.hitTest(m_menuPoint, cursor, menu.height() / 4);
}
