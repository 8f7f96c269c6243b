#include "window/widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>

// Placeholders until dropping files onto cells is built.
void Widget::dragEnterEvent(QDragEnterEvent* event)
{
    QWidget::dragEnterEvent(event);
}

void Widget::dropEvent(QDropEvent* event)
{
    QWidget::dropEvent(event);
}

void Widget::xdropEvent() {}

void Widget::xAddNodeSuccess(XHexagonTree*, XHexagon*) {}
