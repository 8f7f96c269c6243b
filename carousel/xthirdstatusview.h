#pragma once

#include "carousel/xthirdstatusitemdata.h"
#include "carousel/xthirdstatusslot.h"

#include <QGraphicsView>
#include <QList>
#include <QPointF>

class QGraphicsScene;
class QTimer;
class XItemMoveAnimation;
class XThirdStatusItem;
class XThirdStatusRollDirectionItem;

// The carousel's cards on an arc of 13 slots over a fixed 1920x1080 scene:
// at most eleven show, the centre one largest. The wheel and sideways drags
// move them one slot per step; a still click or a double click asks to close.
class XThirdStatusView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit XThirdStatusView(QWidget* parent);

    void setItems(const QList<XThirdStatusItemData>& items);
    void clearItems();

    // A card's hover handlers report here; the view picks the hovered card.
    void hoverItem(XThirdStatusItem* item);
    void unhoverItem(XThirdStatusItem* item);

    // One step towards the start (cards move right) or the end of the list.
    void scrollPrev();
    void scrollNext();

    // For the layer and the tests.
    void stopClickTimer();
    const QList<XThirdStatusItem*>& cards() const { return m_cardList; }
    const QList<XThirdStatusSlot>& slotTemplate() const { return m_slotTemplateList; }
    const QList<XThirdStatusSlot>& cardSlots() const { return m_slotList; }
    int centerIndex() const { return m_nCenterIndex; }
    XThirdStatusItem* hoveredItem() const { return m_pHoverItem; }
    XThirdStatusRollDirectionItem* rollDirectionItem() const { return m_pRollDirectionItem; }
    XItemMoveAnimation* moveAnimation() const { return m_pMoveAnimation; }
    bool isClickTimerActive() const;

signals:
    void sigHideThirdStatus(bool bShow);
    void sigStartWheelEvent(bool bLeft);
    void sigStopWheelEvent(bool bLeft);
    void sigItemInfo(const QString& text, const QString& format, const QString& size);
    void sigClearItemInfo();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void timeoutClickSlot();
    void onStopWheelEvent();
    void onMoveFinished();

private:
    void initScene();
    void initSlotTemplate();
    void startWheeling();
    void finishMove();
    // One step of either direction: -1 towards the start, 1 towards the end.
    void scrollBy(int step);
    // Ends the burst in one direction: its step count back to 0, the stop
    // signal and the timer stopped; nothing when none runs.
    void endBurst(bool bLeft);
    void updateHoverUnderCursor();
    XThirdStatusItem* cardAt(int index) const;

    int m_nClickCount = 0;
    QTimer* m_pClickTimer = nullptr; // child
    QPointF m_pressPos;
    QGraphicsScene* m_pScene = nullptr; // child
    int m_nCenterIndex = 0;
    int m_nPrevSteps = 0;
    int m_nNextSteps = 0;
    QList<XThirdStatusSlot> m_slotTemplateList;
    QList<XThirdStatusSlot> m_slotList;
    QList<XThirdStatusItem*> m_cardList;            // owned
    QTimer* m_pWheelStopTimer = nullptr;            // child
    XItemMoveAnimation* m_pMoveAnimation = nullptr; // child
    bool m_bWheeling = false;
    XThirdStatusItem* m_pHoverItem = nullptr;
    XThirdStatusRollDirectionItem* m_pRollDirectionItem = nullptr; // owned by the scene
    double m_dDragStep = 120;
    bool m_bDragging = false;
    QPointF m_lastDragPos;
};
