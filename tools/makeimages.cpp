// Draws every picture of the program's resource file.
//
//   makeimages OUTDIR
//
// writes OUTDIR/images/imgs/..., OUTDIR/images/thirdImages/... and
// OUTDIR/images/splashImgs/... . Run it into resources/ and commit the result;
// the drawing is deterministic, so a second run on the same machine gives the
// same bytes (the two pictures with text depend on the installed fonts).
#include "platform/fontsubstitution.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The system's look.
const QColor kCyan(0, 250, 255); // #00FAFF
const QColor kBlue(0, 156, 255); // #009CFF
const QColor kLightBlue(63, 151, 255);
const QColor kWhite(255, 255, 255);

// Takes the colour by value, so the caller's colour keeps its own alpha; alpha runs 0 (clear) to
// 255 (solid).
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// A hexagon with a pointed top, as the nodes are laid out.
QPainterPath hexagon(const QPointF& centre, double radius)
{
    // Corners start at -90 degrees, straight above the centre, and step by 60, so one corner sits
    // on top and one on the bottom. The width is 2·radius·sin 60: radius 36 gives about 62.4 by 72
    // pixels.
    QPainterPath path;
    for (int i = 0; i < 6; ++i) {
        const double a = qDegreesToRadians(-90.0 + 60.0 * i);
        const QPointF p(centre.x() + radius * qCos(a), centre.y() + radius * qSin(a));
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.closeSubpath();
    return path;
}

// The cyan-to-blue frame pen, running from top to bottom of rect.
QPen framePen(const QRectF& rect, double width, int alpha = 255)
{
    // The gradient runs from the top-left to the bottom-left of rect, so the colour changes only
    // with height. Passing the shape's bounding box puts pure cyan at its top corner and pure blue
    // at its bottom one.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, withAlpha(kCyan, alpha));
    g.setColorAt(1, withAlpha(kBlue, alpha));
    QPen pen(QBrush(g), width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

QPen roundPen(const QColor& c, double width)
{
    // Round caps and joins keep short strokes and sharp chevron corners from looking clipped at
    // small sizes.
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A soft round glow that fades out to nothing at the ellipse's edge.
void glow(QPainter& p, const QRectF& ellipse, const QColor& c, int centreAlpha)
{
    // The painter is moved to the ellipse's centre and scaled by its half axes, so a radial
    // gradient of radius 1 fills exactly the ellipse and fades along both axes. save/restore hands
    // the caller back its transform, pen and brush.
    p.save();
    p.translate(ellipse.center());
    p.scale(ellipse.width() / 2.0, ellipse.height() / 2.0);
    QRadialGradient g(QPointF(0, 0), 1.0);
    g.setColorAt(0.0, withAlpha(c, centreAlpha));
    // Integer steps of centreAlpha: 150 gives 90 at 0.35 and 37 at 0.7, then 0 at the edge.
    g.setColorAt(0.35, withAlpha(c, centreAlpha * 6 / 10));
    g.setColorAt(0.7, withAlpha(c, centreAlpha / 4));
    g.setColorAt(1.0, withAlpha(c, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    p.restore();
}

// Dark blue fill with a fine grid, clipped to the shape; the node's body.
void gridFill(QPainter& p, const QPainterPath& shape, double step)
{
    const QRectF r = shape.boundingRect();
    // The clip keeps the fill, the grid lines and the shine inside the shape; restore() at the end
    // lifts it again.
    p.save();
    p.setClipPath(shape);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(12, 48, 104, 235));
    fill.setColorAt(1, QColor(5, 22, 56, 235));
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(0, 200, 255, 34), 1));
    // Lines start half a step in from the box's edge, so the grid is laid out evenly from the left
    // and top. With a step of 4, lines sit at left+2, left+6, and so on.
    for (double x = r.left() + step / 2; x < r.right(); x += step) {
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    for (double y = r.top() + step / 2; y < r.bottom(); y += step) {
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // A faint light from the top, so the face does not look flat.
    QRadialGradient shine(QPointF(r.center().x(), r.top() + r.height() * 0.25), r.width() * 0.7);
    shine.setColorAt(0, QColor(0, 220, 255, 45));
    shine.setColorAt(1, QColor(0, 220, 255, 0));
    p.fillPath(shape, shine);
    p.restore();
}

void rootNodeFace(QPainter& p, const QPointF& centre, double radius, double penWidth)
{
    const QPainterPath shape = hexagon(centre, radius);
    // The grid step is a ninth of the radius, so the root node (radius 36) gets a 4-pixel grid and
    // larger faces get a coarser one.
    gridFill(p, shape, radius / 9.0);
    p.setBrush(Qt::NoBrush);
    // The frame is stroked after gridFill has restored the painter, so it is not clipped and its
    // pen covers both sides of the edge. The brush and pen stay set on the caller's painter.
    p.setPen(framePen(shape.boundingRect(), penWidth));
    p.drawPath(shape);
}

// The program's mark: a hexagon ring around a small solid hexagon.
void logoMark(QPainter& p, const QPointF& centre, double size)
{
    p.setBrush(Qt::NoBrush);
    // The ring's outer radius is half of size and its stroke a ninth of that; the solid centre is
    // a fifth of size. For size 44.6, the ring has radius 22.3 and a stroke of 4.9.
    p.setPen(roundPen(kWhite, size * 0.11));
    p.drawPath(hexagon(centre, size * 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(hexagon(centre, size * 0.2));
}

QLinearGradient logoGradient(const QRectF& r)
{
    // A diagonal gradient, lighter at the top-left and darker at the bottom-right of r.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0, 214, 255));
    g.setColorAt(1, QColor(0, 98, 230));
    return g;
}

void chevron(QPainter& p, const QPointF& a, const QPointF& tip, const QPointF& b, const QPen& pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // An open path from a through tip to b; with no brush, only the two strokes are drawn.
    QPainterPath path(a);
    path.lineTo(tip);
    path.lineTo(b);
    p.drawPath(path);
}

void tick(QPainter& p, const QRectF& r, const QPen& pen)
{
    // The three points are fractions of r, so the tick scales with the box: the short leg ends at
    // 44% across and 69% down, and the long leg rises to 74% across.
    chevron(p, QPointF(r.left() + r.width() * 0.27, r.top() + r.height() * 0.52),
            QPointF(r.left() + r.width() * 0.44, r.top() + r.height() * 0.69),
            QPointF(r.left() + r.width() * 0.74, r.top() + r.height() * 0.34), pen);
}

// ---- imgs: nodes, message boxes, context menu -------------------------------

void drawRootNode(QPainter& p, const QSize&)
{
    // The image's top-left corner lands on the hexagon's bounding box, so the
    // hexagon of radius 37 sits at (37 sin 60, 37); a little smaller for the pen.
    rootNodeFace(p, QPointF(37.0 * qSin(M_PI / 3.0), 37.0), 36.0, 2.0);
}

void drawHoverLight(QPainter& p, const QSize& s)
{
    // Fills the whole image's ellipse, so the glow fades to nothing at the image's edges.
    glow(p, QRectF(QPointF(0, 0), s), kCyan, 150);
}

void drawUpPoint(QPainter& p, const QSize&)
{
    // Centred on the 16-pixel width, tip at x 8. With a 2-pixel pen and round caps, the stroke
    // reaches from y 0.2 to 6.8 and stays within the 7-pixel height; drawDownPoint flips the same
    // y values.
    chevron(p, QPointF(2, 5.8), QPointF(8, 1.2), QPointF(14, 5.8),
            roundPen(QColor(140, 220, 255), 2.0));
}

void drawDownPoint(QPainter& p, const QSize&)
{
    chevron(p, QPointF(2, 1.2), QPointF(8, 5.8), QPointF(14, 1.2),
            roundPen(QColor(140, 220, 255), 2.0));
}

void drawMsgBackground(QPainter& p, const QSize& s)
{
    // Stretched in nine pieces with 5-pixel corners: everything that must stay
    // sharp lies within those corners, the rest is even along each edge.
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5);
    // The half-pixel inset places the 1-pixel frame on pixel centres, so the edge stays one sharp
    // pixel wide.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(12, 30, 62, 235));
    fill.setColorAt(1, QColor(6, 16, 36, 235));
    p.setBrush(fill);
    p.setPen(framePen(r, 1.0));
    p.drawRoundedRect(r, 3, 3);
}

void drawPillButton(QPainter& p, const QSize& s, const QColor& outline, bool hover)
{
    // The inset of 0.75 keeps the thicker hover pen (1.5) inside the image. The radius is half the
    // height, so the ends are full half circles: a height of 26 gives a rect 24.5 high with radius
    // 12.25.
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(0.75, 0.75, -0.75, -0.75);
    const double radius = r.height() / 2.0;
    if (hover) {
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, QColor(44, 56, 80, 235));
        fill.setColorAt(1, QColor(22, 30, 48, 235));
        p.setBrush(fill);
        p.setPen(QPen(outline.lighter(130), 1.5));
    } else {
        // The normal state is a near-black pill with a slightly clear outline. The hover state has
        // a lighter gradient body and a thicker, lightened outline.
        p.setBrush(QColor(0, 0, 0, 210));
        p.setPen(QPen(withAlpha(outline, 210), 1.2));
    }
    p.drawRoundedRect(r, radius, radius);
}

void drawOkDefault(QPainter& p, const QSize& s)
{
    // The four message-box buttons differ only in outline colour (white for OK, blue for cancel)
    // and in the hover flag.
    drawPillButton(p, s, kWhite, false);
}
void drawOkHover(QPainter& p, const QSize& s)
{
    drawPillButton(p, s, kWhite, true);
}
void drawCancelDefault(QPainter& p, const QSize& s)
{
    drawPillButton(p, s, kBlue, false);
}
void drawCancelHover(QPainter& p, const QSize& s)
{
    drawPillButton(p, s, kBlue, true);
}

void drawSquareIcon(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom,
                    bool cross)
{
    // Corner radius and glyph stroke are fractions of the width, so the same code draws the
    // 18-pixel toolbar icons and the icons inside the menu picture.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.width() * 0.16, r.width() * 0.16);
    const QPen pen = roundPen(QColor(6, 26, 52), r.width() * 0.13);
    p.setPen(pen);
    const QPointF c = r.center();
    // The cross's arms are shorter (0.22) than the plus's (0.28) because they run diagonally. For
    // an 18-pixel square, the plus reaches 5.04 pixels each way from the centre.
    const double a = r.width() * (cross ? 0.22 : 0.28);
    if (cross) {
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    } else {
        p.drawLine(c + QPointF(-a, 0), c + QPointF(a, 0));
        p.drawLine(c + QPointF(0, -a), c + QPointF(0, a));
    }
}

void drawNewGrid(QPainter& p, const QSize& s)
{
    // Inset by 1 pixel, so the icon is 18 by 18 inside its 20 by 20 image.
    drawSquareIcon(p, QRectF(QPointF(0, 0), s).adjusted(1, 1, -1, -1), QColor(60, 240, 255),
                   QColor(0, 190, 240), false);
}

void drawRemoveGrid(QPainter& p, const QSize& s)
{
    drawSquareIcon(p, QRectF(QPointF(0, 0), s).adjusted(1, 1, -1, -1), QColor(255, 128, 176),
                   QColor(240, 80, 140), true);
}

void drawOpacityBackground(QPainter& p, const QSize& s)
{
    // Stretched whole over a 110x25 box, so the outline is drawn twice as thick.
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(1, 1, -1, -1);
    // The radius is nearly half the 54-pixel height, so the ends are almost fully round.
    p.setBrush(QColor(0, 0, 0, 200));
    p.setPen(QPen(QColor(200, 225, 255, 190), 2.0));
    p.drawRoundedRect(r, 22, 22);
}

void drawStepSymbol(QPainter& p, const QSize& s, bool plus, bool hover)
{
    const QRectF r(QPointF(0, 0), s);
    const QPointF c = r.center();
    if (hover) {
        // Only the hover state gets a glow behind the symbol, inset 1 pixel from the image's edge.
        glow(p, r.adjusted(1, 1, -1, -1), kCyan, 120);
    }
    p.setPen(roundPen(hover ? QColor(210, 254, 255) : kWhite, 2.0));
    // Each arm is 0.24 of the width: 25 pixels gives 6 pixels each way. The minus bar is always
    // drawn, and the vertical bar only for plus.
    const double a = r.width() * 0.24;
    p.drawLine(c + QPointF(-a, 0), c + QPointF(a, 0));
    if (plus) {
        p.drawLine(c + QPointF(0, -a), c + QPointF(0, a));
    }
}

void drawSubtractDefault(QPainter& p, const QSize& s)
{
    // The four step buttons are the minus/plus × normal/hover combinations of one drawing.
    drawStepSymbol(p, s, false, false);
}
void drawSubtractHover(QPainter& p, const QSize& s)
{
    drawStepSymbol(p, s, false, true);
}
void drawAddDefault(QPainter& p, const QSize& s)
{
    drawStepSymbol(p, s, true, false);
}
void drawAddHover(QPainter& p, const QSize& s)
{
    drawStepSymbol(p, s, true, true);
}

// ---- thirdImages: the carousel ------------------------------------------------

// The carousel's arc: a circle whose top point lies at a third of the height.
const double kArcRadius = 2500.0;
// The circle's centre lies kArcRadius below this point, at (960, 2860), so only a shallow part of
// the circle crosses the 1920 by 1080 image. At 360, the top point sits a third of the way down
// the height.
const QPointF kArcTop(960.0, 360.0);

QPointF arcPoint(double degrees, double radius = kArcRadius)
{
    // Zero degrees is the arc's top point, and positive degrees go right. The 90-degree shift
    // turns that into the painter's angle: degree 24 gives an angle of -66 and the point (about
    // 1977, 576).
    const double a = qDegreesToRadians(degrees - 90.0);
    const QPointF centre(kArcTop.x(), kArcTop.y() + kArcRadius);
    return QPointF(centre.x() + radius * qCos(a), centre.y() + radius * qSin(a));
}

// A ring around the arc's centre: transparent away from it, c at `radius`.
QRadialGradient arcBand(double radius, double halfWidth, const QColor& c, int alpha)
{
    // Gradient stops are fractions of the outer radius. For radius 2260 and halfWidth 200 the
    // outer radius is 2460: the gradient is clear up to 0.837, reaches full alpha at 0.919 and is
    // clear again at 1.0. This keeps the colour in a ring of twice halfWidth.
    const QPointF centre(kArcTop.x(), kArcTop.y() + kArcRadius);
    const double outer = radius + halfWidth;
    QRadialGradient g(centre, outer);
    g.setColorAt(0.0, withAlpha(c, 0));
    g.setColorAt((radius - halfWidth) / outer, withAlpha(c, 0));
    g.setColorAt((radius - halfWidth * 0.4) / outer, withAlpha(c, alpha * 8 / 10));
    g.setColorAt(radius / outer, withAlpha(c, alpha));
    g.setColorAt((radius + halfWidth * 0.4) / outer, withAlpha(c, alpha * 8 / 10));
    g.setColorAt(1.0, withAlpha(c, 0));
    return g;
}

void drawMainBackground(QPainter& p, const QSize& s)
{
    const QRectF r(QPointF(0, 0), s);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(10, 26, 58));
    fill.setColorAt(1, QColor(6, 18, 44));
    // A vertical gradient, slightly darker towards the bottom, as the base of the carousel screen.
    p.fillRect(r, fill);
    // The darker band under the cards, along the arc they stand on.
    p.fillRect(r, arcBand(kArcRadius - 240.0, 200.0, QColor(2, 8, 20), 170));
}

// The top half stays black. Blue rises only in the lowest fifth of the image.
void drawMainBackgroundLight(QPainter& p, const QSize& s)
{
    const QRectF r(QPointF(0, 0), s);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, QColor(0, 0, 0));
    fill.setColorAt(0.5, QColor(0, 0, 0));
    fill.setColorAt(0.8, QColor(0, 36, 96));
    fill.setColorAt(1.0, QColor(0, 110, 230));
    p.fillRect(r, fill);
    // The ellipse runs from 72% to 128% of the height, so only its upper half is visible, as a
    // light rising from the bottom edge.
    glow(p, QRectF(r.width() * 0.1, r.height() * 0.72, r.width() * 0.8, r.height() * 0.56), kCyan,
         110);
}

void drawScaleplate(QPainter& p, const QSize&)
{
    // Small white ticks every half degree, a longer one every two and a half,
    // fading out towards the ends of the arc.
    const double span = 24.0;
    // i from -48 to 48 covers -24 to +24 degrees in half-degree steps, which is 97 ticks. i % 5 ==
    // 0 picks every fifth tick, every 2.5 degrees, on both sides.
    for (int i = -48; i <= 48; ++i) {
        const double deg = i * 0.5;
        const bool major = i % 5 == 0;
        // Alpha falls linearly from 230 at the top to 9 at ±24 degrees (230·(1 - 24/25) = 9.2).
        // Dividing by span + 1 keeps the end ticks faintly visible instead of fully clear.
        const int alpha = int(230.0 * (1.0 - qAbs(deg) / (span + 1.0)));
        p.setPen(QPen(QColor(255, 255, 255, alpha), major ? 2.0 : 1.2, Qt::SolidLine, Qt::FlatCap));
        // Each tick starts 8 pixels outside the arc and ends 6 pixels inside it, or 14 for a major
        // tick.
        p.drawLine(arcPoint(deg, kArcRadius + 8.0),
                   arcPoint(deg, kArcRadius - (major ? 14.0 : 6.0)));
    }
    // A wide blue glow, a small cyan glow and a 3-pixel dot mark the arc's top point, where the
    // centred card stands.
    glow(p, QRectF(kArcTop - QPointF(30, 30), QSizeF(60, 60)), kBlue, 230);
    glow(p, QRectF(kArcTop - QPointF(9, 9), QSizeF(18, 18)), kCyan, 255);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 255, 255));
    p.drawEllipse(kArcTop, 3.0, 3.0);
}

void drawLeftLight(QPainter& p, const QSize& s)
{
    // The left half of the arc: its centre is this image's right edge.
    const QRectF r(QPointF(0, 0), s);
    // Drawn in full-screen coordinates: the 960-pixel image is the screen's left half, so the
    // arc's top point (x 960) is its right edge. A wide blue band is drawn first, then a narrow
    // light-cyan core along the same radius.
    p.fillRect(r, arcBand(kArcRadius, 260.0, kBlue, 230));
    p.fillRect(r, arcBand(kArcRadius, 70.0, QColor(90, 220, 255), 160));
    // Bright at the screen's edge, gone towards the centre.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(r.topLeft(), r.topRight());
    fade.setColorAt(0.0, QColor(0, 0, 0, 255));
    fade.setColorAt(0.45, QColor(0, 0, 0, 120));
    fade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(r, fade);
}

void drawRightLight(QPainter& p, const QSize& s)
{
    // The left light is painted into its own image, and its painter is closed at the end of the
    // block, before the image is mirrored and copied.
    QImage left(s, QImage::Format_ARGB32_Premultiplied);
    left.fill(Qt::transparent);
    {
        QPainter lp(&left);
        lp.setRenderHint(QPainter::Antialiasing);
        drawLeftLight(lp, s);
    }
    // mirrored(true, false) flips horizontally only. The arc's top point moves from the right edge
    // to x 0, the left edge of the right half.
    p.drawImage(0, 0, left.mirrored(true, false));
}

void drawItemShadow(QPainter& p, const QSize&)
{
    // Drawn for a 180-pixel card on a 300-pixel image: the card's edge lies
    // 60 pixels in. The glow spreads outwards from it; the centre stays clear.
    const QRectF card(60, 60, 180, 180);
    p.setBrush(Qt::NoBrush);
    // 24 strokes from 96 pixels wide (alpha 4) down to 4 pixels wide (alpha 4 + 23/2 = 15). Each
    // is centred on the card's edge, so they overlap most near the edge. The widest reaches 48
    // pixels out, within the 60-pixel margin.
    for (int i = 24; i >= 1; --i) {
        const double width = i * 4.0;
        const int alpha = 4 + (24 - i) / 2;
        p.setPen(QPen(withAlpha(QColor(0, 220, 255), alpha), width, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawRoundedRect(card, 6, 6);
    }
    p.setPen(QPen(withAlpha(kCyan, 110), 2.0));
    p.drawRoundedRect(card, 3, 3);
    // Clear makes every pixel under the shape fully transparent. This cuts away the strokes inside
    // the card, except a 6-pixel band along its edge, so the card shows through.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(card.adjusted(6, 6, -6, -6), 4, 4);
}

void drawRollDirection(QPainter& p, const QSize& s)
{
    // A shallow bowl; the position text stands in its hollow.
    QLinearGradient g(0, 0, s.width(), 0);
    // A horizontal gradient: the bowl's ends are white and its middle is blue.
    g.setColorAt(0.0, QColor(255, 255, 255, 230));
    g.setColorAt(0.5, kBlue);
    g.setColorAt(1.0, QColor(255, 255, 255, 230));
    QPainterPath bowl(QPointF(3, 6));
    // A quadratic curve at its midpoint lies at 0.25·6 + 0.5·66 + 0.25·6 = 36. So the bowl's
    // lowest point is at y 36, and the pointer from 40 to 47 sits below it, pointing down.
    bowl.quadTo(QPointF(s.width() / 2.0, 66), QPointF(s.width() - 3.0, 6));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(g), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(bowl);
    const double cx = s.width() / 2.0;
    QPainterPath pointer(QPointF(cx - 5.5, 40));
    pointer.lineTo(cx + 5.5, 40);
    pointer.lineTo(cx, 47);
    pointer.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(pointer);
    glow(p, QRectF(cx - 12, 32, 24, 22), kCyan, 90);
}

// ---- splashImgs: the first-run guide -----------------------------------------

void drawGuideBackground(QPainter& p, const QSize& s)
{
    // Half-pixel inset so the 1-pixel outline lands on pixel centres.
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, QColor(18, 40, 80, 250));
    fill.setColorAt(0.55, QColor(11, 26, 56, 250));
    fill.setColorAt(1.0, QColor(7, 17, 38, 250));
    p.setPen(QPen(QColor(0, 200, 255, 70), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(r, 16, 16);
    QPainterPath clip;
    clip.addRoundedRect(r, 16, 16);
    // Clipping to the same rounded rect keeps the glow out of the cut-away corners. The glow's
    // ellipse starts 35% above the top, so only its lower part falls inside.
    p.setClipPath(clip);
    glow(p, QRectF(r.width() * 0.2, -r.height() * 0.35, r.width() * 0.6, r.height() * 0.8),
         QColor(0, 170, 255), 50);
}

void drawDynamicPoint(QPainter& p, const QSize& s)
{
    // For a 20-pixel image, the ring is 19 pixels across, and the inner dot, inset 6 more on each
    // side, is 7.
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, 100), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 100));
    p.drawEllipse(r.adjusted(6, 6, -6, -6));
}

void drawHand(QPainter& p, const QSize&)
{
    // A pointing hand whose fingertip is the image's top-left region, since
    // the guide places the image's corner where the hand points.
    QPainterPath hand;
    hand.addRoundedRect(QRectF(8, 1, 13, 42), 6.5, 6.5);   // index finger
    hand.addRoundedRect(QRectF(19, 22, 11, 24), 5.5, 5.5); // middle
    hand.addRoundedRect(QRectF(28, 25, 11, 23), 5.5, 5.5); // ring
    hand.addRoundedRect(QRectF(37, 29, 10, 21), 5.0, 5.0); // little
    hand.addRoundedRect(QRectF(8, 32, 39, 31), 10, 10);    // palm
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-7, -5.5, 22, 11), 5.5, 5.5);
    // The thumb is built centred on the origin, so rotate(55) turns it about its own centre before
    // translate moves it to (6, 44) beside the palm.
    hand.addPath(QTransform().translate(6, 44).rotate(55).map(thumb));
    hand.addRect(QRectF(14, 60, 30, 12)); // wrist
    // The winding rule fills every overlap of the parts. simplified() then merges them into one
    // outline, so the pen strokes only the hand's outer edge and not the edges between fingers and
    // palm.
    hand.setFillRule(Qt::WindingFill);
    hand = hand.simplified();

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow is the same outline moved 2 pixels right and down, drawn first so the hand covers
    // all but its lower-right rim.
    p.drawPath(hand.translated(2, 2));
    QLinearGradient fill(0, 0, 63, 74);
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(214, 228, 240));
    p.setBrush(fill);
    p.setPen(QPen(QColor(120, 150, 180), 1.2));
    p.drawPath(hand);
    p.setPen(QPen(QColor(150, 175, 200), 1.0));
    // Three short creases sit on the borders between the middle, ring and little fingers.
    p.drawLine(QPointF(20.5, 36), QPointF(20.5, 44));
    p.drawLine(QPointF(29.5, 38), QPointF(29.5, 46));
    p.drawLine(QPointF(38.5, 40), QPointF(38.5, 48));
    p.setBrush(QColor(0, 156, 255, 200));
    p.setPen(Qt::NoPen);
    // A blue cuff across the lower part of the wrist, drawn last so it lies on top of the outline.
    p.drawRect(QRectF(14, 66, 30, 6));
}

void drawLogo(QPainter& p, const QSize& s)
{
    // Inset 2 pixels; for the 76-pixel image, the mark is 0.62 of the 72-pixel square, about 44.6
    // pixels.
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(logoGradient(r));
    p.drawRoundedRect(r, 16, 16);
    logoMark(p, r.center(), r.width() * 0.62);
}

void drawLogoHexagon(QPainter& p, const QSize& s)
{
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    // Radius is half the height less 1.5 for the 2.5-pixel pen. For 105 pixels, that is 51, so the
    // hexagon is about 88.3 wide and fits the 91-pixel image.
    const QPainterPath shape = hexagon(c, s.height() / 2.0 - 1.5);
    p.setPen(framePen(shape.boundingRect(), 2.5));
    p.setBrush(logoGradient(shape.boundingRect()));
    p.drawPath(shape);
    logoMark(p, c, s.width() * 0.46);
}

void drawGuideRootNode(QPainter& p, const QSize& s)
{
    // The same node face as the root node image, scaled to the guide's 91 by 105 image with a
    // thicker pen.
    rootNodeFace(p, QPointF(s.width() / 2.0, s.height() / 2.0), s.height() / 2.0 - 1.5, 2.5);
}

// The mouse body of "mouse.png"; "mouseNight.png" is drawn over it one pixel
// right and 37 down, so both share these coordinates.
const QRectF kMouseBody(1.5, 37.5, 16, 32);

void drawMouse(QPainter& p, const QSize&)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    // Dots every 4 pixels from y 1.5 while below 35.5, which is 9 dots. They are centred on the
    // body at x 9.5 and stop 2 pixels above it.
    for (double y = 1.5; y < kMouseBody.top() - 2; y += 4.0) {
        p.drawEllipse(QPointF(kMouseBody.center().x(), y), 1.0, 1.0);
    }
    p.setBrush(QColor(20, 44, 80, 220));
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.2));
    p.drawRoundedRect(kMouseBody, 8, 8);
    const double cx = kMouseBody.center().x();
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.0));
    // A line down the middle and one across at 13 pixels split the body into two buttons. The
    // rounded rect below the split's top is the wheel.
    p.drawLine(QPointF(cx, kMouseBody.top()), QPointF(cx, kMouseBody.top() + 13));
    p.drawLine(QPointF(kMouseBody.left(), kMouseBody.top() + 13),
               QPointF(kMouseBody.right(), kMouseBody.top() + 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRoundedRect(QRectF(cx - 1.2, kMouseBody.top() + 3, 2.4, 5.5), 1.2, 1.2);
}

void drawMouseNight(QPainter& p, const QSize&)
{
    // The same body in this image's own coordinates: (0.5, 0.5), 16 by 32, with its centre line at
    // x 8.5.
    const QRectF body = kMouseBody.translated(-1, -37);
    const double cx = body.center().x();
    glow(p, QRectF(cx - 4, -6, 24, 26), kCyan, 150);
    QPainterPath outline;
    outline.addRoundedRect(body, 8, 8);
    QPainterPath button;
    // The right half of the top 12.5 pixels, starting half a pixel right of the centre line.
    // Intersecting it with the rounded body gives the lit right button its rounded outer corner.
    button.addRect(QRectF(cx + 0.5, body.top(), body.width() / 2.0, 12.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kCyan);
    p.drawPath(outline.intersected(button));
}

void drawMouseLine(QPainter& p, const QSize& s)
{
    // For a 238-pixel width, the curve runs from (3, 44) to (229, 38) and bulges upwards toward
    // the control point (119, -30).
    QPainterPath arc(QPointF(3, 44));
    arc.quadTo(QPointF(s.width() / 2.0, -30), QPointF(s.width() - 9.0, 38));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    const double length = arc.length();
    // percentAtLength turns a distance along the curve into its parameter, so the dots stay 7
    // pixels apart even where the curve bends. The last 8 pixels are left free for the arrow head.
    for (double d = 0; d < length - 8.0; d += 7.0) {
        p.drawEllipse(arc.pointAtPercent(arc.percentAtLength(d)), 1.4, 1.4);
    }
    // An arrow head at the root's end.
    const QPointF end = arc.pointAtPercent(1.0);
    const double angle = arc.angleAtPercent(1.0);
    p.save();
    p.translate(end);
    // angleAtPercent counts degrees anticlockwise, while rotate() turns clockwise in the painter's
    // downward y. Negating the angle lines the arrow up with the curve's end.
    p.rotate(-angle);
    // Drawn around the origin, with the tip at (0, 0) and the arms going back along -x, so after
    // the rotation the tip sits on the line's end.
    chevron(p, QPointF(-6, -5), QPointF(0, 0), QPointF(-6, 5),
            roundPen(QColor(255, 255, 255, 220), 1.8));
    p.restore();
}

void drawRoundButton(QPainter& p, const QSize& s, bool next, bool hover)
{
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(1, 1, -1, -1);
    if (hover) {
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, QColor(40, 176, 255, 220));
        fill.setColorAt(1, QColor(0, 140, 236, 220));
        p.setBrush(fill);
        p.setPen(QPen(kCyan, 1.5));
    } else {
        p.setBrush(QColor(0, 0, 0, 90));
        p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
    }
    p.drawEllipse(r);
    const QPointF c = r.center();
    // d flips the chevron's x offsets. Next puts the tip 3.5 pixels right of the centre, and the
    // previous button mirrors it to the left.
    const double d = next ? 1.0 : -1.0;
    chevron(p, c + QPointF(-3.0 * d, -6.5), c + QPointF(3.5 * d, 0), c + QPointF(-3.0 * d, 6.5),
            roundPen(kWhite, 2.2));
}

void drawNextDefault(QPainter& p, const QSize& s)
{
    drawRoundButton(p, s, true, false);
}
void drawNextHover(QPainter& p, const QSize& s)
{
    drawRoundButton(p, s, true, true);
}
void drawPreDefault(QPainter& p, const QSize& s)
{
    drawRoundButton(p, s, false, false);
}
void drawPreHover(QPainter& p, const QSize& s)
{
    drawRoundButton(p, s, false, true);
}

void drawNodeGlow(QPainter& p, const QSize& s)
{
    // A glow filling the whole image, placed behind a node in the guide.
    glow(p, QRectF(QPointF(0, 0), s), kCyan, 170);
}

void drawNoSelectRound(QPainter& p, const QSize& s)
{
    // The 1.2-pixel inset keeps the 1.4-pixel ring inside the 17-pixel image.
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(1.2, 1.2, -1.2, -1.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 1.4));
    p.drawEllipse(r);
}

void drawItemChecked(QPainter& p, const QSize& s)
{
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(1.2, 1.2, -1.2, -1.2);
    p.setBrush(QColor(6, 22, 48, 235));
    p.setPen(QPen(kCyan, 1.4));
    p.drawEllipse(r);
    // The tick uses the full image rect and not the ring's inset one, so it lands where tick()
    // places it within the 17 pixels.
    tick(p, QRectF(QPointF(0, 0), s), roundPen(kCyan, 1.6));
}

void drawSelectAll(QPainter& p, const QSize& s, bool hover)
{
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    // The circle is filled solid blue, lighter on hover; the white tick is drawn over it.
    p.setBrush(hover ? QColor(60, 192, 255) : kBlue);
    p.drawEllipse(r);
    tick(p, QRectF(QPointF(0, 0), s), roundPen(kWhite, 1.6));
}

void drawSelectAllDefault(QPainter& p, const QSize& s)
{
    drawSelectAll(p, s, false);
}
void drawSelectAllHover(QPainter& p, const QSize& s)
{
    drawSelectAll(p, s, true);
}

void drawSelectBox(QPainter& p, const QSize& s)
{
    const QRectF r = QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5);
    // The gradient falls quickly over the top 12% and then slowly, so the upper edge looks lit.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, QColor(22, 50, 96, 235));
    fill.setColorAt(0.12, QColor(12, 30, 64, 235));
    fill.setColorAt(1.0, QColor(8, 20, 46, 235));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0, 156, 255, 90), 1.0));
    p.drawRoundedRect(r, 6, 6);
    // The line under the 40-pixel title strip.
    QLinearGradient line(10, 0, s.width() - 10, 0);
    line.setColorAt(0.0, withAlpha(kCyan, 0));
    line.setColorAt(0.5, kCyan);
    line.setColorAt(1.0, withAlpha(kCyan, 0));
    p.setPen(QPen(QBrush(line), 1.0));
    p.drawLine(QPointF(10, 40.5), QPointF(s.width() - 10, 40.5));
}

void drawScrollBar(QPainter& p, const QSize& s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(180, 226, 255));
    // For a 5-pixel-wide image, the bar is 4 wide with radius 2, so both ends are fully round.
    p.drawRoundedRect(QRectF(0.5, 0, s.width() - 1.0, s.height()), 2.0, 2.0);
}

// A picture of the context menu: four rows of 35 inside a 1-pixel frame.
void drawMenuPicture(QPainter& p, const QSize& s)
{
    // 4 rows of 35 plus the 1-pixel frame at top and bottom make the image's 142-pixel height.
    const QRectF r(QPointF(0, 0), s);
    p.fillRect(r, QColor(14, 24, 41, 225));
    p.setPen(QPen(kLightBlue, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));

    const QStringList rows = {QStringLiteral("新建收纳格"), QStringLiteral("重命名"),
                              QStringLiteral("固定于此"), QStringLiteral("解散收纳格")};
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    p.setFont(font);
    for (int i = 0; i < rows.size(); ++i) {
        // Row i starts 1 + 35·i pixels down, inside the frame, and spans the width minus the two
        // frame pixels.
        const QRectF row(1, 1 + 35 * i, s.width() - 2, 35);
        if (i == 0) {
            // The row the guide asks for is shown hovered.
            QLinearGradient g(row.topLeft(), row.bottomRight());
            g.setColorAt(0, kCyan);
            g.setColorAt(1, kBlue);
            p.setPen(QPen(QBrush(g), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(row.adjusted(1, 1, -1, -1));
        } else if (i < rows.size() - 1) {
            p.setPen(QPen(withAlpha(kLightBlue, 102), 1.0));
            p.drawLine(QPointF(row.left(), row.bottom() - 0.5),
                       QPointF(row.right(), row.bottom() - 0.5));
        }
        // A 20-pixel icon box, 5 pixels in and 7 down, inset 1 pixel like the standalone 20-pixel
        // icons. The first and last rows get the new and remove icons; the middle rows get none.
        const QRectF icon(row.left() + 5, row.top() + 7, 20, 20);
        if (i == 0) {
            drawSquareIcon(p, icon.adjusted(1, 1, -1, -1), QColor(60, 240, 255),
                           QColor(0, 190, 240), false);
        } else if (i == 3) {
            drawSquareIcon(p, icon.adjusted(1, 1, -1, -1), QColor(255, 128, 176),
                           QColor(240, 80, 140), true);
        }
        p.setPen(kWhite);
        // Text starts 30 pixels into the row, after the icon box, and is centred vertically in a
        // 20-pixel band.
        p.drawText(QRectF(row.left() + 30, row.top() + 7, 120, 20),
                   Qt::AlignLeft | Qt::AlignVCenter, rows.at(i));
    }
}

void drawBrandStrip(QPainter& p, const QSize& s)
{
    const double h = s.height();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kCyan, 1.4));
    // For the 15-pixel height, the outlined hexagon is centred at (7, 7.5) with radius 6.7, and a
    // small solid hexagon sits inside it.
    p.drawPath(hexagon(QPointF(7, h / 2.0), h / 2.0 - 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(kCyan);
    p.drawPath(hexagon(QPointF(7, h / 2.0), 2.4));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 210));
    const QRectF text(18, 0, 80, h);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("FENROT"));
    // The line starts 4 pixels after the measured text, so it follows the text's real width under
    // the installed fonts. It fades from blue to clear at the image's right edge.
    const double x = 18 + QFontMetricsF(font).horizontalAdvance(QStringLiteral("FENROT")) + 4;
    QLinearGradient line(x, 0, s.width(), 0);
    line.setColorAt(0, withAlpha(kBlue, 200));
    line.setColorAt(1, withAlpha(kBlue, 0));
    p.setPen(QPen(QBrush(line), 1.0));
    p.drawLine(QPointF(x, h / 2.0 + 0.5), QPointF(s.width(), h / 2.0 + 0.5));
}

// One output image: path is relative to the output folder, size is both the image size and what
// draw receives, and draw paints on a cleared canvas.
struct Picture
{
    QString path;
    QSize size;
    std::function<void(QPainter&, const QSize&)> draw;
    // An opaque picture starts on black and is written without an alpha channel.
    bool opaque = false;
    // Decoded while the user waits for a window: see writeFastPng.
    bool fastToDecode = false;
};

std::vector<Picture> pictures()
{
    const QString imgs = QStringLiteral("images/imgs/");
    const QString third = QStringLiteral("images/thirdImages/");
    const QString splash = QStringLiteral("images/splashImgs/");
    // Entries are written in this order, and the run stops at the first failure. Fields left out
    // keep their defaults, so the first group is transparent and goes through the toolkit's
    // writer.
    return {
        {imgs + "rootnode.png", {66, 76}, drawRootNode},
        {imgs + "hoverlight.png", {168, 170}, drawHoverLight},
        {imgs + "upPoint.png", {16, 7}, drawUpPoint},
        {imgs + "downPoint.png", {16, 7}, drawDownPoint},
        {imgs + "msg_bg.png", {222, 122}, drawMsgBackground},
        {imgs + "msg_ok_default.png", {72, 26}, drawOkDefault},
        {imgs + "msg_ok_hover.png", {72, 26}, drawOkHover},
        {imgs + "msg_cancel_default.png", {72, 26}, drawCancelDefault},
        {imgs + "msg_cancel_hover.png", {72, 26}, drawCancelHover},
        {imgs + "newGrid_default.png", {20, 20}, drawNewGrid},
        {imgs + "removeGrid_default.png", {20, 20}, drawRemoveGrid},
        {imgs + "opacity_background.png", {224, 54}, drawOpacityBackground},
        {imgs + "subtract_opactiy_defalut.png", {25, 25}, drawSubtractDefault},
        {imgs + "subtract_opacity_hover.png", {25, 25}, drawSubtractHover},
        {imgs + "add_opactiy_defalut.png", {25, 25}, drawAddDefault},
        {imgs + "add_opacity_hover.png", {25, 25}, drawAddHover},

        {third + "main_bg.png", {1920, 1080}, drawMainBackground, true, true},
        {third + "main_bg_light.png", {1920, 1080}, drawMainBackgroundLight, true, true},
        {third + "scaleplate.png", {1920, 1080}, drawScaleplate, false, true},
        {third + "left_bg.png", {960, 1080}, drawLeftLight, false, true},
        {third + "right_bg.png", {960, 1080}, drawRightLight, false, true},
        {third + "itemshadow.png", {300, 300}, drawItemShadow},
        {third + "rolldirection.png", {143, 54}, drawRollDirection},

        {splash + "background.png", {1200, 720}, drawGuideBackground, false, true},
        {splash + "dynamicPoint.png", {20, 20}, drawDynamicPoint, false, true},
        {splash + "handle.png", {63, 74}, drawHand, false, true},
        {splash + "logo.png", {76, 76}, drawLogo, false, true},
        {splash + "logoHexagon.png", {91, 105}, drawLogoHexagon, false, true},
        {splash + "mouse.png", {19, 71}, drawMouse, false, true},
        {splash + "mouseLine.png", {238, 47}, drawMouseLine, false, true},
        {splash + "mouseNight.png", {25, 27}, drawMouseNight, false, true},
        {splash + "nextBtn_default.png", {32, 32}, drawNextDefault, false, true},
        {splash + "nextBtn_hover.png", {32, 32}, drawNextHover, false, true},
        {splash + "nodeBG.png", {122, 116}, drawNodeGlow, false, true},
        {splash + "noSelectRound.png", {17, 17}, drawNoSelectRound, false, true},
        {splash + "preBtn_default.png", {32, 32}, drawPreDefault, false, true},
        {splash + "preBtn_hover.png", {32, 32}, drawPreHover, false, true},
        {splash + "RMenu.png", {209, 142}, drawMenuPicture, false, true},
        {splash + "rootNode.png", {91, 105}, drawGuideRootNode, false, true},
        {splash + "scrollBar.png", {5, 186}, drawScrollBar, false, true},
        {splash + "selectAllItem_default.png", {15, 15}, drawSelectAllDefault, false, true},
        {splash + "selectAllItem_hover.png", {15, 15}, drawSelectAllHover, false, true},
        {splash + "selectBoxBG.png", {252, 384}, drawSelectBox, false, true},
        {splash + "selectItemChecked_default.png", {17, 17}, drawItemChecked, false, true},
        {splash + "zelnorprompt.png", {172, 15}, drawBrandStrip, false, true},
    };
}

// An 8-bit RGBA PNG whose rows carry no filter, deflated at the fastest
// level. The encoder's usual row filters and strongest level shrink a
// gradient by a few kilobytes but make it two to four times slower to
// decode, which the guide pays for its whole-window background each time it
// opens. The toolkit's writer chooses the filters itself, so libpng is
// called directly.
// libpng reports an error by a long jump back here.
bool writePngRows(png_structp png, png_infop info, FILE* out, const QImage& image)
{
    // setjmp returns 0 when first called and non-zero when libpng jumps back after an error. All
    // libpng calls come after it, so any failure lands here and returns false.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, out);
    // RGBA8888 stores R, G, B, A bytes in that order and RGB888 stores R, G, B. Both match PNG's
    // byte order, so scan lines can be passed unchanged.
    const bool alpha = image.format() == QImage::Format_RGBA8888;
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // No filter on any row and deflate level 1, for the decode speed described above.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
        // libpng reads only width·4 or width·3 bytes of each scan line, so any row padding the
        // image keeps is not written.
        png_write_row(png, image.constScanLine(y));
    }
    png_write_end(png, nullptr);
    return true;
}

bool writeFastPng(const QString& file, const QImage& picture)
{
    // An opaque picture stays without alpha, as the toolkit's writer keeps it.
    const QImage image = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                                           : QImage::Format_RGB888);
    // encodeName gives the path in the local 8-bit encoding that fopen expects.
    FILE* out = std::fopen(QFile::encodeName(file).constData(), "wb");
    if (!out) {
        return false;
    }
    // Null handlers leave libpng's own error and warning handling, which ends in the long jump
    // into writePngRows.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // writePngRows runs only when both structures exist. Otherwise written stays false, and the
    // file is still closed below.
    const bool written = info && writePngRows(png, info, out, image);
    // Passing null for a structure that was never created tells libpng there is nothing of that
    // kind to free.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // The file is closed whatever happened. The result is true only if both the encoding and the
    // close succeeded.
    return std::fclose(out) == 0 && written;
}

bool writePicture(const QString& outDir, const Picture& pic)
{
    // Painting goes into a premultiplied image, the format the painter draws into directly.
    QImage image(pic.size, QImage::Format_ARGB32_Premultiplied);
    // Opaque pictures start from black, the others from fully transparent pixels.
    image.fill(pic.opaque ? Qt::black : Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The painter is closed at the end of the block, so drawing is finished before the image
        // is converted.
        pic.draw(p, pic.size);
    }
    // Conversion to straight alpha (ARGB32) so the writers get unpremultiplied colour; opaque
    // pictures drop alpha via RGB32.
    image = image.convertToFormat(pic.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);

    const QString file = outDir + QLatin1Char('/') + pic.path;
    // mkpath creates every missing folder on the way, and also succeeds when they already exist.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        std::fprintf(stderr, "makeimages: cannot create the folder of %s\n", qPrintable(file));
        return false;
    }
    if (pic.fastToDecode) {
        if (!writeFastPng(file, image)) {
            std::fprintf(stderr, "makeimages: cannot write %s\n", qPrintable(file));
            return false;
        }
    } else {
        QImageWriter writer(file, "png");
        writer.setQuality(0); // smallest file; the PNG is lossless either way
        if (!writer.write(image)) {
            std::fprintf(stderr, "makeimages: cannot write %s: %s\n", qPrintable(file),
                         qPrintable(writer.errorString()));
            return false;
        }
    }
    // One line per written file on standard output, for example "images/imgs/rootnode.png 66x76".
    std::printf("%s %dx%d\n", qPrintable(pic.path), pic.size.width(), pic.size.height());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Unless the caller chose a platform, offscreen is used, so the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    // QGuiApplication removes the arguments it recognises from argc and argv, so the count is
    // checked after it has done so.
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeimages OUTDIR\n");
        return 2;
    }
    // Set before drawing, because two of the pictures draw text in named fonts.
    installFontSubstitutions();
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // Exit codes: 2 for wrong usage, 1 at the first picture that cannot be written (files written
    // before it stay), 0 when all are written.
    for (const Picture& pic : pictures()) {
        if (!writePicture(outDir, pic)) {
            return 1;
        }
    }
    return 0;
}
