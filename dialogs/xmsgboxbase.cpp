/*
 * Gives both message boxes a frameless translucent window, left-button dragging, and a single
 * centring on the primary screen that exec requests and the next paint carries out.
 */
#include "dialogs/xmsgboxbase.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

XMsgBoxBase::XMsgBoxBase(QWidget* parent) : QDialog(parent)
{
    // Taken once: a box centres on the screen it was made for.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m_screenRect = screen->geometry();
    }
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

int XMsgBoxBase::exec()
{
    // Centring waits for the paint, when the box has its final size.
    m_bCenterOnPaint = true;
    return QDialog::exec();
}

void XMsgBoxBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        // Example: with the box at (100,100), a press at (130,110) gives an offset of (30,10).
        // Moving the cursor to (200,150) then places the box at (170,140).
        m_dragOffset = event->screenPos().toPoint() - pos();
    }
}

void XMsgBoxBase::mouseMoveEvent(QMouseEvent* event)
{
    // An exact comparison: holding any other button as well stops the box from following the
    // cursor.
    if (event->buttons() == Qt::LeftButton && m_bDragging) {
        move(event->screenPos().toPoint() - m_dragOffset);
    }
}

void XMsgBoxBase::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_bDragging = false;
}

void XMsgBoxBase::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (m_bCenterOnPaint) {
        move(m_screenRect.x() + (m_screenRect.width() - width()) / 2,
             m_screenRect.y() + (m_screenRect.height() - height()) / 2);
        // Cleared so later paints don't snap a dragged box back to the centre.
        m_bCenterOnPaint = false;
    }
    QPainter painter(this);
    paintBackground(&painter);
}
