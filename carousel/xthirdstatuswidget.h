#pragma once

#include "carousel/xthirdstatusitemdata.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>

class QPainter;
class QPropertyAnimation;
class QSequentialAnimationGroup;
class XItemLeftMoveLightAnimation;
class XItemRightMoveLightAnimation;
class XThirdStatusView;
class XThirdstatusItemInfoWnd;

// The carousel layer over the main window: a lit background of five images,
// the view of cards and the info strip. It fades in, wipes the view in from
// the left and asks to close on a click. Once its opacities hold still, the
// five images are composed into one picture, composed again only when an
// opacity or the size changes, so a scroll frame costs one copy of the area
// it repaints. While only the side lights change, the three images under
// them come composed.
class XThirdStatusWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal mainBkOpacity READ mainBkOpacity WRITE setMainBkOpacity)
    Q_PROPERTY(qreal mainLightBkOpacity READ mainLightBkOpacity WRITE setMainLightBkOpacity)
    Q_PROPERTY(qreal scaleplateBkOpacity READ scaleplateBkOpacity WRITE setScaleplateBkOpacity)

public:
    explicit XThirdStatusWidget(QWidget* parent);
    ~XThirdStatusWidget() override;

    void setItems(const QList<XThirdStatusItemData>& items);
    // r: the primary screen's rectangle in the parent's coordinates.
    void showInRect(const QRect& r);
    // Hides the layer, stops every animation and drops the cards.
    void hideLayer();

    qreal mainBkOpacity() const { return m_dMainBkOpacity; }
    qreal mainLightBkOpacity() const { return m_dMainLightBkOpacity; }
    qreal scaleplateBkOpacity() const { return m_dScaleplateBkOpacity; }
    qreal leftLightOpacity() const { return m_dLeftLightOpacity; }
    qreal rightLightOpacity() const { return m_dRightLightOpacity; }
    void setMainBkOpacity(qreal opacity);
    void setMainLightBkOpacity(qreal opacity);
    void setScaleplateBkOpacity(qreal opacity);
    void setLeftLightOpacity(double opacity);
    void setRightLightOpacity(double opacity);

    XThirdStatusView* view() const { return m_pView; }
    XThirdstatusItemInfoWnd* infoWnd() const { return m_pInfoWnd; }
    QSequentialAnimationGroup* showGroup() const { return m_pShowGroup; }

signals:
    void sigHideThirdStatus(bool bShow);

protected:
    // Presses, double clicks and right clicks over the layer stop here:
    // nothing behind it (the hidden cells of the main window) may take them.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onFirstStageFinished();
    void onStartWheelEvent(bool bLeft);
    void onStopWheelEvent(bool bLeft);

private:
    void initChildren();
    void initAnimations();
    // The five images, decoded at the first show: most starts never open the
    // layer, and decoding them would hold up the first frame.
    void loadImages();
    void setLayerRect(const QRect& r);
    // Repaints one half of the layer as its light changes.
    void updateHalf(const QRect& half);
    // The five images at their opacities, each into its rectangle.
    void paintImages(QPainter& painter) const;
    // The two side lights alone.
    void paintLights(QPainter& painter) const;
    // Brings m_baseBg up to the current opacities and size.
    void updateBaseBackground();
    bool baseIsCurrent() const;
    // Brings m_composedBg up to the current opacities and size: only the
    // halves whose light alone changed are composed again.
    void updateComposedBackground();
    // The main background is opaque and fully shown.
    bool coversBehind() const;

    XThirdStatusView* m_pView = nullptr;           // child
    XThirdstatusItemInfoWnd* m_pInfoWnd = nullptr; // child
    QPixmap m_mainBgPixmap;
    QPixmap m_mainBgLightPixmap;
    QPixmap m_scaleplatePixmap;
    QPixmap m_leftBgPixmap;
    QPixmap m_rightBgPixmap;
    bool m_bImagesLoaded = false;
    QRect m_layerRect;
    QRect m_localRect;
    QRect m_leftRect;
    QRect m_rightRect;
    double m_dMainBkOpacity = 0;
    double m_dMainLightBkOpacity = 0;
    double m_dScaleplateBkOpacity = 0;
    double m_dLeftLightOpacity = 0;
    double m_dRightLightOpacity = 0;
    QSequentialAnimationGroup* m_pShowGroup = nullptr;              // owned, no parent
    QPropertyAnimation* m_pViewGeometryAnimation = nullptr;         // in m_pShowGroup
    XItemLeftMoveLightAnimation* m_pLeftLightAnimation = nullptr;   // child
    XItemRightMoveLightAnimation* m_pRightLightAnimation = nullptr; // child
    // The five images composed onto transparent at m_composedOpacities and
    // m_composedRect; null while hidden.
    QImage m_composedBg;
    QRect m_composedRect;
    double m_composedOpacities[5] = {0, 0, 0, 0, 0};
    // The three images under the lights composed onto transparent at
    // m_baseOpacities and m_baseRect; made when the lights change alone,
    // null while they rest and while hidden.
    QImage m_baseBg;
    QRect m_baseRect;
    double m_baseOpacities[3] = {0, 0, 0};
    // The opacities and rectangle of the last paint.
    QRect m_paintedRect;
    double m_paintedOpacities[5] = {-1, -1, -1, -1, -1};
    // Paints in a row with the opacities of the one before.
    int m_nStillPaints = 0;
};
