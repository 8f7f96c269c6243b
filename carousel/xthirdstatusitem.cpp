#include "carousel/xthirdstatusitem.h"

#include "carousel/carouselcolors.h"
#include "carousel/formatfilesize.h"
#include "carousel/xitemscaleanimation.h"
#include "carousel/xthirdstatusview.h"
#include "engine/xshfileops.h"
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
#include <QTextLayout>

#include <cmath>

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
    setAcceptHoverEvents(true);
}

XThirdStatusItem::~XThirdStatusItem()
{
    if (m_pScaleAnimation) {
        m_pScaleAnimation->clearItem();
    }
}

XItemScaleAnimation* XThirdStatusItem::scaleAnimation()
{
    // Made at the first hover: of a thousand cards few are ever hovered.
    if (!m_pScaleAnimation) {
        m_pScaleAnimation = new XItemScaleAnimation(this, this);
    }
    return m_pScaleAnimation;
}

void XThirdStatusItem::setIcon(const QPixmap& icon)
{
    m_iconPixmap = icon;
    m_scaledIconPixmap = QPixmap();
    m_picture = QPixmap();
}

void XThirdStatusItem::setName(const QString& name)
{
    m_strName = name;
    m_picture = QPixmap();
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
    // Scaled when a picture needs it: a scroll step's frames draw the icon
    // at the size of the slot the card moves to, not at each frame's size.
    m_scaledIconPixmap = QPixmap();
    update();
}

void XThirdStatusItem::setShadowWidth(int width)
{
    m_nShadowWidth = width;
}

void XThirdStatusItem::applySlot(const XThirdStatusSlot& slot)
{
    m_bMoving = false;
    m_nShadowWidth = slot.width;
    setCardWidth(slot.width);
    setIconSize(slot.iconSize);
    setFontPixelSize(slot.fontSize);
    setPos(slot.x, slot.y);
    setRotation(slot.rotation);
}

void XThirdStatusItem::setMoveTarget(const XThirdStatusSlot& slot)
{
    m_bMoving = true;
    m_moveTarget = slot;
}

void XThirdStatusItem::enterHover()
{
    if (m_bHover) {
        return;
    }
    m_bHover = true;
    update();
    emitItemInfo();
    scaleAnimation()->startForward();
}

void XThirdStatusItem::leaveHover()
{
    if (!m_bHover) {
        return;
    }
    m_bHover = false;
    update();
    emit sigClearItemInfo();
    scaleAnimation()->startBackward();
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

bool XThirdStatusItem::PictureKey::operator==(const PictureKey& other) const
{
    return width == other.width && iconSize == other.iconSize && fontSize == other.fontSize &&
           shadowWidth == other.shadowWidth && hover == other.hover &&
           antialias == other.antialias && scale == other.scale;
}

void XThirdStatusItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PictureKey key;
    key.width = m_nWidth;
    key.iconSize = m_nIconSize;
    key.fontSize = m_nFontSize;
    if (m_bMoving) {
        key.width = m_moveTarget.width;
        key.iconSize = m_moveTarget.iconSize;
        key.fontSize = m_moveTarget.fontSize;
    }
    key.hover = m_bHover;
    key.shadowWidth = m_bHover ? m_nShadowWidth : 0;
    key.antialias = painter->testRenderHint(QPainter::Antialiasing);
    // Device pixels per card unit, the hover zoom aside: the picture is drawn
    // at the view's scale, and the zoom scales it like the rest of the card.
    const QTransform& world = painter->worldTransform();
    const qreal zoom = transform().m11() > 0 ? transform().m11() : 1;
    key.scale = qRound(std::hypot(world.m11(), world.m12()) / zoom * 64) / 64.0;
    if (key.scale <= 0) {
        key.scale = 1;
    }
    if (m_picture.isNull() || !(key == m_pictureKey)) {
        drawPicture(key);
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture's edge is a transparent margin around the card: smoothing
    // it would cost a pass over the edge and show nothing.
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (key.width != m_nWidth && key.width > 0) {
        // A frame of a move: the card at the slot it moves to, scaled about
        // its bottom centre to this frame's size.
        const qreal f = qreal(m_nWidth) / key.width;
        painter->scale(f, f);
    }
    painter->drawPixmap(m_pictureOrigin, m_picture);
    painter->restore();
}

void XThirdStatusItem::drawPicture(const PictureKey& key)
{
    const int w = key.width;
    const QRectF r(-w / 2.0, -w, w, w);
    const QPixmap* shadow = nullptr;
    QRect shadowRect;
    if (key.hover) {
        const auto found = g_shadowPixmapCache.constFind(key.shadowWidth);
        if (found != g_shadowPixmapCache.constEnd()) {
            shadow = &*found;
            const QSizeF ps = shadow->size();
            shadowRect = QRectF(r.x() + (w - ps.width()) / 2, r.y() + (w - ps.height()) / 2,
                                ps.width(), ps.height())
                             .toRect();
        }
    }
    // The border's pen reaches past the card by half its width, and its
    // smoothing by a pixel more.
    const QRect bounds = r.adjusted(-3, -3, 3, 3).toAlignedRect().united(shadowRect);
    m_pictureOrigin = bounds.topLeft();
    m_pictureKey = key;

    // The frame depends on the width and the hover only: cards of one width
    // share it.
    const QString frameKey = QStringLiteral("fenrot-carousel-frame-%1-%2-%3-%4-%5")
                                 .arg(w)
                                 .arg(key.shadowWidth)
                                 .arg(int(key.hover))
                                 .arg(int(key.antialias))
                                 .arg(key.scale);
    // Pictures are painted with the scale set on the painter and get their
    // pixel ratio only afterwards: a painter ignores a ratio below 1, and
    // would draw a card on a screen smaller than the scene at full size,
    // cut off at the right and bottom.
    const auto beginPicture = [&](QPainter& painter, QPixmap* device) {
        painter.begin(device);
        painter.setRenderHint(QPainter::Antialiasing, key.antialias);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(key.scale, key.scale);
        painter.translate(-bounds.topLeft());
    };
    QPixmap frame;
    if (!QPixmapCache::find(frameKey, &frame)) {
        frame = QPixmap((QSizeF(bounds.size()) * key.scale).toSize());
        frame.fill(Qt::transparent);
        QPainter painter;
        beginPicture(painter, &frame);
        QLinearGradient gradient(r.topRight(), r.bottomLeft());
        int penWidth = 1;
        if (key.hover) {
            if (shadow) {
                painter.drawPixmap(shadowRect, *shadow);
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
        painter.setPen(
            QPen(QBrush(gradient), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QBrush(g_cardFillColor, Qt::SolidPattern));
        painter.drawRoundedRect(r, 1, 1, Qt::RelativeSize);
        painter.end();
        QPixmapCache::insert(frameKey, frame);
    }
    m_picture = frame.copy();

    QPainter painter;
    beginPicture(painter, &m_picture);
    const int penWidth = key.hover ? 3 : 1;
    const int s = key.iconSize;
    const int left = int((w - s) * 0.5 + r.x());
    const int top = int(penWidth + r.y() + 22.8);
    if (key.iconSize == m_nIconSize && m_scaledIconPixmap.isNull()) {
        m_scaledIconPixmap = scaledIcon(m_iconPixmap, s);
    }
    const QPixmap icon =
        key.iconSize == m_nIconSize ? m_scaledIconPixmap : scaledIcon(m_iconPixmap, s);
    painter.drawPixmap(QRect(left, top, s, s), icon);

    // The name goes through an image of its own, cut at the right, one line.
    const int textTop = int(s + 12.0 + top);
    const int textLeft = int(r.x() + 10.0);
    const int textWidth = int(w - 20.0);
    if (textWidth > 0) {
        QFont font = m_font;
        font.setPixelSize(key.fontSize);
        QImage text(textWidth, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter textPainter(&text);
        textPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        textPainter.setCompositionMode(QPainter::CompositionMode_Source);
        textPainter.fillRect(text.rect(), Qt::transparent);
        textPainter.setCompositionMode(QPainter::CompositionMode_Multiply);
        textPainter.setFont(font);
        textPainter.setPen(g_cardTextColor);
        // A name that fits is laid out once; only one too wide is cut first.
        QTextLayout layout(m_strName, font, &text);
        layout.setTextOption(m_textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(textWidth);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        if (!m_strName.contains(QLatin1Char('\n')) && line.horizontalAdvance() <= textWidth &&
            line.naturalTextWidth() <= textWidth) {
            layout.draw(&textPainter, QPointF(0, 0));
        } else {
            const QString shown =
                QFontMetrics(font).elidedText(m_strName, Qt::ElideRight, textWidth);
            textPainter.drawText(QRectF(0, 0, textWidth, 40), shown, m_textOption);
        }
        textPainter.end();
        painter.drawImage(QRect(textLeft, textTop, textWidth, 40), text);
    }
    painter.end();
    m_picture.setDevicePixelRatio(key.scale);
}

QVariant XThirdStatusItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Only the cards on show keep their pictures.
    if (change == ItemVisibleHasChanged && !value.toBool()) {
        m_picture = QPixmap();
    }
    return QGraphicsObject::itemChange(change, value);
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
    // The layer closes on this double click and deletes its cards: the
    // opener's report, which comes later, keeps nothing of the card.
    if (QFileInfo(m_strPath).isDir()) {
        const QString path = m_strPath;
        shellOpen(path + "/", [path](bool opened, int) {
            if (!opened) {
                writeLog("double click failed:" + path, LogLevel_Warning);
            }
        });
        return;
    }
    openDoubleClickedFile(m_strPath);
}
