#pragma once

#include "guide/xguidescene.h"

#include <QPoint>

class QPainter;

// The guide's second step: the root node right-clicked, then the first row of
// the menu picture that shows; a second root then fades in beside the first.
// Owns the scene's points, pulses and the menu; the guide says whether the
// step is done.
class XGuideMenuScene : public XGuideScene
{
public:
    XGuideMenuScene(const XGuidePictures& pictures, QWidget* view);

    // The scene from its start, the menu hidden.
    void init();
    // The menu row was clicked: the new cell starts.
    void finish();
    // One timer tick; done: the new cell fades in.
    void animate(bool done);
    void paint(QPainter& painter, bool done) const;

    // A right press and release at cursor (window coordinates) on the root
    // show the menu.
    void pressRoot(QPoint cursor);
    void releaseRoot(QPoint cursor);
    // A left press and release on the menu's first row, "新建收纳格"; true
    // when both landed on it.
    void pressMenuRow(QPoint cursor);
    bool releaseMenuRow(QPoint cursor) const;

private:
    friend class TestGuide;

    bool onMenuRow(QPoint cursor) const;

    // The scene.
    QPoint m_glowPoint;
    QPoint m_rootPoint;
    QPoint m_mousePoint;
    QPoint m_mouseNightPoint;
    QPoint m_handPoint;
    int m_glowAlpha = 120;
    int m_mouseNightAlpha = 255;
    int m_glowTicks = 0;
    bool m_bGlowFalling = true;
    int m_mouseNightTicks = 0;
    bool m_bMouseNightFalling = true;
    bool m_bMenuShown = false;
    QPoint m_menuPoint;
    int m_menuAlpha = 0;
    int m_menuHandAlpha = 0;
    QPoint m_menuHandStart;
    QPoint m_menuHandPoint;
    QPoint m_menuHandTarget;
    int m_moves = 20;
    int m_menuAlphaStep = 12;
    int m_menuHandAlphaStep = 12;
    int m_ticks = 0;
    // The new cell.
    QPoint m_rootCurrent;
    QPoint m_rootTarget;
    QPoint m_secondRootPoint;
    int m_secondRootAlpha = 0;
    int m_rootStep = 0;
    int m_alphaStep = 25;

    // Once set, these stay set.
    bool m_bRootRightPressed = false;
    bool m_bMenuRowPressed = false;
};
