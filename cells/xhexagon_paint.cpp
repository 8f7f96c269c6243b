/*
 * Paints hexagon nodes and runs their hover animations. draw walks a cluster depth first and hands
 * each node still marked for the pass to drawSelf. drawSelf either replays the images that node
 * kept from its last painting or paints afresh through drawParts. While painting afresh it records
 * every blit in a thread-local list when each part goes on as an image. drawBody and drawTitle
 * draw fills, shading and text as layers from XPaintLayerCache, keyed by the values each layer
 * depends on. Every setter of a drawn or animated value calls update, which drops the kept images
 * and posts the node's repaintRect to its owner.
 */
#include "cells/xhexagon.h"
#include "cells/xnodeanimation.h"

#include "cells/nodeimages.h"
#include "cells/xcellhost.h"
#include "cells/xhexagontree.h"
#include "cells/xpaintlayercache.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Duration of every animation makeAnimation builds.
const int kAnimationMs = 300;
// U+2026, the single-character ellipsis shortenTitle appends.
const QChar kEllipsis(0x2026);

// The border gradient enterHover gives a non-root node; leaveHover puts normalBorderStyle back.
XGradientStyle hoveredBorderStyle()
{
    return XGradientStyle(QColor(0, 250, 255, 255), QColor(0, 156, 255, 255), 1, 0, 0, 1, 0);
}

// Fonts are made once; painting runs on the GUI thread only.
const QFont& nameFont()
{
    // The static local is built on first use only: 11 px names here, 12 px titles in titleFont.
    static const QFont font = [] {
        QFont f(QStringLiteral("微软雅黑"));
        f.setPixelSize(11);
        return f;
    }();
    return font;
}

const QFont& titleFont()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("微软雅黑"));
        f.setPixelSize(12);
        return f;
    }();
    return font;
}

// Whether rect (logical coordinates) reaches the area this paint pass
// changes: the repaint's region, which the toolkit hands the paint engine as
// its system clip, and the painter's own clip. A window-sized repaint asks
// every node to draw; the nodes outside a small repaint draw nothing.
bool reachesPaintedArea(QPainter* painter, const QRect& rect)
{
    // The system clip is in device coordinates, so rect is mapped through the device transform
    // before the test. An empty system clip restricts nothing.
    if (const QPaintEngine* engine = painter->paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty() &&
            !system.intersects(painter->deviceTransform().mapRect(QRectF(rect)).toAlignedRect())) {
            return false;
        }
    }
    // The painter's own clip is compared in logical coordinates; with no clip set, the node always
    // draws.
    return !painter->hasClipping() || painter->clipBoundingRect().intersects(rect);
}

// While a node paints for keeping, the images it blits are noted here.
thread_local std::vector<XNodeBlit>* t_blits = nullptr;

// Records only while drawSelf has pointed t_blits at its list. A shared image is kept by pointer
// and anything else by value. The painter's opacity at this moment is stored so replay can set it
// again.
void note(XNodeBlit::Kind kind, QPainter* painter, const QRectF& target, const QImage* shared,
          const QImage& image, const QPixmap& pixmap)
{
    if (!t_blits) {
        return;
    }
    XNodeBlit blit;
    blit.kind = kind;
    blit.shared = shared;
    if (!shared) {
        blit.image = image;
    }
    blit.pixmap = pixmap;
    blit.target = target;
    blit.opacity = painter->opacity();
    t_blits->push_back(std::move(blit));
}

// The target has an empty size; replay reads only its top-left. In this file only the window's
// images pass shared as true; layers pass false.
void imageAt(QPainter* painter, QPointF at, const QImage& image, bool shared)
{
    painter->drawImage(at, image);
    note(XNodeBlit::ImageAt, painter, QRectF(at, QSizeF()), shared ? &image : nullptr, image,
         QPixmap());
}

// Always shared; used for the hover light.
void sharedImageIn(QPainter* painter, const QRect& target, const QImage& image)
{
    painter->drawImage(target, image);
    note(XNodeBlit::ImageIn, painter, target, &image, QImage(), QPixmap());
}

// The pixmap itself goes into the record, since no window-wide copy stands behind it.
void pixmapIn(QPainter* painter, const QRect& target, const QPixmap& pixmap)
{
    painter->drawPixmap(target, pixmap);
    note(XNodeBlit::PixmapIn, painter, target, nullptr, QImage(), pixmap);
}

// Sets each record's own opacity first, because consecutive blits were drawn at different
// opacities. ImageIn and PixmapIn targets came from QRects, so toRect gives back the same
// rectangle.
void replay(QPainter* painter, const XNodeBlit& blit)
{
    painter->setOpacity(blit.opacity);
    const QImage& image = blit.shared ? *blit.shared : blit.image;
    switch (blit.kind) {
    case XNodeBlit::ImageAt:
        painter->drawImage(blit.target.topLeft(), image);
        break;
    case XNodeBlit::ImageIn:
        painter->drawImage(blit.target.toRect(), image);
        break;
    case XNodeBlit::PixmapIn:
        painter->drawPixmap(blit.target.toRect(), blit.pixmap);
        break;
    }
}

using LayerKey = XPaintLayerCache::Key;

// Draws what paint draws within area (logical coordinates) from the layer of
// that key; the layer goes on with painter's opacity.
void drawLayer(QPainter* painter, LayerKey key, const QRectF& area, bool exactSubpixel,
               const std::function<void(QPainter*)>& paint)
{
    // The cache returns the layer image and, through at, where its top-left goes. It is blitted
    // unshared, so a kept record holds the layer image itself.
    QPointF at;
    const QImage layer = XPaintLayerCache::layer(painter, key, area, exactSubpixel, paint, &at);
    imageAt(painter, at, layer, false);
}

} // namespace

// ---- painting ------------------------------------------------------------

QPen XHexagon::outlinePen(const QRectF& box) const
{
    // A 2 px pen stroked with the border gradient spread over box; used for the body outline and
    // for lit sides.
    return QPen(QBrush(m_borderGradient.gradientFor(box)), 2, Qt::SolidLine, Qt::SquareCap,
                Qt::BevelJoin);
}

// The start node's paint flag is cleared before painting, as is each reached node's, so every node
// paints at most once per pass even when links run in a cycle. Nodes without the flag get Skip.
void XHexagon::draw(QPainter* painter)
{
    // Depth first over the neighbours still marked for this pass, sides in
    // order, each painted when first reached.
    m_markFlags &= ~MarkFlag_Paint;
    drawSelf(painter);
    Walk::depthFirst(this, [painter](XHexagon*, int, XHexagon* node) {
        if (!(node->m_markFlags & MarkFlag_Paint)) {
            return XWalkStep::Skip;
        }
        node->m_markFlags &= ~MarkFlag_Paint;
        node->drawSelf(painter);
        return XWalkStep::Enter;
    });
}

// A deferred node, or one whose repaint rectangle misses the painted area, draws nothing, but the
// opacity is still reset at the end.
void XHexagon::drawSelf(QPainter* painter)
{
    // Everything a node draws lies within the rectangle its repaints ask for.
    if (!m_bDeferPaint && reachesPaintedArea(painter, repaintRect())) {
        // Set before the hints are read, so smooth scaling is part of the hints the kept images
        // are matched against.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        const int hints = int(painter->renderHints());
        const bool layers = XPaintLayerCache::canUse(painter);
        // Replays only when layers can be used, images are kept, and the hints equal those of the
        // recording pass. Any other case paints afresh.
        if (layers && m_bBlitsKept && m_blitHints == hints) {
            for (const XNodeBlit& blit : m_blits) {
                replay(painter, blit);
            }
        } else {
            // Kept only when every part goes on as an image.
            const bool keep =
                layers && m_highSides == 0 && (m_bIsRoot || m_brush.style() == Qt::SolidPattern);
            std::vector<XNodeBlit> blits;
            // Points note at a local list for drawParts only, and clears it right after so later
            // painting on this thread records nothing.
            t_blits = keep ? &blits : nullptr;
            drawParts(painter);
            t_blits = nullptr;
            // The new list replaces the old one and gets an epoch from nextBlitsEpoch, so
            // blitsEpoch tells callers the images changed.
            if (keep) {
                m_blits.swap(blits);
                m_blitHints = hints;
                m_blitsEpoch = nextBlitsEpoch();
                m_bBlitsKept = true;
            }
        }
    }
    // The arrows below set opacity outside any save, so it is reset here for whatever paints next.
    painter->setOpacity(1);
}

// Order: hover light, then body or title, then lit sides, then arrows. Each one goes over the
// last.
void XHexagon::drawParts(QPainter* painter)
{
    {
        const QRectF box = getBoxRect();

        // The light is centred on box. For example, box 80 wide and light 120 wide gives
        // light.left = box.left − 20.
        if (m_bHovered && m_showType != ShowType_GONE && !g_hoverLightImage.isNull()) {
            const QSizeF size = g_hoverLightImage.size();
            const QRectF light(box.left() - (size.width() - box.width()) * 0.5,
                               box.top() - (size.height() - box.height()) * 0.5, size.width(),
                               size.height());
            painter->save();
            painter->setOpacity(m_backgroundOpacity);
            sharedImageIn(painter, light.toRect(), g_hoverLightImage);
            painter->restore();
        }

        // A root draws only its title. A hidden non-root node draws no body, but its lit sides and
        // the light are still drawn.
        if (m_bIsRoot) {
            drawTitle(painter, box);
        } else if (m_showType != ShowType_GONE) {
            drawBody(painter, box);
        }

        if (m_highSides != 0) {
            painter->setPen(outlinePen(box));
            // Side s uses edges[s − 1] and bit s − 1 of the mask. For example, mask 0b1001 lights
            // side 1 (upper left to lower left corner) and side 4.
            const QPointF* edges[6][2] = {
                {&m_leftTopPos, &m_leftBottomPos}, {&m_leftTopPos, &m_topPos},
                {&m_topPos, &m_rightTopPos},       {&m_rightTopPos, &m_rightBottomPos},
                {&m_rightBottomPos, &m_bottomPos}, {&m_bottomPos, &m_leftBottomPos}};
            for (int side = 1; side <= 6; ++side) {
                if (m_highSides & (1 << (side - 1))) {
                    painter->drawLine(*edges[side - 1][0], *edges[side - 1][1]);
                }
            }
        }

        // Arrows appear only on a hovered root with at least one neighbour. In expendImgPos and
        // reduceImgPos, x is the arrows' inward offset from the top and bottom corners, and y
        // scales their opacity.
        if (m_bIsRoot && m_bHovered && getBorderNodeCount() > 0) {
            const int upHalf = g_upPointImage.width() / 2;
            const int downHalf = g_downPointImage.width() / 2;
            // For example, expendImgPos (7, 1) at background opacity 1 puts the up arrow 7 px
            // below the top corner at full opacity; (23, 0) hides it.
            painter->setOpacity(m_expendImgPos.y() * m_backgroundOpacity);
            imageAt(painter,
                    QPoint(int(m_topPos.x() - upHalf), int(m_topPos.y() + m_expendImgPos.x())),
                    g_upPointImage, true);
            imageAt(painter,
                    QPoint(int(m_bottomPos.x() - downHalf),
                           int(m_bottomPos.y() - m_expendImgPos.x() - 6)),
                    g_downPointImage, true);
            painter->setOpacity(m_reduceImgPos.y() * m_backgroundOpacity);
            imageAt(painter,
                    QPoint(int(m_topPos.x() - downHalf), int(m_topPos.y() + m_reduceImgPos.x())),
                    g_downPointImage, true);
            imageAt(painter,
                    QPoint(int(m_bottomPos.x() - upHalf),
                           int(m_bottomPos.y() - m_reduceImgPos.x() - 4)),
                    g_upPointImage, true);
        }
    }
}

// Layers are used only with a solid brush, since the key below carries the brush's colour alone.
void XHexagon::drawBody(QPainter* painter, const QRectF& box)
{
    const bool layers = XPaintLayerCache::canUse(painter) && m_brush.style() == Qt::SolidPattern;
    auto body = [this, &box](QPainter* p) {
        p->setBrush(m_brush);
        p->setPen(outlinePen(box));
        p->setOpacity(m_backgroundOpacity);
        p->drawPolygon(m_polygon, Qt::OddEvenFill);
    };
    if (layers) {
        // The fill and its outline overlap: the layer holds both at the
        // node's opacity, and goes on as it is.
        painter->setOpacity(1.0);
        // Any node whose radius, brush colour, border gradient and background opacity match reuses
        // the same cached fill-and-outline layer. The key's letter keeps body, shading, name and
        // title layers apart.
        drawLayer(painter,
                  LayerKey('b')
                      .add(m_radius)
                      .add(m_brush.color())
                      .add(m_borderGradient)
                      .add(m_backgroundOpacity),
                  box, false, body);
    } else {
        // save and restore keep the brush, pen and opacity that body sets from reaching the parts
        // drawn after it.
        painter->save();
        body(painter);
        painter->restore();
    }

    // The icon is centred across box; its top is imgRect's top measured from box's top. For
    // example, box.left 100, width 80, icon 40 wide gives x = 120.
    const QRect imgRect = m_imgRect.toRect();
    const QRect iconTarget(int((box.width() - imgRect.width()) * 0.5 + box.left()),
                           int(imgRect.top() + box.top()), imgRect.width(), imgRect.height());
    painter->setOpacity(m_backgroundOpacity);
    if (!m_icon.isNull()) {
        // actualSize may be smaller than the target; drawPixmap then scales the pixmap into
        // iconTarget.
        const QPixmap pixmap = m_icon.pixmap(m_icon.actualSize(iconTarget.size()));
        if (!pixmap.isNull()) {
            pixmapIn(painter, iconTarget, pixmap);
        }
    }

    // The shading over the icon, at the hover fade's opacity while hovered.
    if (m_bHovered) {
        painter->setOpacity(m_opacity);
    }
    auto shading = [this, &box](QPainter* p) {
        p->setBrush(QBrush(m_innerGradient.gradientFor(box)));
        p->setPen(Qt::NoPen);
        p->drawPolygon(m_polygon, Qt::OddEvenFill);
    };
    // The shading layer depends only on radius and the inner gradient, not on opacity, which the
    // painter applies outside the layer.
    if (layers) {
        drawLayer(painter, LayerKey('s').add(m_radius).add(m_innerGradient), box, false, shading);
    } else {
        painter->save();
        shading(painter);
        painter->restore();
    }

    if (m_txtRect.toRect().top() == 50 || m_strShortName.isEmpty()) {
        return;
    }
    // Hovered names get a 56 px area raised 3 px; others get 46 px. For example, box.left 100,
    // width 80, not hovered gives x = 100 + 17 + 1 = 118.
    const int width = m_bHovered ? 56 : 46;
    const QRect nameRect(int((box.width() - width) * 0.5 + box.left() + 1),
                         int(m_txtRect.top() + box.top() - (m_bHovered ? 3 : 0)), width, 32);
    // A name that needs a break is shown left-aligned on two lines; one that fits is centred.
    // NoWrap stops drawText from breaking lines again.
    auto name = [this, width, &nameRect](QPainter* p) {
        p->setFont(nameFont());
        bool wrapped = false;
        QString text = wrapName(m_strShortName, p->fontMetrics(), width, &wrapped);
        if (wrapped) {
            // The second line carries the rest of the name; one too long for
            // the node ends in "…" inside it, not cut through a character.
            const int lineBreak = text.indexOf(QLatin1Char('\n')) + 1;
            text = text.left(lineBreak) +
                   p->fontMetrics().elidedText(text.mid(lineBreak), Qt::ElideRight, width);
        }
        QTextOption option(wrapped ? (Qt::AlignLeft | Qt::AlignBottom)
                                   : (Qt::AlignHCenter | Qt::AlignBottom));
        option.setWrapMode(QTextOption::NoWrap);
        p->setPen(QColor(255, 255, 255));
        p->drawText(QRectF(nameRect), text, option);
    };
    painter->save();
    painter->setOpacity(m_backgroundOpacity);
    if (layers) {
        // The text lies within nameRect, which the layer covers.
        drawLayer(painter, LayerKey('n').add(width).add(m_strShortName), nameRect, true, name);
    } else {
        name(painter);
    }
    painter->restore();
}

// The root image sits 1 px inside box's top-left corner. The text area is inset from the
// upper-left and lower-right corners.
void XHexagon::drawTitle(QPainter* painter, const QRectF& box)
{
    painter->save();
    painter->setOpacity(m_backgroundOpacity);
    if (!g_rootNodeImage.isNull()) {
        const QRect b = box.toRect();
        imageAt(painter, QPoint(b.left() + 1, b.top() + 1), g_rootNodeImage, true);
    }
    if (!m_strText.isEmpty()) {
        painter->setFont(titleFont());
        painter->setPen(QColor(255, 255, 255, 255));
        const QRectF area(m_leftTopPos.x() + 2.5, m_leftTopPos.y() + 2,
                          (m_rightBottomPos.x() - 2) - (m_leftTopPos.x() + 2) - 1,
                          (m_rightBottomPos.y() - 2) - (m_leftTopPos.y() + 2));
        const QFontMetrics metrics = painter->fontMetrics();
        // The title is shortened first, then centred across the area at its measured width.
        const QString title = shortenTitle(m_strText, metrics, area.width());
        const int textWidth = metrics.horizontalAdvance(title);
        const double x = area.x() + std::abs(area.width() - textWidth) * 0.5;
        const int lineHeight = metrics.ascent() + metrics.descent();
        // Line height is ascent plus descent; the line is centred vertically in the area.
        const double y = area.y() + (area.height() - lineHeight) * 0.5;
        // The rectangle runs from x to the area's right edge, and its size goes into the layer
        // key.
        const QRectF textRect(x, y, area.x() + area.width() - x, lineHeight);
        auto text = [&textRect, &title](QPainter* p) {
            p->setFont(titleFont());
            p->setPen(QColor(255, 255, 255, 255));
            p->drawText(textRect, title, QTextOption());
        };
        if (XPaintLayerCache::canUse(painter)) {
            drawLayer(painter,
                      LayerKey('t').add(textRect.width()).add(textRect.height()).add(title),
                      textRect, true, text);
        } else {
            text(painter);
        }
    }
    painter->restore();
}

// Only one break is inserted, and the rest after it is not measured. A surrogate pair is measured
// and stepped over as one character, so a break never splits it. For example, width 46 and 10 px
// characters: the sum reaches 50 at the fifth character, giving "abcd\nefg…".
QString XHexagon::wrapName(const QString& name, const QFontMetrics& metrics, int width,
                           bool* wrapped)
{
    *wrapped = false;
    int sum = 0;
    for (int i = 0; i < name.size();) {
        // A character outside the basic plane is one surrogate pair.
        const int length =
            (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        sum += length == 1 ? metrics.horizontalAdvance(name.at(i))
                           : metrics.horizontalAdvance(name.mid(i, 2));
        if (sum >= width) {
            *wrapped = true;
            return name.left(i) + QLatin1Char('\n') + name.mid(i);
        }
        i += length;
    }
    return name;
}

QString XHexagon::shortenTitle(const QString& title, const QFontMetrics& metrics, double areaWidth)
{
    // A title under 8 bytes in the local 8-bit encoding is returned whole, even when it is too
    // wide.
    if (title.toLocal8Bit().size() < 8 || metrics.horizontalAdvance(title) <= areaWidth) {
        return title;
    }
    const int ellipsisWidth = metrics.horizontalAdvance(kEllipsis);
    int count = 3;
    // Takes the longest prefix of 8 down to 3 characters whose width plus the ellipsis stays
    // strictly below areaWidth, else 3. For example, area 60 with 10 px characters and ellipsis: 5
    // gives 60, not below 60, so the result is "abcd…".
    for (int n = 8; n >= 3; --n) {
        if (areaWidth > metrics.horizontalAdvance(title.left(n)) + ellipsisWidth) {
            count = n;
            break;
        }
    }
    return title.left(count) + kEllipsis;
}

// Example: box 80×92 at (100, 50) with a 120×130 light gives x = 80, y = 31, then grows by 1 px to
// (79, 30, 122, 132).
QRect XHexagon::repaintRect() const
{
    const QRect box = getBoxRect().toRect();
    // Never smaller than the node itself, even while the light image is missing.
    const int width = std::max(g_hoverLightImage.width(), box.width());
    const int height = std::max(g_hoverLightImage.height(), box.height());
    const int x = box.left() - (width - box.width()) / 2;
    const int y = box.top() - (height - box.height()) / 2;
    return QRect(x, y, width, height).adjusted(-1, -1, 1, 1);
}

// Drops the kept images so the next pass paints afresh. A node without an owner only drops them.
void XHexagon::update()
{
    m_bBlitsKept = false;
    if (m_pOwner) {
        m_pOwner->postUpdate(repaintRect());
    }
}

// Bit s − 1 of mask lights side s.
void XHexagon::setBorderHighNight(int mask)
{
    m_highSides = mask;
    update();
}

// ---- animated properties -------------------------------------------------

void XHexagon::setImgRect(QRectF rect)
{
    // Each animated setter goes through update, so every animation tick both repaints and drops
    // the kept images.
    m_imgRect = rect;
    update();
}

void XHexagon::setTxtRect(QRectF rect)
{
    m_txtRect = rect;
    update();
}

void XHexagon::setExpendImgPos(QPointF pos)
{
    m_expendImgPos = pos;
    update();
}

void XHexagon::setReduceImgPos(QPointF pos)
{
    m_reduceImgPos = pos;
    update();
}

void XHexagon::setOpacity(double opacity)
{
    m_opacity = opacity;
    // A collapse ends here: a member faded out of a collapsed cell is hidden.
    if (m_pNodeTree && !m_pNodeTree->isExpand() && opacity <= 0) {
        m_showType = ShowType_GONE;
    }
    update();
}

// Hides the node whatever its tree's state.
void XHexagon::xSetShowType()
{
    m_showType = ShowType_GONE;
    update();
}

// ---- hover ---------------------------------------------------------------

QPropertyAnimation* XHexagon::makeAnimation(const char* property)
{
    // Every hover and arrow animation is an XNodeAnimation on a property of this node, lasting
    // kAnimationMs.
    auto* animation = new XNodeAnimation(this, property);
    animation->setDuration(kAnimationMs);
    return animation;
}

// The tree is told too. A root keeps its border gradient; only other nodes switch to the hover
// gradient.
void XHexagon::enterHover()
{
    m_bHovered = true;
    if (m_pNodeTree) {
        m_pNodeTree->setHovered(true);
    }
    if (!m_bIsRoot) {
        m_borderGradient = hoveredBorderStyle();
    }
    update();
}

void XHexagon::leaveHover()
{
    m_bHovered = false;
    if (m_pNodeTree) {
        m_pNodeTree->setHovered(false);
    }
    if (!m_bIsRoot) {
        m_borderGradient = normalBorderStyle();
    }
    update();
}

// A non-root grows its radius from 37 to 42 after stopping the shrink, so the two never drive the
// radius together. A root shows the reduce arrows when its tree is expanded and the expand arrows
// otherwise, zeroing the other pair's opacity factor at once.
void XHexagon::startHoverInAnimation()
{
    if (!m_bIsRoot) {
        stopAnimation(m_pRadiusShrinkAnim);
        if (!m_pRadiusGrowAnim) {
            m_pRadiusGrowAnim = makeAnimation("radius");
            m_pRadiusGrowAnim->setStartValue(37);
            m_pRadiusGrowAnim->setEndValue(42);
        }
        m_pRadiusGrowAnim->start();
        return;
    }
    if (!m_pNodeTree) {
        return;
    }
    if (m_pNodeTree->isExpand()) {
        m_expendImgPos.setY(0);
        stopAnimation(m_pReduceOutAnim);
        if (!m_pReduceInAnim) {
            m_pReduceInAnim = makeAnimation("reduceImgPos");
            m_pReduceInAnim->setStartValue(QPointF(-7, 0));
            m_pReduceInAnim->setEndValue(QPointF(10, 1));
        }
        m_pReduceInAnim->start();
    } else {
        m_reduceImgPos.setY(0);
        stopAnimation(m_pExpendOutAnim);
        if (!m_pExpendInAnim) {
            m_pExpendInAnim = makeAnimation("expendImgPos");
        }
        // The expend values are set on every start, because the arrow groups run these same
        // animation objects with other values.
        m_pExpendInAnim->setStartValue(QPointF(23, 0));
        m_pExpendInAnim->setEndValue(QPointF(7, 1));
        m_pExpendInAnim->start();
    }
}

// The mirror of startHoverInAnimation. A non-root shrinks from 42 to 37, and a root fades its
// arrow pair back out.
void XHexagon::startHoverOutAnimation()
{
    if (!m_bIsRoot) {
        stopAnimation(m_pRadiusGrowAnim);
        if (!m_pRadiusShrinkAnim) {
            m_pRadiusShrinkAnim = makeAnimation("radius");
            m_pRadiusShrinkAnim->setStartValue(42);
            m_pRadiusShrinkAnim->setEndValue(37);
        }
        m_pRadiusShrinkAnim->start();
        return;
    }
    if (!m_pNodeTree) {
        return;
    }
    if (m_pNodeTree->isExpand()) {
        m_expendImgPos.setY(0);
        stopAnimation(m_pReduceInAnim);
        if (!m_pReduceOutAnim) {
            m_pReduceOutAnim = makeAnimation("reduceImgPos");
            m_pReduceOutAnim->setStartValue(QPointF(10, 1));
            m_pReduceOutAnim->setEndValue(QPointF(-7, 0));
        }
        m_pReduceOutAnim->start();
    } else {
        m_reduceImgPos.setY(0);
        stopAnimation(m_pExpendInAnim);
        if (!m_pExpendOutAnim) {
            m_pExpendOutAnim = makeAnimation("expendImgPos");
        }
        m_pExpendOutAnim->setStartValue(QPointF(7, 1));
        m_pExpendOutAnim->setEndValue(QPointF(23, 0));
        m_pExpendOutAnim->start();
    }
}

// Stops every single arrow animation and the reduce group. It then runs expend-in from (7, 1) to
// (−7, 0), taking the expand arrows out while fading them, alongside reduce-in from (−7, 0) to
// (10, 1). The group is built once, around the same objects hover uses.
void XHexagon::startExpandArrowGroup()
{
    stopAnimation(m_pExpendInAnim);
    stopAnimation(m_pExpendOutAnim);
    stopAnimation(m_pReduceInAnim);
    stopAnimation(m_pReduceOutAnim);
    stopAnimation(m_pReduceGroup);
    if (!m_pExpandGroup) {
        if (!m_pExpendInAnim) {
            m_pExpendInAnim = makeAnimation("expendImgPos");
        }
        if (!m_pReduceInAnim) {
            m_pReduceInAnim = makeAnimation("reduceImgPos");
            m_pReduceInAnim->setStartValue(QPointF(-7, 0));
            m_pReduceInAnim->setEndValue(QPointF(10, 1));
        }
        m_pExpandGroup = new QParallelAnimationGroup();
        m_pExpandGroup->addAnimation(m_pExpendInAnim);
        m_pExpandGroup->addAnimation(m_pReduceInAnim);
    }
    m_pExpendInAnim->setStartValue(QPointF(7, 1));
    m_pExpendInAnim->setEndValue(QPointF(-7, 0));
    m_pExpandGroup->start();
}

// The mirror of startExpandArrowGroup. Expend-out runs from (−7, 0) to (7, 1) alongside reduce-out
// from (10, 1) to (−7, 0), after the expand group is stopped.
void XHexagon::startReduceArrowGroup()
{
    stopAnimation(m_pExpendInAnim);
    stopAnimation(m_pExpendOutAnim);
    stopAnimation(m_pReduceInAnim);
    stopAnimation(m_pReduceOutAnim);
    stopAnimation(m_pExpandGroup);
    if (!m_pReduceGroup) {
        if (!m_pExpendOutAnim) {
            m_pExpendOutAnim = makeAnimation("expendImgPos");
        }
        if (!m_pReduceOutAnim) {
            m_pReduceOutAnim = makeAnimation("reduceImgPos");
            m_pReduceOutAnim->setStartValue(QPointF(10, 1));
            m_pReduceOutAnim->setEndValue(QPointF(-7, 0));
        }
        m_pReduceGroup = new QParallelAnimationGroup();
        m_pReduceGroup->addAnimation(m_pExpendOutAnim);
        m_pReduceGroup->addAnimation(m_pReduceOutAnim);
    }
    m_pExpendOutAnim->setStartValue(QPointF(-7, 0));
    m_pExpendOutAnim->setEndValue(QPointF(7, 1));
    m_pReduceGroup->start();
}
