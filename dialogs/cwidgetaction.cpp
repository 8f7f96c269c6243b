/*
 * A fixed 207×35 widget that paints a gradient rectangle outline while hovered and a faint bottom
 * line otherwise. Enter and leave events flip the hover flag and repaint.
 */
#include "dialogs/cwidgetaction.h"

#include <QLinearGradient>
#include <QPainter>

CWidgetAction::CWidgetAction(QWidget* parent) : QWidget(parent)
{
    setFixedSize(207, 35);
}

void CWidgetAction::enterEvent(QEvent*)
{
    m_bHover = true;
    update();
}

void CWidgetAction::leaveEvent(QEvent*)
{
    m_bHover = false;
    update();
}

void CWidgetAction::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Hard-coded to the size fixed in the constructor rather than taken from rect().
    const QRect r(0, 0, 207, 35);
    if (m_bHover) {
        QLinearGradient gradient(QPointF(0, 0), QPointF(206, 34));
        gradient.setColorAt(0, QColor(0, 250, 255));
        gradient.setColorAt(1, QColor(0, 156, 255));
        painter.setPen(QPen(QBrush(gradient), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    } else {
        painter.setPen(QPen(QColor(63, 151, 255), 1));
        // The opacity affects only this painter, which is created anew on each paint.
        painter.setOpacity(0.4);
        painter.drawLine(QPoint(0, 34), QPoint(206, 34));
    }
}
