#include "carousel/xthirdstatusitem.h"

#include "carousel/carouselcolors.h"
#include "carousel/formatfilesize.h"
#include "carousel/xitemscaleanimation.h"
#include "carousel/xthirdstatusview.h"
#include "log/xlogmanager.h"
#include "platform/filesize.h"
#include "platform/shellopen.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

QMap<int, QPixmap> g_shadowPixmapCache;

namespace {

// The icon at size x size, always scaled from the full-size image. Cards of
// one file type share one icon, and a scroll asks for the same sizes again
// and again, so each size of an icon is scaled once while it stays cached.
QPixmap scaledIcon(const QPixmap& icon, int size)
{
    if (icon.isNull()) {
        return QPixmap();
    }
    const QString key = QStringLiteral("fenrot-carousel-%1-%2").arg(icon.cacheKey()).arg(size);
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    return scaled;
}

} // namespace

XThirdStatusItem::XThirdStatusItem(QGraphicsItem* parent) : QGraphicsObject(parent)
{
    m_font.setFamily(QStringLiteral("Microsoft YaHei"));
    m_font.setStyleStrategy(QFont::PreferBitmap);
    m_textOption.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_textOption.setWrapMode(QTextOption::NoWrap);
    m_pScaleAnimation = new XItemScaleAnimation(this, this);
    setAcceptHoverEvents(true);
}

XThirdStatusItem::~XThirdStatusItem()
{
    m_pScaleAnimation->clearItem();
}

void XThirdStatusItem::setIcon(const QPixmap& icon)
{
    m_iconPixmap = icon;
}

void XThirdStatusItem::setName(const QString& name)
{
    m_strName = name;
}

void XThirdStatusItem::setPath(const QString& path)
{
    m_strPath = path;
}

void XThirdStatusItem::setView(XThirdStatusView* view)
{
    m_pView = view;
}

void XThirdStatusItem::setCardWidth(int width)
{
    if (m_nWidth != width || m_cardRect.isNull()) {
        prepareGeometryChange();
    }
    m_nWidth = width;
    m_cardRect = QRectF(-width / 2.0, -width, width, width);
}

void XThirdStatusItem::setFontPixelSize(int pixelSize)
{
    m_nFontSize = pixelSize;
    m_font.setPixelSize(pixelSize);
    update();
}

void XThirdStatusItem::setIconSize(int size)
{
    m_nIconSize = size;
    m_scaledIconPixmap = scaledIcon(m_iconPixmap, size);
    update();
}

void XThirdStatusItem::setShadowWidth(int width)
{
    m_nShadowWidth = width;
}

void XThirdStatusItem::applySlot(const XThirdStatusSlot& slot)
{
    m_nShadowWidth = slot.width;
    setCardWidth(slot.width);
    setIconSize(slot.iconSize);
    setFontPixelSize(slot.fontSize);
    setPos(slot.x, slot.y);
    setRotation(slot.rotation);
}

void XThirdStatusItem::enterHover()
{
    if (m_bHover) {
        return;
    }
    m_bHover = true;
    update();
    emitItemInfo();
    m_pScaleAnimation->startForward();
}

void XThirdStatusItem::leaveHover()
{
    if (!m_bHover) {
        return;
    }
    m_bHover = false;
    update();
    emit sigClearItemInfo();
    m_pScaleAnimation->startBackward();
}

void XThirdStatusItem::emitItemInfo()
{
    const QFileInfo info(m_strPath);
    QString format;
    QString size;
    if (info.exists()) {
        format = info.suffix().toUpper();
        size = formatFileSize(platformFileSize(info));
    }
    emit sigItemInfo(m_strName, format, size);
}

QRectF XThirdStatusItem::boundingRect() const
{
    return m_cardRect.adjusted(-50, -50, 50, 50);
}

QPainterPath XThirdStatusItem::shape() const
{
    QPainterPath path;
    path.addRect(m_cardRect);
    return path;
}

void XThirdStatusItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = m_cardRect;
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    QLinearGradient gradient(QPointF(x + w, y), QPointF(x, y + h));
    int penWidth = 1;
    if (m_bHover) {
        const auto shadow = g_shadowPixmapCache.constFind(m_nShadowWidth);
        if (shadow != g_shadowPixmapCache.constEnd()) {
            const QSizeF ps = shadow->size();
            painter->drawPixmap(
                QRectF(x + (w - ps.width()) / 2, y + (h - ps.height()) / 2, ps.width(), ps.height())
                    .toRect(),
                *shadow);
        }
        gradient.setColorAt(0, g_cardHoverBorderStartColor);
        gradient.setColorAt(0.5, g_cardHoverBorderMidColor);
        gradient.setColorAt(1, g_cardHoverBorderEndColor);
        penWidth = 3;
    } else {
        gradient.setColorAt(0, g_cardBorderStartColor);
        gradient.setColorAt(0.5, g_cardBorderMidColor);
        gradient.setColorAt(1, g_cardBorderEndColor);
    }
    painter->setPen(QPen(QBrush(gradient), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(QBrush(g_cardFillColor, Qt::SolidPattern));
    painter->drawRoundedRect(r, 1, 1, Qt::RelativeSize);

    const int s = m_nIconSize;
    const int left = int((w - s) * 0.5 + x);
    const int top = int(penWidth + y + 22.8);
    painter->drawPixmap(QRect(left, top, s, s), m_scaledIconPixmap);

    // The name goes through an image of its own, cut at the right, one line.
    const int textTop = int(s + 12.0 + top);
    const int textLeft = int(x + 10.0);
    const int textWidth = int(w - 20.0);
    if (textWidth > 0) {
        QImage text(textWidth, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter textPainter(&text);
        textPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        textPainter.setCompositionMode(QPainter::CompositionMode_Source);
        textPainter.fillRect(text.rect(), Qt::transparent);
        textPainter.setCompositionMode(QPainter::CompositionMode_Multiply);
        textPainter.setFont(m_font);
        textPainter.setPen(g_cardTextColor);
        const QString shown = QFontMetrics(m_font).elidedText(m_strName, Qt::ElideRight, textWidth);
        textPainter.drawText(QRectF(0, 0, textWidth, 40), shown, m_textOption);
        textPainter.end();
        painter->drawPixmap(QRect(textLeft, textTop, textWidth, 40), QPixmap::fromImage(text));
    }
    painter->restore();
}

void XThirdStatusItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_pView) {
        m_pView->hoverItem(this);
    }
    QGraphicsObject::hoverEnterEvent(event);
}

void XThirdStatusItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_pView) {
        m_pView->unhoverItem(this);
    }
    QGraphicsObject::hoverLeaveEvent(event);
}

void XThirdStatusItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    int status = -1;
    if (QFileInfo(m_strPath).isDir()) {
        if (!shellOpen(m_strPath + "/", &status)) {
            writeLog("double click failed:" + m_strPath, LogLevel_Warning);
        }
        return;
    }
    if (shellOpen(m_strPath, &status)) {
        writeLog("MyLog double click success:" + m_strPath, LogLevel_Normal);
    } else {
        writeLog("MyLog double click failed:" + m_strPath + ":lastError:" + QString::number(status),
                 LogLevel_Fatal);
    }
}
