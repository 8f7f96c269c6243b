#include "window/widget.h"

#include "carousel/xthirdstatuswidget.h"
#include "cells/xcellstack.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "platform/inputregion.h"
#include "window/xinputregion.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QReadLocker>
#include <QTimer>

namespace {

// The drag clone of a member node: the pressed node when it has no neighbour.
XHexagon* dragClone(XHexagon* pressed)
{
    return pressed && pressed->getBorderNodeCount() == 0 ? pressed : nullptr;
}

// The union of rects[from, to), halving: adding rectangles to one region one
// at a time costs time in the size of the region for each.
QRegion unite(const QVector<QRect>& rects, int from, int to)
{
    if (to - from == 1) {
        return QRegion(rects.at(from));
    }
    const int middle = from + (to - from) / 2;
    return unite(rects, from, middle).united(unite(rects, middle, to));
}

} // namespace

void Widget::postUpdate(QRect rc)
{
    emit sigUpdate(rc);
    // Before the first show nothing is kept: the toolkit drops repaints of a
    // hidden window, and the show paints all of it.
    if (!m_bEverShown.load()) {
        return;
    }
    // A move or an animation frame asks for many rectangles at once; one
    // queued call takes all that arrive before it runs.
    std::lock_guard<std::mutex> locker(m_pendingUpdatesMutex);
    m_pendingUpdates.append(rc);
    if (m_pendingUpdates.size() == 1) {
        QMetaObject::invokeMethod(this, &Widget::xupdatePending, Qt::QueuedConnection);
    }
}

void Widget::xupdate(QRect rc)
{
    update(rc);
    // Whatever asked for a repaint may have moved, grown or hidden a node.
    queueInputRegion();
}

void Widget::xupdatePending()
{
    QVector<QRect> rects;
    {
        std::lock_guard<std::mutex> locker(m_pendingUpdatesMutex);
        rects.swap(m_pendingUpdates);
    }
    if (rects.isEmpty()) {
        return;
    }
    // The same area as updating each rectangle in turn.
    update(unite(rects, 0, rects.size()));
    queueInputRegion();
}

void Widget::paintEvent(QPaintEvent*)
{
    // The carousel covers the cells while it is shown.
    if (m_pThirdStatusWidget.ifMade() && m_pThirdStatusWidget.ifMade()->isVisible()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QReadLocker locker(&m_rwLock);
    // The hovered node grows over its neighbours: its cell's pass leaves it
    // out, and it is painted last, above every cell and the drag clone.
    for (XHexagon* node : qAsConst(m_hoverNodeMap)) {
        node->setDeferPaint(true);
    }
    m_pCellStack->draw(&painter, m_xHexagonTreeList);
    if (XHexagon* clone = dragClone(m_pLBPressedHitNode)) {
        clone->setMarkFlag(XHexagon::MarkFlag_Paint, true);
        clone->draw(&painter);
    }
    for (XHexagon* node : qAsConst(m_hoverNodeMap)) {
        node->setMarkFlag(XHexagon::MarkFlag_Paint, false);
        node->setDeferPaint(false);
        node->draw(&painter);
    }
}

void Widget::queueInputRegion()
{
    if (m_bInputRegionQueued) {
        return;
    }
    m_bInputRegionQueued = true;
    QTimer::singleShot(0, this, &Widget::refreshInputRegion);
}

void Widget::refreshInputRegion()
{
    m_bInputRegionQueued = false;
    XInputRegion::Shapes shapes;
    {
        QReadLocker locker(&m_rwLock);
        shapes = XInputRegion::shapesOf(m_xHexagonTreeList, dragClone(m_pLBPressedHitNode));
    }
    // United without the lock: a large cell takes milliseconds, during which
    // the file worker would wait to link or unlink the next node.
    QRegion region = m_pInputRegion->regionOf(shapes);
    // The rename field and the other child widgets take input where shown;
    // the menu is a window of its own.
    for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && child->isVisibleTo(this)) {
            region += child->geometry();
        }
    }
    platformSetWindowRegion(this, region);
}

void Widget::childEvent(QChildEvent* event)
{
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
    }
    QWidget::childEvent(event);
}

bool Widget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // A child that is a window of its own (a message box) takes no part
        // in the region: its showing and hiding left the cells as they were,
        // yet had them all united again.
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) {
            queueInputRegion();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
