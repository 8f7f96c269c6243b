#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

class QPainter;

// The common base of the two message boxes: frameless and translucent,
// centred on the primary screen at the first paint after exec(), dragged
// with the left button anywhere on its surface. Each box paints its own
// background.
class XMsgBoxBase : public QDialog
{
    Q_OBJECT

public:
    int exec() override;

protected:
    explicit XMsgBoxBase(QWidget* parent);

    // Called by every paint, after the first one's centring.
    virtual void paintBackground(QPainter* painter) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_screenRect;
    bool m_bCenterOnPaint = false;
    bool m_bDragging = false;
    QPoint m_dragOffset;
};
