#include "carousel/xthirdstatusview.h"

#include "carousel/xitemmoveanimation.h"
#include "carousel/xthirdstatusitem.h"
#include "carousel/xthirdstatusrolldirectionitem.h"
#include "cells/resourceimage.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QHash>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kSlotCount = 13;
constexpr int kCentreSlot = 6;
// Cards shown beside the centre one on each side.
constexpr int kSideCards = 5;
constexpr double kSlotAngle = 5.375586237543572;

QPointF rounded(const QPointF& p)
{
    return QPointF(p.toPoint());
}

} // namespace

XThirdStatusView::XThirdStatusView(QWidget* parent) : QGraphicsView(parent)
{
    setStyleSheet(QStringLiteral("background:transparent;border:0px"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing);
    // The background is transparent: a cached copy of it would only be
    // blended over every frame, so the layer's picture shows through as is.
    setCacheMode(QGraphicsView::CacheNone);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    initScene();
    clearItems();
}

void XThirdStatusView::initScene()
{
    // One shadow per card width in use, each scaled from the one before.
    QPixmap shadow = QPixmap::fromImage(readResourcePng(":/images/thirdImages/itemshadow.png"));
    int key = 180;
    int side = 300;
    for (int i = 0; i < 6; ++i) {
        g_shadowPixmapCache.insert(key, shadow);
        key = int(key * 0.9 + 0.5);
        side = int(side * 0.9 + 0.5);
        shadow = shadow.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    initSlotTemplate();
    m_dDragStep = 120;

    m_pScene = new QGraphicsScene(this);
    m_pScene->setSceneRect(-960, 0, 1920, 1080);
    // Every scroll step moves twelve cards; an index of where the items lie
    // would be taken apart and built again for them on every frame, and a
    // fill would build it for every card, while a paint or a hit test only
    // looks at the dozen cards on show.
    m_pScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(m_pScene);

    m_pRollDirectionItem = new XThirdStatusRollDirectionItem();
    m_pScene->addItem(m_pRollDirectionItem);
    m_pRollDirectionItem->setPos(-m_pRollDirectionItem->boundingRect().width() / 2, 240);

    m_pClickTimer = new QTimer(this);
    connect(m_pClickTimer, &QTimer::timeout, this, &XThirdStatusView::timeoutClickSlot);
    m_pWheelStopTimer = new QTimer(this);
    m_pWheelStopTimer->setInterval(500);
    connect(m_pWheelStopTimer, &QTimer::timeout, this, &XThirdStatusView::onStopWheelEvent);
    m_pMoveAnimation = new XItemMoveAnimation(this);
    m_pMoveAnimation->setDuration(150);
    connect(m_pMoveAnimation, &QTimeLine::finished, this, &XThirdStatusView::onMoveFinished);
}

void XThirdStatusView::initSlotTemplate()
{
    // Slots on a circle of radius 2500 whose top point is the centre slot,
    // each step out 0.9 times the one before. Degrees become radians with
    // 3.14: the cards have always stood there.
    constexpr double kRadius = 2500;
    constexpr double kTop = 600;
    XThirdStatusSlot slot;
    slot.x = 0;
    slot.y = kTop;
    slot.rotation = 0;
    slot.width = 180;
    slot.iconSize = 86;
    slot.fontSize = 18;
    m_slotTemplateList.clear();
    m_slotTemplateList.append(slot);

    double d = 90 + kSlotAngle / 2;
    double f = 1;
    int width = slot.width;
    int iconSize = slot.iconSize;
    int fontSize = slot.fontSize;
    for (int i = 0; i < kCentreSlot; ++i) {
        width = int(width * 0.9 + 0.5);
        iconSize = int(iconSize * 0.9 + 0.5);
        fontSize = int(fontSize * 0.9 + 0.5);
        f *= 0.9;
        const double step = f * kSlotAngle;
        const double a = d + step * 0.5;
        const double radians = a * 3.14 / 180;
        XThirdStatusSlot left;
        left.x = std::cos(radians) * kRadius;
        left.y = (1 - std::sin(radians)) * kRadius + kTop;
        left.rotation = 90 - a;
        left.width = width;
        left.iconSize = iconSize;
        left.fontSize = fontSize;
        XThirdStatusSlot right = left;
        right.x = -left.x;
        right.rotation = a - 90;
        m_slotTemplateList.prepend(left);
        m_slotTemplateList.append(right);
        d += step;
    }
}

XThirdStatusItem* XThirdStatusView::cardAt(int index) const
{
    return index >= 0 && index < m_cardList.size() ? m_cardList.at(index) : nullptr;
}

void XThirdStatusView::setItems(const QList<XThirdStatusItemData>& items)
{
    const int n = items.size();
    if (n < 1) {
        return;
    }
    // Cards of an earlier fill go first, so every card gets its own slot.
    if (!m_cardList.isEmpty()) {
        clearItems();
    }
    const int c = n / 2;
    m_nCenterIndex = c;
    for (int k = 0; k < n; ++k) {
        m_slotList.append(m_slotTemplateList.at(qBound(0, k - c + kCentreSlot, kSlotCount - 1)));
    }
    // Records that share one image share one pixmap.
    QHash<qint64, QPixmap> pixmaps;
    for (int k = 0; k < n; ++k) {
        const XThirdStatusItemData& data = items.at(k);
        auto* card = new XThirdStatusItem();
        card->setView(this);
        m_cardList.append(card);
        m_pScene->addItem(card);
        card->hide();
        connect(card, &XThirdStatusItem::sigItemInfo, this, &XThirdStatusView::sigItemInfo);
        connect(card, &XThirdStatusItem::sigClearItemInfo, this,
                &XThirdStatusView::sigClearItemInfo);
        auto pixmap = pixmaps.find(data.image.cacheKey());
        if (pixmap == pixmaps.end()) {
            pixmap = pixmaps.insert(data.image.cacheKey(), QPixmap::fromImage(data.image));
        }
        card->setIcon(*pixmap);
        card->setName(data.name);
        card->setPath(data.path);
        card->applySlot(m_slotList.at(k));
    }
    m_pRollDirectionItem->setPosition(c, n);
    const bool all = n <= 2 * kSideCards;
    for (int k = 0; k < n; ++k) {
        if (all || (k >= c - kSideCards && k <= c + kSideCards)) {
            m_cardList.at(k)->show();
        }
    }
}

void XThirdStatusView::clearItems()
{
    m_pMoveAnimation->stopAndClear();
    m_pWheelStopTimer->stop();
    m_pHoverItem = nullptr;
    m_bWheeling = false;
    m_nPrevSteps = 0;
    m_nNextSteps = 0;
    m_pRollDirectionItem->setPosition(-1, -1);
    m_slotList.clear();
    qDeleteAll(m_cardList);
    m_cardList.clear();
}

void XThirdStatusView::stopClickTimer()
{
    m_pClickTimer->stop();
    m_nClickCount = 0;
}

bool XThirdStatusView::isClickTimerActive() const
{
    return m_pClickTimer->isActive();
}

void XThirdStatusView::endBurst(bool bLeft)
{
    int& steps = bLeft ? m_nPrevSteps : m_nNextSteps;
    if (steps > 0) {
        steps = 0;
        m_pWheelStopTimer->stop();
        emit sigStopWheelEvent(bLeft);
    }
}

void XThirdStatusView::scrollPrev()
{
    scrollBy(-1);
}

void XThirdStatusView::scrollNext()
{
    scrollBy(1);
}

void XThirdStatusView::scrollBy(int step)
{
    // Towards the start of the list the cards move right: the left burst.
    const bool bLeft = step < 0;
    const int n = m_cardList.size();
    const int c = m_nCenterIndex;
    if (n <= 2 * kSideCards + 1) {
        return;
    }
    endBurst(!bLeft);
    const int cardsAhead = bLeft ? c : n - c - 1;
    if (cardsAhead <= kSideCards) {
        endBurst(bLeft);
        m_bWheeling = false;
        return;
    }
    startWheeling();
    int& steps = bLeft ? m_nPrevSteps : m_nNextSteps;
    if (steps == 0) {
        emit sigStartWheelEvent(bLeft);
    }
    m_pWheelStopTimer->start();
    ++steps;
    finishMove();

    // From the card entering the window on, each card takes its neighbour's
    // slot; the card leaving the window goes to the outer slot on its side.
    const int entering = c + step * (kSideCards + 1);
    const int leaving = c - step * kSideCards;
    m_cardList.at(entering)->show();
    QList<int> cards;
    QList<XThirdStatusSlot> startSlots;
    QList<XThirdStatusSlot> endSlots;
    for (int k = entering; k != leaving; k -= step) {
        cards.append(k);
        startSlots.append(m_slotList.at(k));
        endSlots.append(m_slotList.at(k - step));
        m_slotList[k] = m_slotList.at(k - step);
    }
    const XThirdStatusSlot& outer = m_slotTemplateList.at(bLeft ? kSlotCount - 1 : 0);
    cards.append(leaving);
    startSlots.append(m_slotList.at(leaving));
    endSlots.append(outer);
    m_slotList[leaving] = outer;

    m_nCenterIndex = c + step;
    m_pRollDirectionItem->setPosition(c + step, n);
    QList<XThirdStatusItem*> items;
    for (int k : cards) {
        m_cardList.at(k)->setShadowWidth(m_slotList.at(k).width);
        m_cardList.at(k)->setMoveTarget(m_slotList.at(k));
        items.append(m_cardList.at(k));
    }
    m_pMoveAnimation->setMoveData(items, startSlots, endSlots);
    m_pMoveAnimation->start();
}

void XThirdStatusView::startWheeling()
{
    // A scroll burst takes the hover light off the card under the pointer.
    if (m_bWheeling) {
        return;
    }
    m_bWheeling = true;
    if (m_pHoverItem) {
        m_pHoverItem->leaveHover();
    }
    m_pHoverItem = nullptr;
}

void XThirdStatusView::finishMove()
{
    const int c = m_nCenterIndex;
    if (m_pMoveAnimation->state() == QTimeLine::Running) {
        m_pMoveAnimation->stop();
        for (int k = c - kSideCards - 1; k <= c + kSideCards + 1; ++k) {
            if (XThirdStatusItem* card = cardAt(k)) {
                card->applySlot(m_slotList.at(k));
            }
        }
    }
    for (int k : {c - kSideCards - 1, c + kSideCards + 1}) {
        if (XThirdStatusItem* card = cardAt(k)) {
            card->hide();
        }
    }
}

void XThirdStatusView::onStopWheelEvent()
{
    m_bWheeling = false;
    m_pWheelStopTimer->stop();
    if (m_nNextSteps == 0 && m_nPrevSteps != 0) {
        m_nPrevSteps = 0;
        emit sigStopWheelEvent(true);
    } else if (m_nNextSteps != 0 && m_nPrevSteps == 0) {
        m_nNextSteps = 0;
        emit sigStopWheelEvent(false);
    }
    updateHoverUnderCursor();
}

void XThirdStatusView::onMoveFinished()
{
    updateHoverUnderCursor();
}

void XThirdStatusView::updateHoverUnderCursor()
{
    const QPointF scenePos = mapToScene(mapFromGlobal(QCursor::pos()));
    QGraphicsItem* item = m_pScene->itemAt(scenePos, transform());
    if (auto* card = item ? qobject_cast<XThirdStatusItem*>(item->toGraphicsObject()) : nullptr) {
        hoverItem(card);
    }
}

void XThirdStatusView::hoverItem(XThirdStatusItem* item)
{
    if (m_bWheeling || item == m_pHoverItem) {
        return;
    }
    if (m_pHoverItem) {
        m_pHoverItem->leaveHover();
    }
    item->enterHover();
    m_pHoverItem = item;
}

void XThirdStatusView::unhoverItem(XThirdStatusItem*)
{
    if (m_pHoverItem) {
        m_pHoverItem->leaveHover();
    }
    m_pHoverItem = nullptr;
}

void XThirdStatusView::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->localPos();
    if (event->button() == Qt::LeftButton) {
        if (m_nClickCount == 0) {
            m_pClickTimer->start(300);
        } else if (m_nClickCount > 8) {
            m_nClickCount = 0;
        }
        ++m_nClickCount;
        if (m_cardList.size() > 2 * kSideCards + 1) {
            m_bDragging = true;
            m_lastDragPos = rounded(event->localPos());
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void XThirdStatusView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        const QPointF pos = rounded(event->localPos());
        const double dx = pos.x() - m_lastDragPos.x();
        if (dx > 0 && dx >= m_dDragStep) {
            m_lastDragPos = pos;
            scrollPrev();
        } else if (dx <= -m_dDragStep) {
            m_lastDragPos = pos;
            scrollNext();
        }
    }
    QGraphicsView::mouseMoveEvent(event);
}

void XThirdStatusView::mouseReleaseEvent(QMouseEvent* event)
{
    m_bDragging = false;
    if (event->button() == Qt::LeftButton && m_nClickCount != 0) {
        if ((event->localPos() - m_pressPos).manhattanLength() < 6) {
            ++m_nClickCount;
        }
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void XThirdStatusView::timeoutClickSlot()
{
    m_pClickTimer->stop();
    if (m_nClickCount == 2) {
        emit sigHideThirdStatus(true);
    }
    m_nClickCount = 0;
}

void XThirdStatusView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QGraphicsView::mouseDoubleClickEvent(event);
    emit sigHideThirdStatus(true);
}

void XThirdStatusView::wheelEvent(QWheelEvent* event)
{
    // The direction of the wheel's dominant axis, as the toolkit's old
    // single delta gave it: a tilt to the left counts as a turn away.
    const QPoint angle = event->angleDelta();
    const int delta = qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y();
    if (delta > 0) {
        scrollPrev();
    } else {
        scrollNext();
    }
    event->accept();
}

void XThirdStatusView::resizeEvent(QResizeEvent* event)
{
    // The scroll ranges follow the new size, so the scene keeps filling the
    // view from its top; its left edge stays at the view's left edge while
    // the view grows from the left.
    QGraphicsView::resizeEvent(event);
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}
