#pragma once

#include "guide/xguidescene.h"

#include <QPoint>
#include <QRect>

class QPainter;

// The guide's first step: the logo dragged onto the root node, which then
// absorbs it. Owns the scene's points, pulses and the logo's drag; the guide
// says whether the step is done.
class XGuideLogoScene : public XGuideScene
{
public:
    XGuideLogoScene(const XGuidePictures& pictures, QWidget* view);

    // The scene from its start: the logo at home, the pulses at rest.
    void init();
    // The logo was dropped on the root: the absorb starts.
    void finish();
    // One timer tick; done: the absorb runs.
    void animate(bool done);
    void paint(QPainter& painter, bool done, bool windowDragging) const;

    // A left press at cursor (window coordinates) on the logo starts its drag.
    void press(QPoint cursor, QPoint globalPos);
    bool isDragging() const { return m_bLogoDragging; }
    void drag(QPoint globalPos);
    // Ends the drag; true when cursor lies on the root.
    bool drop(QPoint cursor);
    void endDrag();

private:
    friend class TestGuide;

    // The scene.
    QPoint m_logoHome;
    QPoint m_rootPoint;
    QPoint m_dotHome;
    QPoint m_mouseLinePoint;
    QPoint m_glowPoint;
    QPoint m_handStart;
    QRect m_dotRect;
    QPoint m_logoPoint;
    QPoint m_dotPoint;
    QPoint m_handPoint;
    int m_glowAlpha = 120;
    int m_handAlpha = 255;
    int m_glowTicks = 0;
    bool m_bGlowFalling = true;
    int m_dotTicks = 0;
    bool m_bDotShrinking = true;
    // The absorb.
    QPoint m_hexagonPoint;
    QPoint m_rootCurrent;
    QPoint m_rootTarget;
    int m_rootStep = 0;
    int m_alphaStep = 42;
    int m_hexagonAlpha = 0;
    int m_absorbTicks = 0;

    bool m_bLogoDragging = false;
    QPoint m_dragOffset;
};
