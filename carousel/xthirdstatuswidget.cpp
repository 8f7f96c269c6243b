/*
 * The carousel's full-layer backdrop: it paints three stacked background images and two side
 * lights, each at an animated opacity, under the card view and the info strip. A show first fades
 * in the main background and its light, then shows the view and fades in the scale plate while the
 * view widens from zero to the layer's width. Scroll bursts reported by the view run the
 * side-light animations forwards and back. Painting takes one of three routes: straight drawing
 * while the base images change, a cached base with the lights drawn over it while only the lights
 * move, and one cached composite once everything holds still.
 */
#include "carousel/xthirdstatuswidget.h"

#include "carousel/xitemleftmovelightanimation.h"
#include "carousel/xitemrightmovelightanimation.h"
#include "carousel/xthirdstatusiteminfownd.h"
#include "carousel/xthirdstatusview.h"
#include "cells/resourceimage.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

#include <algorithm>

XThirdStatusWidget::XThirdStatusWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    initChildren();
    initAnimations();
}

XThirdStatusWidget::~XThirdStatusWidget()
{
    // The show group has no QObject parent, so it is deleted here; the stage groups and animations
    // made in initAnimations are its children and go with it.
    delete m_pShowGroup;
}

void XThirdStatusWidget::initChildren()
{
    m_pInfoWnd = new XThirdstatusItemInfoWnd(this);
    // Created second, so it lies above the strip.
    m_pView = new XThirdStatusView(this);
    // The view stays hidden until the first show stage ends in onFirstStageFinished.
    m_pView->hide();
    connect(m_pView, &XThirdStatusView::sigHideThirdStatus, this,
            &XThirdStatusWidget::sigHideThirdStatus);
    connect(m_pView, &XThirdStatusView::sigStartWheelEvent, this,
            &XThirdStatusWidget::onStartWheelEvent);
    connect(m_pView, &XThirdStatusView::sigStopWheelEvent, this,
            &XThirdStatusWidget::onStopWheelEvent);
    connect(m_pView, &XThirdStatusView::sigItemInfo, m_pInfoWnd,
            &XThirdstatusItemInfoWnd::onItemInfo);
    connect(m_pView, &XThirdStatusView::sigClearItemInfo, m_pInfoWnd, &QWidget::hide);
}

void XThirdStatusWidget::initAnimations()
{
    m_pShowGroup = new QSequentialAnimationGroup();

    auto* firstStage = new QParallelAnimationGroup(m_pShowGroup);
    auto* mainBk = new QPropertyAnimation(this, "mainBkOpacity", firstStage);
    mainBk->setDuration(300);
    mainBk->setStartValue(0.0);
    mainBk->setEndValue(1.0);
    // Only the main background's animation reports the end of the first stage; the light animation
    // has the same 300 ms, so both end together.
    connect(mainBk, &QAbstractAnimation::finished, this, &XThirdStatusWidget::onFirstStageFinished);
    firstStage->addAnimation(mainBk);
    auto* mainLight = new QPropertyAnimation(this, "mainLightBkOpacity", firstStage);
    mainLight->setDuration(300);
    mainLight->setStartValue(0.0);
    mainLight->setEndValue(0.5);
    firstStage->addAnimation(mainLight);
    m_pShowGroup->addAnimation(firstStage);

    auto* secondStage = new QParallelAnimationGroup(m_pShowGroup);
    auto* scaleplate = new QPropertyAnimation(this, "scaleplateBkOpacity", secondStage);
    scaleplate->setDuration(300);
    scaleplate->setStartValue(0.0);
    scaleplate->setEndValue(1.0);
    secondStage->addAnimation(scaleplate);
    // Start and end rects are set on each show in showInRect, since they depend on the layer's
    // size.
    m_pViewGeometryAnimation = new QPropertyAnimation(m_pView, "geometry", secondStage);
    m_pViewGeometryAnimation->setDuration(300);
    secondStage->addAnimation(m_pViewGeometryAnimation);
    m_pShowGroup->addAnimation(secondStage);

    m_pLeftLightAnimation = new XItemLeftMoveLightAnimation(this, this);
    m_pRightLightAnimation = new XItemRightMoveLightAnimation(this, this);
}

void XThirdStatusWidget::setItems(const QList<XThirdStatusItemData>& items)
{
    m_pView->setItems(items);
    // A new fill hides any info left over from hovering the previous cards.
    m_pInfoWnd->hide();
}

void XThirdStatusWidget::loadImages()
{
    // Images are read once, on the first show, and kept across hides; hideLayer drops only the two
    // caches.
    if (m_bImagesLoaded) {
        return;
    }
    m_bImagesLoaded = true;
    m_mainBgPixmap = QPixmap::fromImage(readResourcePng(":/images/thirdImages/main_bg.png"));
    m_mainBgLightPixmap =
        QPixmap::fromImage(readResourcePng(":/images/thirdImages/main_bg_light.png"));
    m_scaleplatePixmap = QPixmap::fromImage(readResourcePng(":/images/thirdImages/scaleplate.png"));
    m_leftBgPixmap = QPixmap::fromImage(readResourcePng(":/images/thirdImages/left_bg.png"));
    m_rightBgPixmap = QPixmap::fromImage(readResourcePng(":/images/thirdImages/right_bg.png"));
}

void XThirdStatusWidget::showInRect(const QRect& r)
{
    loadImages();
    setLayerRect(r);
    // The view keeps the layer's height and grows from zero width at the left edge: a 1920x1080
    // rect animates it from 0x1080 to 1920x1080.
    m_pViewGeometryAnimation->setStartValue(QRect(0, 0, 0, r.height()));
    m_pViewGeometryAnimation->setEndValue(QRect(0, 0, r.width(), r.height()));
    show();
    m_pShowGroup->start();
}

void XThirdStatusWidget::hideLayer()
{
    hide();
    m_pView->hide();
    m_pShowGroup->stop();
    m_pLeftLightAnimation->stop();
    m_pRightLightAnimation->stop();
    // A click counted before the hide must not close the next showing.
    m_pView->stopClickTimer();
    m_dMainBkOpacity = 0;
    // The opacities are reset directly rather than through setMainBkOpacity, so the opaque-paint
    // attribute that setter would clear must be cleared by hand.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_dMainLightBkOpacity = 0;
    m_dScaleplateBkOpacity = 0;
    m_dLeftLightOpacity = 0;
    m_dRightLightOpacity = 0;
    // Cards go with the hide, and both background caches are freed; the paints after the next show
    // rebuild them.
    m_pView->clearItems();
    m_baseBg = QImage();
    m_composedBg = QImage();
}

void XThirdStatusWidget::setLayerRect(const QRect& r)
{
    const int w = r.width();
    const int h = r.height();
    // The view's scene is a fixed 1920x1080, so scaling by the layer's size fits it exactly: a
    // 960x540 rect gives a scale of 0.5 on both axes. A negative size keeps the old transform.
    if (w >= 0 && h >= 0) {
        m_pView->setTransform(QTransform::fromScale(w / 1920.0, h / 1080.0));
    }
    m_layerRect = r;
    m_localRect = QRect(0, 0, w, h);
    // The lights split the layer at w / 2: a 1920-wide layer gives halves 0..959 and 960..1919.
    const int half = w / 2;
    m_leftRect = QRect(0, 0, half, h);
    m_rightRect = QRect(half, 0, half, h);
    // The layer is placed at r in its parent's coordinates; m_localRect is the same area in the
    // layer's own coordinates.
    setGeometry(r);
    update();
}

void XThirdStatusWidget::setMainBkOpacity(qreal opacity)
{
    m_dMainBkOpacity = opacity;
    // An opaque main background at full opacity covers the whole layer:
    // nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, coversBehind());
    update();
}

bool XThirdStatusWidget::coversBehind() const
{
    // True only at full opacity and with a loaded pixmap that has no alpha channel; a null pixmap,
    // as before loadImages, or any transparency keeps blending on.
    return m_dMainBkOpacity >= 1 && !m_mainBgPixmap.isNull() && !m_mainBgPixmap.hasAlphaChannel();
}

void XThirdStatusWidget::setMainLightBkOpacity(qreal opacity)
{
    m_dMainLightBkOpacity = opacity;
    // These images span the whole layer, so each change repaints all of it, unlike the lights.
    update();
}

void XThirdStatusWidget::setScaleplateBkOpacity(qreal opacity)
{
    m_dScaleplateBkOpacity = opacity;
    update();
}

void XThirdStatusWidget::setLeftLightOpacity(double opacity)
{
    m_dLeftLightOpacity = opacity;
    // A light change dirties only its own half.
    updateHalf(m_leftRect);
}

void XThirdStatusWidget::setRightLightOpacity(double opacity)
{
    m_dRightLightOpacity = opacity;
    updateHalf(m_rightRect);
}

void XThirdStatusWidget::updateHalf(const QRect& half)
{
    // The toolkit paints a dirty opaque widget in a pass of its own when no
    // transparent widget was marked dirty before it, then the transparent
    // ones over it, the layer under them included. Lights change as a scroll
    // step moves the cards: with the view's transparent viewport marked
    // first, the half and the cards' area are one paint, not the half and
    // then the cards' area a second time.
    if (m_pView->isVisible()) {
        // mapFrom needs the layer to be an ancestor of the viewport, which holds because the view
        // is the layer's child.
        QWidget* viewport = m_pView->viewport();
        viewport->update(QRect(viewport->mapFrom(this, half.topLeft()), half.size()));
    }
    update(half);
}

void XThirdStatusWidget::onFirstStageFinished()
{
    // Set without an update: the next repaint, such as the scale-plate fade that follows, shows
    // them.
    m_dLeftLightOpacity = 0.5;
    m_dRightLightOpacity = 0.5;
    // The view appears only once the main background has fully faded in; the second stage then
    // widens it.
    m_pView->show();
}

void XThirdStatusWidget::onStartWheelEvent(bool bLeft)
{
    if (bLeft) {
        // A burst towards the start lights the left half; the matching stop in onStopWheelEvent
        // runs the same animation backward.
        m_pLeftLightAnimation->startForward();
    } else {
        m_pRightLightAnimation->startForward();
    }
}

void XThirdStatusWidget::onStopWheelEvent(bool bLeft)
{
    if (bLeft) {
        m_pLeftLightAnimation->startBackward();
    } else {
        m_pRightLightAnimation->startBackward();
    }
}

void XThirdStatusWidget::mousePressEvent(QMouseEvent* event)
{
    // An accepted press does not reach the layer's parent, and the layer receives the matching
    // release.
    event->accept();
}

void XThirdStatusWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void XThirdStatusWidget::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

void XThirdStatusWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Any release that reaches the layer asks to hide it, after the base handler has run.
    emit sigHideThirdStatus(true);
}

// Draws the three full-layer images in order, then the lights, each scaled to its target rect. The
// painter is left at the right light's opacity, which is why updateComposedBackground resets it to
// 1.
void XThirdStatusWidget::paintImages(QPainter& painter) const
{
    const auto draw = [&](const QPixmap& pixmap, double opacity, const QRect& target) {
        painter.setOpacity(opacity);
        painter.drawPixmap(target, pixmap);
    };
    draw(m_mainBgPixmap, m_dMainBkOpacity, m_localRect);
    draw(m_mainBgLightPixmap, m_dMainLightBkOpacity, m_localRect);
    draw(m_scaleplatePixmap, m_dScaleplateBkOpacity, m_localRect);
    paintLights(painter);
}

void XThirdStatusWidget::paintLights(QPainter& painter) const
{
    painter.setOpacity(m_dLeftLightOpacity);
    painter.drawPixmap(m_leftRect, m_leftBgPixmap);
    painter.setOpacity(m_dRightLightOpacity);
    painter.drawPixmap(m_rightRect, m_rightBgPixmap);
}

bool XThirdStatusWidget::baseIsCurrent() const
{
    // Exact comparison of doubles: a base built at (1, 0.5, 1) is stale as soon as any of the
    // three reads even slightly differently, as on every frame of the show.
    const double opacities[3] = {m_dMainBkOpacity, m_dMainLightBkOpacity, m_dScaleplateBkOpacity};
    return !m_baseBg.isNull() && m_baseRect == m_localRect &&
           std::equal(opacities, opacities + 3, m_baseOpacities);
}

void XThirdStatusWidget::updateBaseBackground()
{
    if (baseIsCurrent()) {
        return;
    }
    const double opacities[3] = {m_dMainBkOpacity, m_dMainLightBkOpacity, m_dScaleplateBkOpacity};
    // The image is reallocated only on a size change; otherwise its pixels are painted over in
    // place.
    if (m_baseBg.size() != m_localRect.size()) {
        m_baseBg = QImage(m_localRect.size(), QImage::Format_ARGB32_Premultiplied);
    }
    // An opaque main background at full opacity overwrites every pixel.
    if (!coversBehind()) {
        // Clearing first keeps the pixels of the previous build from showing through partly
        // transparent images.
        m_baseBg.fill(Qt::transparent);
    }
    QPainter painter(&m_baseBg);
    const auto draw = [&](const QPixmap& pixmap, double opacity) {
        painter.setOpacity(opacity);
        painter.drawPixmap(m_localRect, pixmap);
    };
    draw(m_mainBgPixmap, m_dMainBkOpacity);
    draw(m_mainBgLightPixmap, m_dMainLightBkOpacity);
    draw(m_scaleplatePixmap, m_dScaleplateBkOpacity);
    // Rect and opacities are recorded last, so baseIsCurrent passes only for a finished build.
    m_baseRect = m_localRect;
    std::copy(opacities, opacities + 3, m_baseOpacities);
}

void XThirdStatusWidget::updateComposedBackground()
{
    const double opacities[5] = {m_dMainBkOpacity, m_dMainLightBkOpacity, m_dScaleplateBkOpacity,
                                 m_dLeftLightOpacity, m_dRightLightOpacity};
    // Only the first three opacities force a full rebuild. Example: with the three unchanged and
    // the left light moved from 0.5 to 0.6, whole is false and only m_leftRect is redrawn.
    const bool whole = m_composedBg.isNull() || m_composedRect != m_localRect ||
                       !std::equal(opacities, opacities + 3, m_composedOpacities);
    QVector<QRect> stale;
    if (whole) {
        if (m_composedBg.size() != m_localRect.size()) {
            m_composedBg = QImage(m_localRect.size(), QImage::Format_ARGB32_Premultiplied);
        }
        stale << m_localRect;
    } else {
        if (opacities[3] != m_composedOpacities[3]) {
            stale << m_leftRect;
        }
        if (opacities[4] != m_composedOpacities[4]) {
            stale << m_rightRect;
        }
    }
    // Nothing changed since the last build, so the cached image stays as it is.
    if (stale.isEmpty()) {
        return;
    }
    QPainter painter(&m_composedBg);
    // An opaque main background at full opacity overwrites every pixel.
    const bool covered = coversBehind();
    // A half whose light alone changed starts from the three images under
    // the lights when they are at hand.
    const bool fromBase = !whole && baseIsCurrent();
    for (const QRect& rect : qAsConst(stale)) {
        // The clip confines each redraw, including paintImages' full-layer draws, to the stale
        // rect.
        painter.setClipRect(rect);
        if (fromBase) {
            // Source mode copies the base pixels together with their alpha, replacing the old
            // composite instead of blending onto it.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(rect, m_baseBg, rect);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            paintLights(painter);
        } else {
            if (!covered) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                // Clearing needs Source mode: filling with transparent under SourceOver would
                // change nothing.
                painter.fillRect(rect, Qt::transparent);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            paintImages(painter);
        }
        // paintLights and paintImages leave the opacity at the right light's value; without this
        // reset the next rect's base copy or clear would be faded.
        painter.setOpacity(1);
    }
    m_composedRect = m_localRect;
    std::copy(opacities, opacities + 5, m_composedOpacities);
}

void XThirdStatusWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // While an animation changes the opacities from frame to frame (the show,
    // a side light), composing first would only add a copy: painted straight,
    // over the three images under the lights once those hold still. Only the
    // second paint in a row with the same opacities composes: a step that
    // reverses a burst changes the lights on every frame.
    const double opacities[5] = {m_dMainBkOpacity, m_dMainLightBkOpacity, m_dScaleplateBkOpacity,
                                 m_dLeftLightOpacity, m_dRightLightOpacity};
    // sameBase compares against the previous paint, not against either cache.
    const bool sameBase =
        std::equal(opacities, opacities + 3, m_paintedOpacities) && m_paintedRect == m_localRect;
    const bool changing =
        !sameBase || !std::equal(opacities + 3, opacities + 5, m_paintedOpacities + 3);
    std::copy(opacities, opacities + 5, m_paintedOpacities);
    m_paintedRect = m_localRect;
    // Counts paints in a row with unchanged opacities and rect; any change restarts the count at
    // 0.
    m_nStillPaints = changing ? 0 : m_nStillPaints + 1;
    // The composite cache already matches every current opacity and the current rect.
    const bool composed = !m_composedBg.isNull() && m_composedRect == m_localRect &&
                          std::equal(opacities, opacities + 5, m_composedOpacities);
    // During the show, or while the layer has no size, every paint draws straight.
    const bool still =
        m_pShowGroup->state() != QAbstractAnimation::Running && !m_localRect.isEmpty();
    // Over an opaque main background the pictures hide whatever lies behind
    // the layer: copied, not blended.
    const QPainter::CompositionMode copy =
        coversBehind() ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver;
    // Route one: base images fixed, lights moving or just stopped. Example after a light run ends
    // at 0.5: the paint that sees the last change has a count of 0 and takes this route; the next
    // paint with the same values has a count of 1 and, if the base is current, takes it again; the
    // one after has a count of 2 and composes.
    if (still && sameBase && (changing || (!composed && m_nStillPaints < 2 && baseIsCurrent()))) {
        // Rebuilds the base only when its rect or opacities have moved; while the lights alone
        // animate, the same base serves every frame.
        updateBaseBackground();
        painter.setCompositionMode(copy);
        // Only the dirty rects of the event's region are copied.
        for (const QRect& rect : event->region()) {
            painter.drawImage(rect, m_baseBg, rect);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The lights are drawn over at their current opacities, clipped to the paint event's
        // region.
        paintLights(painter);
        return;
    }
    // Route two: the show is running, the layer is empty, or a base opacity moved since the last
    // paint, so everything is drawn straight.
    if (changing || !still) {
        paintImages(painter);
        return;
    }
    // Route three: nothing moved. The composite is rebuilt only where it is stale, then copied.
    updateComposedBackground();
    painter.setCompositionMode(copy);
    for (const QRect& rect : event->region()) {
        painter.drawImage(rect, m_composedBg, rect);
    }
    // With both lights at rest the composed picture serves every frame; the
    // next light run composes the three images again.
    if (m_pLeftLightAnimation->state() != QTimeLine::Running &&
        m_pRightLightAnimation->state() != QTimeLine::Running) {
        m_baseBg = QImage();
    }
}

void XThirdStatusWidget::resizeEvent(QResizeEvent*)
{
    // The info window gets the layer's whole area on each resize, such as the one caused by
    // setLayerRect.
    m_pInfoWnd->setGeometry(0, 0, width(), height());
}
