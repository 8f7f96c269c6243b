/*
 * Checks how XHexagon nodes paint, lay out their text and animate. Each node is rendered alone
 * into a transparent image, and colour probes then find the bounding rectangle of the matching
 * pixels. Expected rectangles are worked out from a node at (100, 100) with radius 37. init clears
 * the global node images before each test, so one test's icons, lights or arrows never reach the
 * next. Animation tests move time with the shared AnimationClock and read the animated properties
 * back. Tree tests link a root and one member on side 4 in both directions.
 */
#include "support/animationclock.h"
#include "support/solidimage.h"
#include "support/testenv.h"

#include "cells/nodeimages.h"
#include "cells/xgradientstyle.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTextCodec>

#include <cmath>
#include <functional>
#include <memory>

using namespace fenrot::test;

namespace {

// r·sin(60°) for r = 37, about 32.04: the distance from a pointy-top hexagon's centre to its
// vertical sides. shortenTitle_data builds the title area as 2·kD − 5 from it.
const double kD = 37.0 * std::sin(M_PI / 3.0);

// Paints the node alone (not its neighbours) into a transparent image.
QImage render(XHexagon* node, QSize size = QSize(300, 300))
{
    // A premultiplied 32-bit image, so each pixel is a QRgb whose alpha is the coverage; isPainted
    // and boundsOf read it that way.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Everything starts at alpha 0, so a null result from boundsOf(…, isPainted) proves the node
    // drew nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Cleared before every draw because tests render the same node several times and compare each
    // image.
    node->setMarkFlag(XHexagon::MarkFlag_Paint, false);
    node->draw(&painter);
    painter.end();
    return image;
}

using Probe = std::function<bool(QRgb)>;

bool isRed(QRgb c)
{
    // Values are premultiplied, so an edge pixel half covered by pure red reads about 128 red and
    // still counts.
    return qRed(c) > 60 && qGreen(c) < 30 && qBlue(c) < 30;
}

bool isWhite(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) > 150;
}

bool isPainted(QRgb c)
{
    // The threshold ignores the faint antialiasing fringe around shapes.
    return qAlpha(c) > 40;
}

// The smallest rectangle holding every pixel the probe accepts.
QRect boundsOf(const QImage& image, const Probe& probe)
{
    // Starts null, and uniting with a null rect yields the other rect. If no pixel matches, the
    // result stays null, which tests use to assert that nothing was drawn.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        // Reading scan lines as QRgb is only valid for 32-bit formats such as the one render
        // produces.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (probe(line[x])) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

QString rectText(const QRect& r)
{
    return QString("(%1, %2, %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QFont fontOfPixelSize(int size)
{
    // The name tests measure text at pixel size 11 and the title tests at 12 with this font, and
    // their expected breaks depend on it.
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(size);
    return font;
}

XHexagon* plainNode(QPointF center = QPointF(100, 100))
{
    // Radius 37, with no parent or tree. The caller owns the node. In the tree tests the nodes
    // stay raw because deletingNodeStopsAnimations shows that destroying the tree deletes its
    // member.
    return XHexagon::createHexagon(nullptr, nullptr, center, 37);
}

} // namespace

class TestHexagonPaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void gradientStyleClamps_data();
    void gradientStyleClamps();
    void propertiesReachableByName();

    void iconPlacement_data();
    void iconPlacement();
    void namePlacement();
    void secondLineShowsWhole_data();
    void secondLineShowsWhole();
    void wrapName_data();
    void wrapName();
    void shortenTitle_data();
    void shortenTitle();
    void rootImageAndTitle();
    void highlightedSides();
    void hoverLight_data();
    void hoverLight();
    void rootArrowsOfExpandedCell();

    void hoverRadiusAnimations();
    void arrowGroupsShareAnimations();
    void opacityKeepsNodeOfExpandedCell();
    void deletingNodeStopsAnimations();

private:
    // One clock for the whole run. step advances it by a number of milliseconds, and finish runs
    // the started animations to their end values.
    std::unique_ptr<AnimationClock> m_clock;
};

void TestHexagonPaint::initTestCase()
{
    // Start-up makes the locale codec UTF-8; titles are measured in its bytes.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    m_clock = std::make_unique<AnimationClock>();
}

void TestHexagonPaint::init()
{
    // An empty global image is the baseline each test expects unless it sets one itself, such as
    // hoverLight's green light.
    g_rootNodeImage = QImage();
    g_hoverLightImage = QImage();
    g_upPointImage = QImage();
    g_downPointImage = QImage();
}

void TestHexagonPaint::gradientStyleClamps_data()
{
    QTest::addColumn<QList<double>>("given");
    // The stored coordinates are the given ones clamped to [0, 1]: for example 1.5 becomes 1 and
    // −0.2 becomes 0.
    QTest::addColumn<QList<double>>("stored");

    QTest::newRow("in range") << QList<double>{1, 0, 0, 1} << QList<double>{1, 0, 0, 1};
    QTest::newRow("1.5 and -0.2") << QList<double>{1.5, 0.3, 0.2, -0.2}
                                  << QList<double>{1, 0.3, 0.2, 0};
    QTest::newRow("all out") << QList<double>{-1, 2, 7, -3} << QList<double>{0, 1, 1, 0};
}

void TestHexagonPaint::gradientStyleClamps()
{
    QFETCH(QList<double>, given);
    QFETCH(QList<double>, stored);

    const XGradientStyle style(Qt::red, Qt::blue, given[0], given[1], given[2], given[3], 0);
    QCOMPARE((QList<double>{style.x1, style.y1, style.x2, style.y2}), stored);

    // Comparing through a copy checks that copying keeps the clamped values.
    const XGradientStyle copy = style;
    // The coordinates are fractions of the rectangle. For the row "1.5 and -0.2", start is (10 +
    // 100·1, 20 + 50·0.3) = (110, 35) and finalStop is (10 + 100·0.2, 20 + 50·0) = (30, 20).
    const QLinearGradient gradient = copy.gradientFor(QRectF(10, 20, 100, 50));
    QCOMPARE(gradient.start(), QPointF(10 + 100 * stored[0], 20 + 50 * stored[1]));
    QCOMPARE(gradient.finalStop(), QPointF(10 + 100 * stored[2], 20 + 50 * stored[3]));
    QCOMPARE(gradient.stops().first().second, QColor(Qt::red));
    QCOMPARE(gradient.stops().last().second, QColor(Qt::blue));
    QCOMPARE(gradient.spread(), QGradient::PadSpread);
}

void TestHexagonPaint::propertiesReachableByName()
{
    // The cells animate nodes by property name; a misspelt name would
    // silently animate nothing.
    std::unique_ptr<XHexagon> node(plainNode());
    // This only succeeds if the class carries its Q_OBJECT metadata, which property lookup by name
    // needs.
    QVERIFY(node->qt_metacast("XHexagon"));
    // QObject::setProperty returns false for a name that isn't a declared Q_PROPERTY, so each
    // QVERIFY catches a misspelt name. Note that "radius" reads back through getR.
    QVERIFY(node->setProperty("heartpos", QPointF(5, 6)));
    QCOMPARE(node->getHeartpos(), QPointF(5, 6));
    QVERIFY(node->setProperty("imgRect", QRectF(0, 13, 32, 32)));
    QCOMPARE(node->getImgRect(), QRectF(0, 13, 32, 32));
    QVERIFY(node->setProperty("txtRect", QRectF(37, 30, 47.1, 32)));
    QCOMPARE(node->getTxtRect(), QRectF(37, 30, 47.1, 32));
    QVERIFY(node->setProperty("radius", 40.0));
    QCOMPARE(node->getR(), 40.0);
    QVERIFY(node->setProperty("expendImgPos", QPointF(7, 1)));
    QCOMPARE(node->getExpendImgPos(), QPointF(7, 1));
    QVERIFY(node->setProperty("reduceImgPos", QPointF(10, 1)));
    QCOMPARE(node->getReduceImgPos(), QPointF(10, 1));
    QVERIFY(node->setProperty("opacity", 0.25));
    QCOMPARE(node->getOpacity(), 0.25);
}

void TestHexagonPaint::iconPlacement_data()
{
    QTest::addColumn<QRectF>("imgRect");
    QTest::addColumn<QRect>("expected");

    // Box of a node at (100, 100): left 66.96, top 62, width 66.09.
    QTest::newRow("normal") << QRectF(0, 16, 44, 44) << QRect(78, 78, 44, 44);
    // The icon is centred across the node (84 = 100 − 32/2). Its top is the box top plus
    // imgRect.y: 62 + 13 = 75. In the normal row the same rule gives 100 − 22 = 78 and 62 + 16 =
    // 78.
    QTest::newRow("shown") << QRectF(0, 13, 32, 32) << QRect(84, 75, 32, 32);
    // Only y and the size count; an x of 50 changes nothing.
    QTest::newRow("x is not used") << QRectF(50, 13, 32, 32) << QRect(84, 75, 32, 32);
}

void TestHexagonPaint::iconPlacement()
{
    QFETCH(QRectF, imgRect);
    QFETCH(QRect, expected);

    std::unique_ptr<XHexagon> node(plainNode());
    node->setIcon(solidIcon(Qt::red));
    node->setImgRect(imgRect);
    const QImage image = render(node.get());
    const QRect icon = boundsOf(image, isRed);
    QVERIFY2(icon == expected, qPrintable(rectText(icon)));
    // The body is drawn around it.
    QVERIFY(isPainted(image.pixel(100, 70)));
    QVERIFY(!isPainted(image.pixel(100, 40)));

    // With ShowType_GONE nothing is drawn at all, icon included.
    node->setShowType(XHexagon::ShowType_GONE);
    QVERIFY(boundsOf(render(node.get()), isPainted).isNull());
}

void TestHexagonPaint::namePlacement()
{
    std::unique_ptr<XHexagon> node(plainNode());
    node->setText("ab.txt");
    node->setFullPath("/x/ab.txt");
    // The short name drops the extension.
    QCOMPARE(node->getShortName(), QString("ab"));

    // At the normal top of 50 no name is drawn.
    QVERIFY(boundsOf(render(node.get()), isWhite).isNull());

    // txtRect.y of 30 puts the name's top at box top 62 + 30 = 92. The width 47.1 shows up as 46
    // pixels in the expected rectangle.
    node->setTxtRect(QRectF(37, 30, 47.1, 32));
    const QRect plain = boundsOf(render(node.get()), isWhite);
    QVERIFY(!plain.isNull());
    // Name rectangle: x 78, 30 below the box top (92), 46x32, text at its bottom.
    QVERIFY2(QRect(78, 92, 46, 32).contains(plain), qPrintable(rectText(plain)));
    // Ink past the rectangle's middle (92 + 16) shows the text sits at the bottom of the
    // rectangle.
    QVERIFY2(plain.bottom() > 92 + 16, qPrintable(rectText(plain)));
    QVERIFY2(std::abs(plain.center().x() - 101) <= 2, qPrintable(rectText(plain)));

    node->enterHover();
    const QRect hovered = boundsOf(render(node.get()), isWhite);
    // Hovering moves the name rectangle to x 73 and widens it to 56. The next line checks the text
    // rises by exactly 3.
    QVERIFY2(QRect(73, 89, 56, 32).contains(hovered), qPrintable(rectText(hovered)));
    QCOMPARE(hovered.bottom(), plain.bottom() - 3);
    node->leaveHover();

    // A long name breaks once and starts at the left of the rectangle.
    node->setText("abcdefghijklmnopqrstuvwxyz.txt");
    node->setFullPath("/x/abcdefghijklmnopqrstuvwxyz.txt");
    const QRect twoLines = boundsOf(render(node.get()), isWhite);
    const QFontMetrics metrics(fontOfPixelSize(11));
    // Ink taller than one line of the size-11 font proves a second line was drawn.
    QVERIFY2(twoLines.height() > metrics.height(), qPrintable(rectText(twoLines)));
    QVERIFY2(twoLines.left() <= 80, qPrintable(rectText(twoLines)));
}

void TestHexagonPaint::secondLineShowsWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hovered");
    const QString latin = "a very long file name that runs on";
    const QString chinese = QString::fromUtf8("权力的游戏第三季全集高清版");
    QTest::newRow("latin") << latin << false;
    QTest::newRow("latin, hovered") << latin << true;
    QTest::newRow("chinese") << chinese << false;
    QTest::newRow("chinese, hovered") << chinese << true;
}

// A name too long for two lines: its second line ends in "…" within the
// name's rectangle, inside the node, and no glyph is cut.
void TestHexagonPaint::secondLineShowsWhole()
{
    QFETCH(QString, name);
    QFETCH(bool, hovered);
    std::unique_ptr<XHexagon> node(plainNode());
    node->setText(name + ".txt");
    node->setFullPath("/x/" + name + ".txt");
    node->setTxtRect(QRectF(37, 30, 47.1, 32));
    if (hovered) {
        node->enterHover();
    }
    // The name widths for plain and hover match the rectangles namePlacement checks.
    const int width = hovered ? 56 : 46;
    const QRect nameRect(hovered ? 73 : 78, hovered ? 89 : 92, width, 32);
    const QImage image = render(node.get());
    const QRect ink = boundsOf(image, isWhite);
    QVERIFY2(nameRect.contains(ink), qPrintable(rectText(ink)));
    const QPolygonF body = node->getPolygon();
    // Every white pixel's centre must fall inside the node's hexagon, not just inside the
    // rectangle.
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            if (isWhite(image.pixel(x, y))) {
                QVERIFY2(body.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill),
                         qPrintable(QString("(%1, %2)").arg(x).arg(y)));
            }
        }
    }

    // The second line is the rest of the name, too wide for the rectangle:
    // it ends in "…", whose row of dots is all the ink at the line's end,
    // where a line cut at the edge would end in half a glyph.
    const QFontMetrics metrics(fontOfPixelSize(11));
    bool wrapped = false;
    const QString lines = XHexagon::wrapName(name, metrics, width, &wrapped);
    QVERIFY(wrapped);
    // The text after the first break is wider than the rectangle, so the painter has to elide it.
    QVERIFY(metrics.horizontalAdvance(lines.mid(lines.indexOf('\n') + 1)) > width);
    // With text at the bottom of the rectangle, the baseline is one past the bottom minus the
    // font's descent.
    const int baseline = nameRect.bottom() + 1 - metrics.descent();
    // The ink width of "…" sets the width of the window checked at the line's right end.
    const int dots = metrics.tightBoundingRect(QString(QChar(0x2026))).width();
    // Below the first line's descenders; white text over a dark body.
    const QRect secondLine(nameRect.left(), baseline - 9, width, nameRect.bottom() - baseline + 10);
    // The red channel alone is enough here, since the text is white and this test assumes the body
    // is dark.
    const auto lit = [&](int x, int y) { return qRed(image.pixel(x, y)) > 60; };
    // right becomes the rightmost lit column of the second line's band.
    int right = secondLine.left();
    for (int y = secondLine.top(); y <= secondLine.bottom(); ++y) {
        for (int x = secondLine.left(); x <= secondLine.right(); ++x) {
            right = lit(x, y) ? qMax(right, x) : right;
        }
    }
    QRect end;
    for (int y = secondLine.top(); y <= secondLine.bottom(); ++y) {
        // Only the dots-wide window that ends at the last lit column is scanned.
        for (int x = right - dots + 1; x <= right; ++x) {
            end |= lit(x, y) ? QRect(x, y, 1, 1) : QRect();
        }
    }
    // Ink there at most three rows tall is the row of dots. A glyph cut at the edge would be
    // taller.
    QVERIFY2(!end.isNull() && end.height() <= 3, qPrintable(rectText(end)));
}

void TestHexagonPaint::wrapName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("breakAt"); // -1: no break

    const QFontMetrics metrics(fontOfPixelSize(11));
    // Five characters whose widths add up to exactly 46.
    QString exact;
    const QString letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    // The search tries k copies of one letter plus 5 − k of another, and keeps the first pair
    // whose advances sum to exactly 46.
    for (int k = 0; k <= 5 && exact.isEmpty(); ++k) {
        for (QChar a : letters) {
            for (QChar b : letters) {
                if (k * metrics.horizontalAdvance(a) + (5 - k) * metrics.horizontalAdvance(b) ==
                        46 &&
                    exact.isEmpty()) {
                    exact = QString(k, a) + QString(5 - k, b);
                }
            }
        }
    }
    QVERIFY2(!exact.isEmpty(), "no five letters of this font add up to 46");
    // The fifth character brings the width to 46, so the break comes before it, after four
    // characters. The next row shows this holds even when nothing follows.
    QTest::newRow("exactly 46 at the fifth") << exact + "xyz" << 4;
    QTest::newRow("exactly 46 in all") << exact << 4;
    QTest::newRow("never reaches the width") << "ab" << -1;
    QTest::newRow("empty") << "" << -1;

    // Three lines' worth of text still breaks only once.
    const QString longName(40, QChar('m'));
    int sum = 0;
    int at = 0;
    // at counts characters whose running width stays strictly below 46. If 'm' were 9 wide, the
    // sums 9, 18, 27, 36 and 45 give at = 5, and the sixth 'm' (54) starts the second line.
    while ((sum += metrics.horizontalAdvance(QChar('m'))) < 46) {
        ++at;
    }
    // Forty 'm's fill more than two lines, yet the expected result has one break.
    QTest::newRow("three lines' worth") << longName << at;
}

void TestHexagonPaint::wrapName()
{
    QFETCH(QString, name);
    QFETCH(int, breakAt);

    // wrapped starts true, so the no-break rows prove wrapName sets it false rather than leaving
    // it alone.
    bool wrapped = true;
    const QString result =
        XHexagon::wrapName(name, QFontMetrics(fontOfPixelSize(11)), 46, &wrapped);
    QCOMPARE(wrapped, breakAt >= 0);
    if (breakAt < 0) {
        QCOMPARE(result, name);
    } else {
        // The break is a single newline inserted at breakAt; no character is dropped.
        QCOMPARE(result, name.left(breakAt) + "\n" + name.mid(breakAt));
    }
}

void TestHexagonPaint::shortenTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("areaWidth");
    QTest::addColumn<int>("kept"); // characters kept before "…"; -1: unchanged

    const QFontMetrics metrics(fontOfPixelSize(12));
    const double area = 2 * kD - 5; // the title area of a node of radius 37
    const QString wide = QString::fromUtf8("新建文件夹测试目录");
    QVERIFY(metrics.horizontalAdvance(wide) > area);
    int fit = 0;
    // fit is the largest prefix length from 8 down to 3 whose width plus "…" is strictly narrower
    // than the area.
    for (int n = 8; n >= 3 && fit == 0; --n) {
        if (area >
            metrics.horizontalAdvance(wide.left(n)) + metrics.horizontalAdvance(QChar(0x2026))) {
            fit = n;
        }
    }
    QVERIFY(fit >= 3);

    // Seven characters stay unchanged even though seven W's are far wider than the area.
    QTest::newRow("seven letters, however wide") << "WWWWWWW" << area << -1;
    QTest::newRow("eight letters that fit") << "iiiiiiii" << area << -1;
    QTest::newRow("wide Chinese name") << wide << area << fit;
    QTest::newRow("short Chinese name that fits") << QString::fromUtf8("新建") << area << -1;
    // Even when three characters don't fit in 20 pixels, three are still kept.
    QTest::newRow("not even three fit") << "WWWWWWWWWW" << 20.0 << 3;
    // There is room for nine and a half W's, yet eight are kept, matching the fit search above,
    // which starts at eight.
    QTest::newRow("eight wide letters keep what fits")
        << "WWWWWWWWWW" << 9.5 * metrics.horizontalAdvance(QChar('W')) << 8;
}

void TestHexagonPaint::shortenTitle()
{
    QFETCH(QString, title);
    QFETCH(double, areaWidth);
    QFETCH(int, kept);

    const QString result =
        XHexagon::shortenTitle(title, QFontMetrics(fontOfPixelSize(12)), areaWidth);
    QCOMPARE(result, kept < 0 ? title : title.left(kept) + QChar(0x2026));
}

void TestHexagonPaint::rootImageAndTitle()
{
    const QColor purple(200, 0, 200);
    // The root image fills the root node's box, whose size is about 66 by 76.
    g_rootNodeImage = solidImage(66, 76, purple);
    std::unique_ptr<XHexagon> root(plainNode());
    root->setRootNode(true);
    root->setText("ab");

    QImage image = render(root.get());
    // The image's corner lies one pixel inside the box (67, 62).
    QCOMPARE(boundsOf(image, [purple](QRgb c) { return QColor(c) == purple; }).topLeft(),
             QPoint(68, 63));
    QVERIFY(!isPainted(image.pixel(67, 62)));
    QVERIFY(isPainted(image.pixel(133, 138)));
    const QRect title = boundsOf(image, isWhite);
    QVERIFY(!title.isNull());
    // With no root image, the title is centred on the node's centre.
    QVERIFY2(std::abs(title.center().x() - 100) <= 2, qPrintable(rectText(title)));
    QVERIFY2(std::abs(title.center().y() - 100) <= 3, qPrintable(rectText(title)));

    // A title too wide even when shortened to three characters starts right
    // of the area's left edge, by half the overhang.
    g_rootNodeImage = QImage();
    root->setRadius(20);
    root->setText("WWWWWWWWWW");
    const QFontMetrics metrics(fontOfPixelSize(12));
    const QString shown = QString("WWW") + QChar(0x2026);
    // With radius 20: 100 − 17.32 + 2.5 ≈ 85.18, and the area width is 2·17.32 − 5 ≈ 29.64.
    const double areaLeft = 100 - 20 * std::sin(M_PI / 3.0) + 2.5;
    const double areaWidth = 2 * 20 * std::sin(M_PI / 3.0) - 5;
    const double overhang = metrics.horizontalAdvance(shown) - areaWidth;
    QVERIFY(overhang > 0);
    image = render(root.get());
    const QRect shifted = boundsOf(image, isWhite);
    // This only holds if "WWW…" is drawn starting half its overhang to the right of the area's
    // left edge.
    QVERIFY2(shifted.left() >= int(areaLeft + overhang * 0.5), qPrintable(rectText(shifted)));
}

void TestHexagonPaint::highlightedSides()
{
    std::unique_ptr<XHexagon> node(plainNode());
    node->setShowType(XHexagon::ShowType_GONE); // no body, only the highlight
    // Bit 0 is side 1 and bit 2 is side 3.
    node->setBorderHighNight(0x5);              // sides 1 and 3
    const QImage image = render(node.get());

    const QPolygonF p = node->getPolygon(); // top, ur, lr, bottom, ll, ul
    // The sides in bit order: side 1 is ul–ll (the left side), side 2 is ul–top, and so on around
    // to side 6, bottom–ll.
    const QPointF edges[6][2] = {{p[5], p[4]}, {p[5], p[0]}, {p[0], p[1]},
                                 {p[1], p[2]}, {p[2], p[3]}, {p[3], p[4]}};
    for (int side = 1; side <= 6; ++side) {
        const QPointF mid = (edges[side - 1][0] + edges[side - 1][1]) / 2;
        // The midpoint of each side is sampled; only sides 1 and 3 may be painted.
        const QRgb c = image.pixel(mid.toPoint());
        QVERIFY2(isPainted(c) == (side == 1 || side == 3), qPrintable(QString::number(side)));
        if (side == 1 || side == 3) {
            QVERIFY(qBlue(c) > qRed(c)); // the cyan-blue outline gradient
        }
    }
    // Width 2: a pixel three away from the left edge is clear.
    QVERIFY(!isPainted(image.pixel(int(p[5].x()) + 3, 100)));

    node->setBorderHighNight(0);
    // Clearing every bit leaves no outline, and with GONE there is no body either.
    QVERIFY(boundsOf(render(node.get()), isPainted).isNull());
}

void TestHexagonPaint::hoverLight_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("alpha"); // at the light's corner

    QTest::newRow("hovered") << true << false << 1.0 << 255;
    // The light's alpha scales with the background opacity: 255 · 0.5 ≈ 128.
    QTest::newRow("hovered at half opacity") << true << false << 0.5 << 128;
    QTest::newRow("not hovered") << false << false << 1.0 << 0;
    QTest::newRow("hovered but gone") << true << true << 1.0 << 0;
}

void TestHexagonPaint::hoverLight()
{
    QFETCH(bool, hovered);
    QFETCH(bool, gone);
    QFETCH(double, opacity);
    QFETCH(int, alpha);

    // A 168×170 light, centred on (100, 100): its corner is at (100 − 84, 100 − 85) = (16, 15),
    // and its far corner at 16 + 167 = 183 and 15 + 169 = 184.
    g_hoverLightImage = solidImage(168, 170, QColor(0, 255, 0));
    std::unique_ptr<XHexagon> node(plainNode());
    if (hovered) {
        node->enterHover();
    }
    if (gone) {
        node->setShowType(XHexagon::ShowType_GONE);
    }
    node->setBackgroundOpacity(opacity);
    const QImage image = render(node.get());
    // Centred on the box: (16, 15) to (183, 184).
    QVERIFY(std::abs(qAlpha(image.pixel(16, 15)) - alpha) <= 2);
    QVERIFY(std::abs(qAlpha(image.pixel(183, 184)) - alpha) <= 2);
    // The pixels just outside the light's corners stay clear, so it is neither larger nor offset.
    QCOMPARE(qAlpha(image.pixel(15, 14)), 0);
    QCOMPARE(qAlpha(image.pixel(184, 185)), 0);
}

void TestHexagonPaint::rootArrowsOfExpandedCell()
{
    const QColor yellow(255, 255, 0);
    const QColor blue(0, 0, 255);
    g_upPointImage = solidImage(16, 7, yellow);
    g_downPointImage = solidImage(16, 7, blue);
    auto colourAt = [](const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); };

    XHexagon* root = plainNode();
    root->setRootNode(true);
    // A new tree starts expanded.
    XHexagonTree tree(nullptr, root);
    QVERIFY(tree.isExpand());

    // A root without members shows no arrows.
    root->enterHover();
    root->startHoverInAnimation();
    m_clock->finish();
    QVERIFY(boundsOf(render(root), isPainted).isNull());

    XHexagon* member = plainNode(XHexagon::neighbourCenter(100, 100, 4));
    // The link is made in both directions: side 4 of the root and side 1 of the member, plus the
    // member's tree.
    root->setBorderNode(4, member);
    member->setBorderNode(1, root);
    member->setNodeTree(&tree);

    // Hovering an expanded cell's root brings the collapse arrows 10 inside
    // the tips: a down arrow under the top vertex, an up arrow over the bottom.
    root->startHoverInAnimation();
    m_clock->finish();
    QCOMPARE(root->getReduceImgPos(), QPointF(10, 1));
    QCOMPARE(root->getExpendImgPos().y(), 0.0);
    QImage image = render(root);
    // Each arrow is 16×7 and centred across the node (92 = 100 − 8). The down arrow's top is the
    // top vertex 63 plus 10 = 73.
    QCOMPARE(boundsOf(image, [&](QRgb c) { return QColor(c) == blue; }), QRect(92, 73, 16, 7));
    QCOMPARE(boundsOf(image, [&](QRgb c) { return QColor(c) == yellow; }), QRect(92, 123, 16, 7));
    QCOMPARE(colourAt(image, 99, 76), blue);

    // Leaving fades them out again.
    root->leaveHover();
    root->startHoverOutAnimation();
    m_clock->finish();
    QCOMPARE(root->getReduceImgPos(), QPointF(-7, 0));
    // Hovering without starting the animation leaves the arrows where the fade-out put them.
    root->enterHover(); // hovered, but the arrows are faded out
    QVERIFY(boundsOf(render(root), isPainted).isNull());
}

void TestHexagonPaint::hoverRadiusAnimations()
{
    std::unique_ptr<XHexagon> node(plainNode());
    node->startHoverInAnimation();
    // Growing from 37 to 42 is still under way 150 ms in.
    m_clock->step(150);
    QVERIFY(node->getR() > 37 && node->getR() < 42);
    m_clock->finish();
    QCOMPARE(node->getR(), 42.0);
    // The top vertex follows the new radius: 100 − 42 = 58.
    QCOMPARE(node->getPolygon()[0], QPointF(100, 58));

    node->startHoverOutAnimation();
    m_clock->finish();
    QCOMPARE(node->getR(), 37.0);

    // Leaving halfway through growing shrinks from the full size.
    node->startHoverInAnimation();
    m_clock->step(100);
    node->startHoverOutAnimation();
    m_clock->step(1);
    // One millisecond after the reversal, the radius is still near 42.
    QVERIFY(node->getR() > 41.5);
    m_clock->finish();
    QCOMPARE(node->getR(), 37.0);
}

void TestHexagonPaint::arrowGroupsShareAnimations()
{
    XHexagon* root = plainNode();
    root->setRootNode(true);
    XHexagonTree tree(nullptr, root);

    // Reduce mode puts the expand arrow at (7, 1) and moves the collapse arrow out to (−7, 0).
    // Expand mode below swaps them.
    root->startReduceArrowGroup();
    m_clock->finish();
    QCOMPARE(root->getExpendImgPos(), QPointF(7, 1));
    QCOMPARE(root->getReduceImgPos(), QPointF(-7, 0));

    root->startExpandArrowGroup();
    m_clock->step(150);
    // Midway through the group, the expand arrow's x is between its two end points.
    QVERIFY(root->getExpendImgPos().x() < 7 && root->getExpendImgPos().x() > -7);
    m_clock->finish();
    QCOMPARE(root->getExpendImgPos(), QPointF(-7, 0));
    QCOMPARE(root->getReduceImgPos(), QPointF(10, 1));

    // The animations inside the groups still serve the hover on their own.
    root->startHoverOutAnimation();
    m_clock->finish();
    QCOMPARE(root->getReduceImgPos(), QPointF(-7, 0));
    root->startHoverInAnimation();
    m_clock->finish();
    QCOMPARE(root->getReduceImgPos(), QPointF(10, 1));

    // Again, with the groups made already.
    root->startReduceArrowGroup();
    m_clock->finish();
    QCOMPARE(root->getExpendImgPos(), QPointF(7, 1));
    QCOMPARE(root->getReduceImgPos(), QPointF(-7, 0));
}

void TestHexagonPaint::opacityKeepsNodeOfExpandedCell()
{
    XHexagon* root = plainNode();
    root->setRootNode(true);
    XHexagonTree tree(nullptr, root);
    XHexagon* member = plainNode(XHexagon::neighbourCenter(100, 100, 4));
    root->setBorderNode(4, member);
    member->setBorderNode(1, root);
    member->setNodeTree(&tree);

    // Neither a member of an expanded cell at opacity 0 nor a lone node at −1 changes its show
    // type.
    member->setOpacity(0);
    QCOMPARE(member->getShowType(), int(XHexagon::ShowType_VISIBLE));

    std::unique_ptr<XHexagon> lone(plainNode());
    lone->setOpacity(-1);
    QCOMPARE(lone->getShowType(), int(XHexagon::ShowType_VISIBLE));
}

void TestHexagonPaint::deletingNodeStopsAnimations()
{
    XHexagon* root = plainNode();
    root->setRootNode(true);
    auto tree = std::make_unique<XHexagonTree>(nullptr, root);
    XHexagon* member = plainNode(XHexagon::neighbourCenter(100, 100, 4));
    root->setBorderNode(4, member);
    member->setBorderNode(1, root);
    member->setNodeTree(tree.get());

    // Three kinds of animation run on the two nodes when the tree is destroyed: a member hover, a
    // root arrow group and a root hover-out.
    member->startHoverInAnimation();
    root->startExpandArrowGroup();
    root->startHoverOutAnimation();
    m_clock->step(100);
    // Deleting the cell takes root and member down while all of it runs;
    // the clock must then find nothing of theirs left to drive.
    QPointer<XHexagon> watched(member);
    tree.reset();
    QVERIFY(watched.isNull());
    // Finishing after the deletion would act on deleted nodes if their animations were still
    // running; the test passes only if this returns normally.
    m_clock->finish();
}

FENROT_TEST_MAIN(TestHexagonPaint)
#include "tst_hexagonpaint.moc"
