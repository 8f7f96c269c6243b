/*
 * Tests the carousel layer: the thirteen-slot geometry of its view, the size text, card painting
 * and animations, the info strip, scrolling by wheel and drag with its bounds and side lights, the
 * staged show and immediate hide, the painted background, closing by click, opening a card by
 * double click, and that no mouse event reaches the window behind. Most cases build a Layer, a
 * full-HD parent with a PressCounter filter and the layer as its child. They fill it with
 * makeItems and wait for the show animation to stop before acting.
 */
#include "support/logreader.h"
#include "support/presscounter.h"
#include "support/solidimage.h"
#include "support/standinopener.h"
#include "support/testenv.h"
#include "support/widgetstate.h"

#include "app/stylesheet.h"
#include "carousel/formatfilesize.h"
#include "carousel/xitemmoveanimation.h"
#include "carousel/xthirdstatusitem.h"
#include "carousel/xthirdstatusiteminfownd.h"
#include "carousel/xthirdstatusrolldirectionitem.h"
#include "carousel/xthirdstatusview.h"
#include "carousel/xthirdstatuswidget.h"
#include "log/xlogmanager.h"
#include "window/widget.h"

#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSequentialAnimationGroup>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>
#include <functional>

using namespace fenrot::test;

namespace {

// Every Layer's parent has this size. Wheel events land at (960, 500) and drags start at (960,
// 900), both on its middle column.
const QRect kScreen(0, 0, 1920, 1080);

// n files in a fresh folder, each a card record with a red icon.
QList<XThirdStatusItemData> makeItems(int n, const QString& dirName = "items")
{
    // Each call gets its own fresh folder, so the names f00, f01 and so on never meet files from
    // earlier cases.
    const QString dir = TestEnv::instance().makeScratchDir(dirName);
    const QImage image = solidImage(256, 256, Qt::red);
    QList<XThirdStatusItemData> items;
    for (int i = 0; i < n; ++i) {
        // Two-digit zero-padded names: i = 7 gives f07, so the names sort in list order up to 100
        // items.
        const QString name = QString("f%1").arg(i, 2, 10, QChar('0'));
        writeFile(dir + "/" + name + ".txt");
        // Brace order: icon image, name without .txt, full path.
        items.append({image, name, dir + "/" + name + ".txt"});
    }
    return items;
}

// A layer over a full-HD parent, as the main window holds it.
struct Layer
{
    Layer()
    {
        parent.resize(kScreen.size());
        // The filter goes on the parent before the layer exists. Any press the layer passes up to
        // its parent is then counted in behind.
        parent.installEventFilter(&behind);
        parent.show();
        layer = new XThirdStatusWidget(&parent);
        // The layer starts hidden; show() fills it and starts the staged show.
        layer->hideLayer();
    }
    XThirdStatusView* view() const { return layer->view(); }
    QWidget* viewport() const { return layer->view()->viewport(); }
    QPoint toView(QPointF scenePoint) const { return view()->mapFromScene(scenePoint); }
    // The middle of card k in view coordinates.
    QPoint cardCentre(int k) const
    {
        XThirdStatusItem* card = view()->cards().at(k);
        // A card's origin is its bottom centre, so half a width up is its middle. The centre card,
        // width 180 at scene (0, 600), gives scene (0, 510).
        return toView(card->mapToScene(QPointF(0, -card->cardWidth() / 2.0)));
    }
    bool show(const QList<XThirdStatusItemData>& items)
    {
        // Items are set before showInRect, which starts the show group. The result is true once
        // that group stops, false after three seconds.
        layer->setItems(items);
        layer->showInRect(kScreen);
        return QTest::qWaitFor(
            [&] { return layer->showGroup()->state() == QAbstractAnimation::Stopped; }, 3000);
    }
    void wheel(int delta) { wheel(QPoint(0, delta)); }
    void wheel(QPoint angle)
    {
        const QPointF at(960, 500);
        // Only angleDelta is set, with no pixel delta. The event is sent straight to the viewport,
        // so no window-system focus is needed.
        QWheelEvent event(at, viewport()->mapToGlobal(at.toPoint()), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }
    // A drag with the left button by dx pixels in moves of at most `step`.
    void drag(int dx, int step)
    {
        QPoint at(960, 900);
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Each move goes at most step towards dx and the last one covers the remainder. dx 360
        // with step 7 gives 51 moves of 7 and one of 3.
        for (int moved = 0; moved != dx;) {
            const int d = dx > 0 ? qMin(step, dx - moved) : qMax(-step, dx - moved);
            moved += d;
            at.rx() += d;
            // The moves report the left button in buttons(), so the view treats them as a drag
            // with the button held.
            QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport(), &move);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // The cards shown on the screen: cards beyond it stand on the outer
    // slots, off the scene.
    QList<int> visibleCards() const
    {
        QList<int> shown;
        for (int k = 0; k < view()->cards().size(); ++k) {
            XThirdStatusItem* card = view()->cards().at(k);
            // The card's shape is mapped through its rotation into the scene and tested against
            // sceneRect, not just its position.
            if (card->isVisible() &&
                card->mapToScene(card->shape()).boundingRect().intersects(view()->sceneRect())) {
                shown.append(k);
            }
        }
        return shown;
    }
    QWidget parent;
    PressCounter behind;
    XThirdStatusWidget* layer = nullptr; // child of parent
};

QList<int> range(int from, int to)
{
    QList<int> list;
    // Both ends are included: range(1, 11) holds eleven numbers.
    for (int i = from; i <= to; ++i) {
        list.append(i);
    }
    return list;
}

// A card alone in a scene, painted onto a transparent image around it; at a
// scale below 1 as the view shows it on a screen smaller than the scene.
QImage paintCard(XThirdStatusItem& card, qreal scale = 1)
{
    // The scene spans x from -200 to 200 and y from -300 to 100. A card at (0, 0), standing on its
    // bottom centre, has room around it for the glow.
    QGraphicsScene scene(-200, -300, 400, 400);
    scene.addItem(&card);
    // Rounded up: scale 1366/1920 gives 284.58, so 285 pixels.
    const int side = qCeil(400 * scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The whole scene rect is rendered into the scaled target, shrinking the scene by scale.
    scene.render(&painter, QRectF(0, 0, 400 * scale, 400 * scale), scene.sceneRect());
    painter.end();
    // The card is taken out first, because the scene deletes the items it still holds when it is
    // destroyed at the end of this function.
    scene.removeItem(&card);
    return image;
}

// The pixels of paintCard's image that pass the test, as a rectangle in card
// coordinates.
QRectF cardInk(const QImage& image, qreal scale, const std::function<bool(QRgb)>& ink)
{
    QRect found;
    // The union of the 1x1 rects of all matching pixels; it stays a null rect when none match.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (ink(image.pixel(x, y))) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    // Converts image pixels back to card coordinates: divide by scale, then undo the scene's
    // (-200, -300) corner. Pixel (200, 300) at scale 1 is (0, 0).
    return QRectF(found.x() / scale - 200, found.y() / scale - 300, found.width() / scale,
                  found.height() / scale);
}

QString rectText(const QRectF& r)
{
    return QString("(%1, %2) to (%3, %4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.right())
        .arg(r.bottom());
}

bool near(const QColor& a, const QColor& b)
{
    // Allows 3 per colour channel and 1 for alpha, for rounding in premultiplied blending.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
           qAbs(a.blue() - b.blue()) <= 3 && qAbs(a.alpha() - b.alpha()) <= 1;
}

// A pixel of paintCard's image at a point of card coordinates.
QColor at(const QImage& image, int x, int y)
{
    // The offset is the scene's top left at scale 1, so this reads only images painted at scale 1.
    return image.pixelColor(x + 200, y + 300);
}

} // namespace

class TestCarousel : public QObject
{
    Q_OBJECT

private slots:
    void slotTemplate_data();
    void slotTemplate();
    void fileSizeText_data();
    void fileSizeText();
    void moveAnimationInterpolates();
    void scaleAnimationEndsAndRestarts();
    void cardPainting();
    void cardRepaintsAfterChanges();
    void cardOnASmallerScreen_data();
    void cardOnASmallerScreen();
    void infoStripShowsWholeGlyphs();
    void cardReportsItsFile_data();
    void cardReportsItsFile();
    void indicatorText();
    void fillPlacesCards_data();
    void fillPlacesCards();
    void refillShowsTheNewCards();
    void wheelScrolls();
    void wheelFollowsItsDominantAxis_data();
    void wheelFollowsItsDominantAxis();
    void dragScrolls_data();
    void dragScrolls();
    void fewCardsNeverScroll();
    void burstsLightTheSides();
    void layerAnimationsReachTheirEnds();
    void layerPaintsItsFiveImages();
    void clicksClose();
    void reopenedLayerIsNotClosedByAnOldClick();
    void doubleClickOnCardOpensIt_data();
    void doubleClickOnCardOpensIt();
    void nothingFallsThroughTheLayer();
    void mainWindowShowsAndHidesTheLayer();
};

// Expected geometry of the thirteen slots. It is symmetric about slot 6 at (0, 600): x and
// rotation mirror in sign, and width, icon and font size fall outwards.
void TestCarousel::slotTemplate_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("fontSize");
    const struct
    {
        double x, y, rotation;
        int width, iconSize, fontSize;
    } rows[] = {
        {-1011.683, 813.847, -23.928, 95, 45, 10},
        {-890.078, 763.815, -20.913, 106, 50, 11},
        {-752.088, 715.810, -17.562, 118, 56, 12},
        {-595.774, 672.027, -13.839, 131, 62, 13},
        {-419.176, 635.392, -9.703, 146, 69, 14},
        {-220.436, 609.737, -5.107, 162, 77, 16},
        {0, 600, 0, 180, 86, 18},
        {220.436, 609.737, 5.107, 162, 77, 16},
        {419.176, 635.392, 9.703, 146, 69, 14},
        {595.774, 672.027, 13.839, 131, 62, 13},
        {752.088, 715.810, 17.562, 118, 56, 12},
        {890.078, 763.815, 20.913, 106, 50, 11},
        {1011.683, 813.847, 23.928, 95, 45, 10},
    };
    // Row i tests slot i, so the table must stay in slot order.
    for (int i = 0; i < 13; ++i) {
        const auto& r = rows[i];
        QTest::addRow("slot %d", i)
            << i << r.x << r.y << r.rotation << r.width << r.iconSize << r.fontSize;
    }
}

void TestCarousel::slotTemplate()
{
    QFETCH(int, slot);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, rotation);
    QFETCH(int, width);
    QFETCH(int, iconSize);
    QFETCH(int, fontSize);
    QWidget parent;
    XThirdStatusView view(&parent);
    QCOMPARE(view.slotTemplate().size(), 13);
    const XThirdStatusSlot& s = view.slotTemplate().at(slot);
    // Positions and rotation are doubles, compared to a thousandth; the message prints the actual
    // value to four places.
    QVERIFY2(qAbs(s.x - x) < 0.001, qPrintable(QString::number(s.x, 'f', 4)));
    QVERIFY2(qAbs(s.y - y) < 0.001, qPrintable(QString::number(s.y, 'f', 4)));
    QVERIFY2(qAbs(s.rotation - rotation) < 0.001, qPrintable(QString::number(s.rotation, 'f', 4)));
    QCOMPARE(s.width, width);
    QCOMPARE(s.iconSize, iconSize);
    QCOMPARE(s.fontSize, fontSize);
    // The shadows of the six widths in use.
    QCOMPARE(g_shadowPixmapCache.keys(), QList<int>({106, 118, 131, 146, 162, 180}));
    // The shadow is about five thirds of the card width: 180 gives 300, and 106 gives 176.67,
    // stored as 177.
    QCOMPARE(g_shadowPixmapCache.value(180).width(), 300);
    QCOMPARE(g_shadowPixmapCache.value(106).width(), 177);
}

void TestCarousel::fileSizeText_data()
{
    // Below 1024 the size is in whole bytes, negatives included. From 1024 it is divided and shown
    // with two decimals in KB, MB or GB. GB is the largest unit, so 5 TB shows as 5120.00GB.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << qint64(-5) << "-5Byte";
    QTest::newRow("zero") << qint64(0) << "0Byte";
    QTest::newRow("500") << qint64(500) << "500Byte";
    QTest::newRow("1023") << qint64(1023) << "1023Byte";
    QTest::newRow("1024") << qint64(1024) << "1.00KB";
    QTest::newRow("1536") << qint64(1536) << "1.50KB";
    QTest::newRow("1 MB") << qint64(1024 * 1024) << "1.00MB";
    // One byte short of 1 GB stays in MB: 1073741823 / 1048576 is 1023.999..., which prints as
    // 1024.00.
    QTest::newRow("1 GB - 1") << qint64(1024) * 1024 * 1024 - 1 << "1024.00MB";
    QTest::newRow("1 GB") << qint64(1024) * 1024 * 1024 << "1.00GB";
    QTest::newRow("5 TB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << "5120.00GB";
}

void TestCarousel::fileSizeText()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(formatFileSize(size), text);
}

void TestCarousel::moveAnimationInterpolates()
{
    XThirdStatusItem card;
    card.setIcon(QPixmap::fromImage(solidImage(256, 256, Qt::red)));
    // The fields run x, y, rotation, width, icon size, font size, as in the template table; from
    // is the centre slot.
    XThirdStatusSlot from{0, 600, 0, 180, 86, 18};
    XThirdStatusSlot to{220, 610, 5, 162, 77, 16};
    XItemMoveAnimation move(nullptr);
    move.setMoveData({&card}, {from}, {to});
    // Halfway along the sine curve the value is exactly 0.5.
    move.setCurrentTime(150);
    QCOMPARE(card.cardWidth(), 171);
    QCOMPARE(card.iconSize(), 82);
    QCOMPARE(card.fontPixelSize(), 17);
    QCOMPARE(card.pos(), QPointF(110, 605));
    QCOMPARE(card.rotation(), 2.5);
    // Not running: the lists stay and the card still follows.
    move.stopAndClear();
    // After stopAndClear on an idle animation, setting the time still drives the card, back to the
    // start width of 180.
    move.setCurrentTime(0);
    QCOMPARE(card.cardWidth(), 180);
    // A run ends exactly on the end slot.
    move.start();
    QTRY_COMPARE(move.state(), QTimeLine::NotRunning);
    QCOMPARE(card.cardWidth(), 162);
    QCOMPARE(card.iconSize(), 77);
    QCOMPARE(card.pos(), QPointF(220, 610));
    QCOMPARE(card.rotation(), 5.0);
    // Running: stopped and forgotten.
    move.start();
    // Starting puts the card back on the start slot, width 180. Once the lists are cleared, later
    // times move nothing.
    move.stopAndClear();
    QCOMPARE(move.state(), QTimeLine::NotRunning);
    QCOMPARE(card.cardWidth(), 180);
    move.setCurrentTime(150);
    QCOMPARE(card.cardWidth(), 180);
}

void TestCarousel::scaleAnimationEndsAndRestarts()
{
    XThirdStatusItem card;
    card.setCardWidth(180);
    QCOMPARE(card.transform().m11(), 1.0);
    // Hovering scales the card up to 1.1 on both axes through an animation, so the test waits for
    // the end value.
    card.enterHover();
    QTRY_COMPARE(card.transform().m11(), 1.1);
    QCOMPARE(card.transform().m22(), 1.1);
    card.leaveHover();
    // 120 ms into the shrink, the scale lies strictly between 1.0 and 1.1.
    QTest::qWait(120);
    const qreal halfway = card.transform().m11();
    QVERIFY(halfway > 1.0 && halfway < 1.1);
    // A new hover starts again from 1.0, not from where the shrink had got to.
    card.enterHover();
    // One millisecond after a restart from 1.0 the scale is still below the halfway value.
    // Resuming from halfway would already be above it.
    QTest::qWait(1);
    QVERIFY(card.transform().m11() < halfway);
    QTRY_COMPARE(card.transform().m11(), 1.1);
    card.leaveHover();
    QTRY_COMPARE(card.transform().m11(), 1.0);
}

void TestCarousel::cardPainting()
{
    QWidget parent;
    XThirdStatusView view(&parent); // fills the shadow cache
    XThirdStatusItem card;
    card.setIcon(QPixmap::fromImage(solidImage(256, 256, Qt::red)));
    // The name is wider than any card's strip, so it must be cut to fit.
    card.setName("a rather long file name that cannot fit on any card at all");
    // Slot 6 is the centre slot: width 180, icon 86, font 18. The card spans x from -90 to 90 and
    // y from -180 to 0.
    card.applySlot(view.slotTemplate().at(6));
    card.setPos(0, 0);

    const QImage plain = paintCard(card);
    // Translucent blue fill in the corner, away from icon and name.
    QVERIFY(near(at(plain, -80, -10), QColor(0, 156, 255, 38)));
    // The icon: 86 pixels from y = -156.
    QCOMPARE(at(plain, 0, -150), QColor(Qt::red));
    // Two pixels above the icon's top at -156 only the fill shows, at alpha 38.
    QCOMPARE(at(plain, 0, -158).alpha(), 38);
    // -72 is in the icon's last rows, which end at -156 + 86 = -70.
    QCOMPARE(at(plain, 0, -72), QColor(Qt::red));
    // A one-pixel border; nothing outside the card.
    QVERIFY(at(plain, -90, -100).alpha() > 38);
    QCOMPARE(at(plain, -92, -100).alpha(), 0);
    QCOMPARE(at(plain, -100, -100).alpha(), 0);
    // White text in the name strip (-80, -58) to (80, -18), none below it.
    int white = 0;
    // Counts bright pixels in the name strip; more than 50 shows that glyphs were drawn.
    for (int x = -80; x < 80; ++x) {
        for (int y = -58; y < -18; ++y) {
            white += at(plain, x, y).lightness() > 200;
        }
    }
    QVERIFY(white > 50);
    // The row y = -8, below the strip, holds only the fill across the card's inner width.
    for (int x = -89; x < 89; ++x) {
        QVERIFY(near(at(plain, x, -8), QColor(0, 156, 255, 38)));
    }

    card.enterHover();
    const QImage hovered = paintCard(card);
    // The shadow glows around the card; the border is three pixels wide and
    // the icon sits two pixels lower.
    QVERIFY(at(hovered, -100, -90).alpha() > 0);
    QVERIFY(at(hovered, -89, -100).alpha() > at(plain, -89, -100).alpha());
    // Hovered, the icon starts at -154, so -155 shows only the fill, while -70 now falls inside
    // the icon.
    QCOMPARE(at(hovered, 0, -155).alpha(), 38 + 0);
    QCOMPARE(at(hovered, 0, -70), QColor(Qt::red));

    // A width without a shadow of its own draws none.
    card.setShadowWidth(100);
    const QImage noShadow = paintCard(card);
    QCOMPARE(at(noShadow, -100, -90).alpha(), 0);
    card.leaveHover();
}

// A card keeps its picture between paints: each change must show on the next.
void TestCarousel::cardRepaintsAfterChanges()
{
    QWidget parent;
    XThirdStatusView view(&parent);
    // Applies a slot's sizes but keeps the card at the scene origin and unrotated, so paintCard
    // frames every slot the same way.
    const auto place = [&](XThirdStatusItem& card, int slot) {
        card.applySlot(view.slotTemplate().at(slot));
        card.setPos(0, 0);
        card.setRotation(0);
    };
    // A card built from scratch with the same state gives the reference that a reused card must
    // match pixel for pixel.
    const auto fresh = [&](const QColor& colour, const QString& name, int slot) {
        XThirdStatusItem card;
        card.setIcon(QPixmap::fromImage(solidImage(256, 256, colour)));
        card.setName(name);
        place(card, slot);
        return paintCard(card);
    };
    XThirdStatusItem card;
    card.setIcon(QPixmap::fromImage(solidImage(256, 256, Qt::red)));
    card.setName("first");
    place(card, 6);
    // Each comparison follows a single change, so a kept picture that missed that change shows up
    // as a mismatch.
    QCOMPARE(paintCard(card), fresh(Qt::red, "first", 6));
    place(card, 5);
    QCOMPARE(paintCard(card), fresh(Qt::red, "first", 5));
    card.setName("second name");
    QCOMPARE(paintCard(card), fresh(Qt::red, "second name", 5));
    card.setIcon(QPixmap::fromImage(solidImage(256, 256, Qt::blue)));
    QCOMPARE(paintCard(card), fresh(Qt::blue, "second name", 5));

    // A frame of a step from the centre to slot 5: the card spans this
    // frame's width, 171, about its bottom centre.
    place(card, 6);
    // A move target plus a frame width halfway between slot 6 (180) and slot 5 (162) gives a card
    // in mid-step.
    card.setMoveTarget(view.slotTemplate().at(5));
    card.setCardWidth(171);
    const QImage moving = paintCard(card);
    // Half of 171 is 85.5, so x = ±84 lies inside the card and ±88 outside.
    QVERIFY(at(moving, -84, -100).alpha() >= 38);
    QCOMPARE(at(moving, -88, -100).alpha(), 0);
    QVERIFY(at(moving, 84, -100).alpha() >= 38);
    QCOMPARE(at(moving, 88, -100).alpha(), 0);
    // The top lies at -171, so -168 is inside and -174 outside; -5, near the bottom, shows only
    // fill.
    QVERIFY(at(moving, 0, -168).alpha() >= 38);
    QCOMPARE(at(moving, 0, -174).alpha(), 0);
    QCOMPARE(at(moving, 0, -5).alpha(), 38);
    // At the end of the step the card is exactly as drawn on slot 5.
    place(card, 5);
    // Back on slot 5 the earlier move target leaves no trace: the picture equals a fresh slot-5
    // card.
    QCOMPARE(paintCard(card), fresh(Qt::blue, "second name", 5));
}

void TestCarousel::cardOnASmallerScreen_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hovered");
    QTest::newRow("descenders, centre") << 6 << "jpeg guide gypsy" << false;
    QTest::newRow("descenders, outer card") << 1 << "jpeg guide" << false;
    QTest::newRow("cut with an ellipsis") << 6 << "a very long file name that runs on" << false;
    QTest::newRow("hover glow") << 5 << "jpeg guide" << true;
}

// On a screen smaller than the 1920-pixel scene (here 1366 pixels wide) a
// card is its picture on the full-size screen made smaller: the name keeps
// its descenders and its ellipsis, the glow fades out all round.
void TestCarousel::cardOnASmallerScreen()
{
    QFETCH(int, slot);
    QFETCH(QString, name);
    QFETCH(bool, hovered);
    QWidget parent;
    XThirdStatusView view(&parent); // fills the shadow cache
    const XThirdStatusSlot geometry = view.slotTemplate().at(slot);
    XThirdStatusItem card;
    card.setIcon(QPixmap::fromImage(solidImage(256, 256, Qt::black)));
    card.setName(name);
    card.applySlot(geometry);
    card.setPos(0, 0);
    card.setRotation(0);
    if (hovered) {
        card.enterHover();
        // Resets the hover zoom to identity, so the glow is compared at the card's own size.
        card.setTransform(QTransform()); // the zoom aside
    }
    // Text ink is opaque with a bright red channel, which the fill (red 0) lacks. For the glow,
    // any painted pixel counts.
    const auto white = [](QRgb c) { return qAlpha(c) > 128 && qRed(c) > 128; };
    const auto painted = [](QRgb c) { return qAlpha(c) > 0; };
    const auto ink = hovered ? std::function<bool(QRgb)>(painted) : white;

    // 1366 / 1920 is about 0.711.
    const qreal scale = 1366.0 / 1920.0;
    // Both rects come back in card coordinates, so they can be compared directly.
    const QRectF full = cardInk(paintCard(card), 1, ink);
    const QRectF small = cardInk(paintCard(card, scale), scale, ink);
    if (hovered) {
        // The glow reaches past the card on every side.
        const QRectF cardRect(-geometry.width / 2.0, -geometry.width, geometry.width,
                              geometry.width);
        // Shrunk by 20 on each side, the glow's extent still holds the card, so the glow reaches
        // at least 20 pixels past every edge.
        QVERIFY2(full.adjusted(20, 20, -20, -20).contains(cardRect), qPrintable(rectText(full)));
    } else {
        // The name's strip: its glyphs reach below the baseline and end
        // inside the card's 10-pixel margin.
        const int w = geometry.width;
        // The strip's top follows the card's own layout. Slot 6 (w 180, icon 86): int(1 - 180 +
        // 22.8) = int(-156.2) = -156, then 86 + 12 - 156 = -58, the top used in cardPainting.
        const int textTop = int(geometry.iconSize + 12.0 + int(1 + -w + 22.8));
        QFont font("Microsoft YaHei");
        font.setPixelSize(geometry.fontSize);
        const QFontMetrics metrics(font);
        // Ink more than a pixel below the baseline (textTop plus ascent) means the descenders were
        // drawn, not clipped.
        QVERIFY2(full.bottom() > textTop + metrics.ascent() + 1, qPrintable(rectText(full)));
        // 10-pixel margins on each side: w 180 allows -80 to 80, so a long name must end in its
        // ellipsis inside them.
        QVERIFY2(full.left() >= -w / 2.0 + 10 && full.right() <= w / 2.0 - 10,
                 qPrintable(rectText(full)));
    }
    // Within a pixel or two of the screen, whichever way the edges round.
    const qreal slack = 2.5 / scale;
    const bool same = std::abs(small.left() - full.left()) < slack &&
                      std::abs(small.top() - full.top()) < slack &&
                      std::abs(small.right() - full.right()) < slack &&
                      std::abs(small.bottom() - full.bottom()) < slack;
    QVERIFY2(same, qPrintable(rectText(small) + " against " + rectText(full)));
    if (hovered) {
        // No hard edge: the outermost ring of the glow is faint.
        const QImage image = paintCard(card, scale);
        // Converts the small ink rect from card coordinates back to pixels of the scaled image:
        // add (200, 300), then multiply by scale.
        const QRect ring = QRectF((small.left() + 200) * scale, (small.top() + 300) * scale,
                                  small.width() * scale, small.height() * scale)
                               .toRect();
        // The strongest alpha on the four edges of the ring. Below 24 of 255 means the glow had
        // faded there rather than being cut off.
        int strongest = 0;
        for (int x = ring.left(); x <= ring.right(); ++x) {
            strongest = qMax(strongest, qAlpha(image.pixel(x, ring.top())));
            strongest = qMax(strongest, qAlpha(image.pixel(x, ring.bottom())));
        }
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            strongest = qMax(strongest, qAlpha(image.pixel(ring.left(), y)));
            strongest = qMax(strongest, qAlpha(image.pixel(ring.right(), y)));
        }
        QVERIFY2(strongest < 24, qPrintable(QString::number(strongest)));
        card.leaveHover();
    }
}

// The strip's labels under the program's own style sheet, as the layer is
// made at start-up: each text shows whole in the 19-pixel row.
void TestCarousel::infoStripShowsWholeGlyphs()
{
    // Loads the program's style sheet from resources; the guard clears it when the case ends, so
    // later cases run unstyled.
    QVERIFY(applyStyleSheet(":/qss/app.qss"));
    const auto unstyled = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    QWidget parent;
    parent.resize(867, 100);
    XThirdstatusItemInfoWnd strip(&parent);
    strip.setGeometry(0, 0, 867, 100);
    strip.onItemInfo("gypsy song", "JPG", "14Byte");
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    // A black backdrop: any pixel with grey above 16 is ink from a label.
    image.fill(Qt::black);
    strip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    for (const char* name : {"labelNameVal", "labelFormatVal", "labelSizeVal", "labelSize"}) {
        const QLabel* label = strip.findChild<QLabel*>(name);
        QVERIFY(label);
        // A column as wide as the label at its x, over the strip's whole 100-pixel height.
        const QRect area(label->mapTo(&strip, QPoint(0, 0)).x(), 0, label->width(), 100);
        QRect ink;
        for (int y = 0; y < 100; ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (qGray(image.pixel(x, y)) > 16) {
                    ink |= QRect(x, y, 1, 1);
                }
            }
        }
        // The tight bounding rect of the text in the label's font is the height the glyphs need;
        // the ink may fall at most one row short of it.
        const QRect glyphs = QFontMetrics(label->font()).tightBoundingRect(label->text());
        // The ink must stay in rows 81 to 99, the bottom 19 rows of the strip.
        QVERIFY2(ink.top() >= 81 && ink.bottom() < 100, name);
        QVERIFY2(
            ink.height() >= glyphs.height() - 1,
            qPrintable(
                QString("%1: %2 of %3 rows").arg(name).arg(ink.height()).arg(glyphs.height())));
    }
}

void TestCarousel::cardReportsItsFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("size");
    // 1536 bytes gives 1.50KB. The format is the last suffix upper-cased, so report.final.pdf
    // gives PDF.
    QTest::newRow("file") << "report.final.pdf" << QByteArray(1536, 'x') << false << "PDF"
                          << "1.50KB";
    QTest::newRow("no extension") << "README" << QByteArray(10, 'x') << false << ""
                                  << "10Byte";
    // A folder reports no format and 0Byte, even though it holds 20 files.
    QTest::newRow("folder") << "photos" << QByteArray() << true << ""
                            << "0Byte";
    // A path that does not exist reports an empty format and an empty size.
    QTest::newRow("gone") << "gone.txt" << QByteArray() << false << ""
                          << "";
}

void TestCarousel::cardReportsItsFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    QFETCH(QString, format);
    QFETCH(QString, size);
    const QString dir = TestEnv::instance().makeScratchDir("info");
    const QString path = dir + "/" + name;
    // Writing the 20 files creates the folder. The gone row writes nothing, so its path never
    // exists.
    if (folder) {
        for (int i = 0; i < 20; ++i) {
            writeFile(path + "/" + QString::number(i));
        }
    } else if (!content.isEmpty()) {
        writeFile(path, content);
    }
    XThirdStatusItem card;
    card.setName(name);
    card.setPath(path);
    QSignalSpy info(&card, &XThirdStatusItem::sigItemInfo);
    QSignalSpy cleared(&card, &XThirdStatusItem::sigClearItemInfo);
    // Enter and leave are each called twice, yet info and clear each fire once: a repeated enter
    // or leave is ignored.
    card.enterHover();
    card.enterHover();
    QCOMPARE(info.size(), 1);
    // The arguments come in the order name, format, size.
    QCOMPARE(info.at(0), QVariantList({name, format, size}));
    card.leaveHover();
    card.leaveHover();
    QCOMPARE(cleared.size(), 1);

    // The strip shows it.
    QWidget parent;
    XThirdstatusItemInfoWnd strip(&parent);
    strip.onItemInfo(name, format, size);
    QCOMPARE(strip.height(), 100);
    QCOMPARE(strip.findChild<QLabel*>("labelNameVal")->text(), name);
    QCOMPARE(strip.findChild<QLabel*>("labelFormatVal")->text(), format);
    QCOMPARE(strip.findChild<QLabel*>("labelSizeVal")->text(), size);
    QCOMPARE(strip.findChild<QLabel*>("labelSize")->text(), QString("大小："));
}

void TestCarousel::indicatorText()
{
    XThirdStatusRollDirectionItem indicator;
    QCOMPARE(indicator.boundingRect(), QRectF(0, 0, 143, 65));
    // Position -1 leaves the number before the slash empty, and position 0 shows as 1. A count of
    // -1 is left empty too.
    indicator.setPosition(-1, 5);
    QCOMPARE(indicator.text(), QString("/5"));
    indicator.setPosition(0, 5);
    QCOMPARE(indicator.text(), QString("1/5"));
    indicator.setPosition(-1, -1);
    QCOMPARE(indicator.text(), QString("/"));
}

void TestCarousel::fillPlacesCards_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("centre");
    QTest::addColumn<QList<int>>("visible");
    QTest::addColumn<QList<int>>("slotIndexes");
    // The centre is n / 2 in integers, and card k takes slot 6 + k - centre clamped to 0..12.
    // Slots 0 and 12 lie off the scene. With 15 cards the centre is 7: cards 0 and 1 share slot 0,
    // cards 13 and 14 share slot 12, and cards 2 to 12 are visible.
    QTest::newRow("1") << 1 << 0 << QList<int>{0} << QList<int>{6};
    QTest::newRow("2") << 2 << 1 << QList<int>{0, 1} << QList<int>{5, 6};
    QTest::newRow("10") << 10 << 5 << range(0, 9) << range(1, 10);
    QTest::newRow("11") << 11 << 5 << range(0, 10) << range(1, 11);
    QTest::newRow("12") << 12 << 6 << range(1, 11) << range(0, 11);
    QTest::newRow("15") << 15 << 7 << range(2, 12)
                        << QList<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12};
}

void TestCarousel::fillPlacesCards()
{
    QFETCH(int, n);
    QFETCH(int, centre);
    QFETCH(QList<int>, visible);
    QFETCH(QList<int>, slotIndexes);
    Layer layer;
    QVERIFY(layer.show(makeItems(n)));
    XThirdStatusView* view = layer.view();
    QCOMPARE(view->cards().size(), n);
    QCOMPARE(view->centerIndex(), centre);
    QCOMPARE(layer.visibleCards(), visible);
    for (int k = 0; k < n; ++k) {
        const XThirdStatusSlot& expected = view->slotTemplate().at(slotIndexes.at(k));
        XThirdStatusItem* card = view->cards().at(k);
        QCOMPARE(card->pos(), QPointF(expected.x, expected.y));
        QCOMPARE(card->cardWidth(), expected.width);
        QCOMPARE(card->rotation(), expected.rotation);
    }
    // The indicator counts from one: centre 7 of 15 shows 8/15.
    QCOMPARE(view->rollDirectionItem()->text(), QString("%1/%2").arg(centre + 1).arg(n));

    // An empty list adds nothing and leaves the indicator.
    layer.layer->setItems({});
    QCOMPARE(view->cards().size(), n);
    QCOMPARE(view->rollDirectionItem()->text(), QString("%1/%2").arg(centre + 1).arg(n));
}

void TestCarousel::refillShowsTheNewCards()
{
    Layer layer;
    QVERIFY(layer.show(makeItems(5)));
    // Filled again while shown: the new cards, each on its own slot.
    layer.layer->setItems(makeItems(3, "again"));
    QCOMPARE(layer.view()->cards().size(), 3);
    QCOMPARE(layer.visibleCards(), range(0, 2));
    QCOMPARE(layer.view()->cards().at(1)->pos(), QPointF(0, 600));
    QCOMPARE(layer.view()->rollDirectionItem()->text(), QString("2/3"));
    // Only the new cards are in the scene.
    int cards = 0;
    // Items that are not cards cast to null and add nothing to the count.
    for (QGraphicsItem* item : layer.view()->scene()->items()) {
        cards += qobject_cast<XThirdStatusItem*>(item->toGraphicsObject()) != nullptr;
    }
    QCOMPARE(cards, 3);
}

void TestCarousel::wheelScrolls()
{
    Layer layer;
    QVERIFY(layer.show(makeItems(20)));
    XThirdStatusView* view = layer.view();
    // 20 cards put the centre at 20 / 2 = 10.
    QCOMPARE(view->centerIndex(), 10);
    // Towards the user: on towards the end, whatever the delta's size.
    layer.wheel(-1);
    QCOMPARE(view->centerIndex(), 11);
    layer.wheel(-480);
    QCOMPARE(view->centerIndex(), 12);
    // The move runs 150 ms and leaves the cards on their slots.
    QTRY_COMPARE(view->moveAnimation()->state(), QTimeLine::NotRunning);
    QCOMPARE(layer.visibleCards(), range(7, 17));
    for (int k = 0; k < 20; ++k) {
        // With centre 12, card k is on slot 6 + k - 12, clamped. Cards 7 to 17 take the visible
        // slots 1 to 11, and card 19 would be 13, so it goes to 12.
        const int slot = qBound(0, k - 12 + 6, 12);
        QCOMPARE(view->cards().at(k)->pos(),
                 QPointF(view->slotTemplate().at(slot).x, view->slotTemplate().at(slot).y));
    }
    QCOMPARE(view->rollDirectionItem()->text(), QString("13/20"));
    // A positive delta, away from the user, moves one card back.
    layer.wheel(120);
    QCOMPARE(view->centerIndex(), 11);
    // The end of the list: the centre stays five cards from each end.
    for (int i = 0; i < 30; ++i) {
        layer.wheel(-120);
    }
    // 14 is the highest centre for 20 cards; cards 9 to 19 then fill slots 1 to 11.
    QCOMPARE(view->centerIndex(), 14);
    QTRY_COMPARE(view->moveAnimation()->state(), QTimeLine::NotRunning);
    QCOMPARE(layer.visibleCards(), range(9, 19));
    for (int i = 0; i < 30; ++i) {
        layer.wheel(120);
    }
    // 5 is the lowest centre, with card 0 on slot 1, the first visible slot.
    QCOMPARE(view->centerIndex(), 5);
    QTRY_COMPARE(view->moveAnimation()->state(), QTimeLine::NotRunning);
    QCOMPARE(layer.visibleCards(), range(0, 10));
}

void TestCarousel::wheelFollowsItsDominantAxis_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("moved");
    QTest::newRow("away") << QPoint(0, 120) << -1;
    QTest::newRow("towards") << QPoint(0, -120) << 1;
    QTest::newRow("tilt left") << QPoint(120, 0) << -1;
    QTest::newRow("tilt right") << QPoint(-120, 0) << 1;
    // The larger of |x| and |y| picks the axis, and positive x acts like positive y. On a tie the
    // vertical axis wins. A zero delta moves one step towards the end.
    QTest::newRow("mostly down") << QPoint(120, -240) << 1;
    QTest::newRow("mostly left") << QPoint(240, -120) << -1;
    QTest::newRow("even: vertical") << QPoint(-120, 120) << -1;
    QTest::newRow("none") << QPoint(0, 0) << 1;
}

void TestCarousel::wheelFollowsItsDominantAxis()
{
    QFETCH(QPoint, angle);
    QFETCH(int, moved);
    Layer layer;
    QVERIFY(layer.show(makeItems(20)));
    layer.wheel(angle);
    // The case starts at centre 10 of 20, so moved is the change in the index.
    QCOMPARE(layer.view()->centerIndex(), 10 + moved);
}

void TestCarousel::dragScrolls_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("moved");
    // Each 120 pixels dragged counts as one card; rightwards moves back and leftwards moves
    // forward.
    QTest::newRow("119 right") << 119 << 119 << 0;
    QTest::newRow("120 right") << 120 << 120 << -1;
    QTest::newRow("120 left") << -120 << 120 << 1;
    QTest::newRow("360 slowly right") << 360 << 10 << -3;
    QTest::newRow("360 slowly left") << -360 << 8 << 3;
    // Moves of 7 give two cards where moves of 8 or 10 give three; the count depends on how the
    // drag is split.
    QTest::newRow("360 in 7s") << -360 << 7 << 2;
    // A single move of 360 still counts as one step.
    QTest::newRow("360 at once") << 360 << 360 << -1;
}

void TestCarousel::dragScrolls()
{
    QFETCH(int, dx);
    QFETCH(int, step);
    QFETCH(int, moved);
    Layer layer;
    QVERIFY(layer.show(makeItems(20)));
    QSignalSpy closed(layer.layer, &XThirdStatusWidget::sigHideThirdStatus);
    layer.drag(dx, step);
    QCOMPARE(layer.view()->centerIndex(), 10 + moved);
    // A drag is no click.
    QTest::qWait(400);
    QCOMPARE(closed.size(), 0);
}

void TestCarousel::fewCardsNeverScroll()
{
    // One card, or eleven (centre 5, slots 1 to 11), all fit on the visible slots, so neither
    // wheel nor drag moves anything and no burst starts.
    for (int n : {1, 11}) {
        Layer layer;
        QVERIFY(layer.show(makeItems(n)));
        QSignalSpy started(layer.view(), &XThirdStatusView::sigStartWheelEvent);
        const int centre = layer.view()->centerIndex();
        layer.wheel(120);
        layer.wheel(-120);
        layer.drag(360, 10);
        layer.drag(-360, 10);
        QCOMPARE(layer.view()->centerIndex(), centre);
        QCOMPARE(layer.visibleCards(), range(0, n - 1));
        QCOMPARE(started.size(), 0);
    }
    // Twelve cards: one step towards the start, none towards the end.
    Layer layer;
    QVERIFY(layer.show(makeItems(12)));
    layer.wheel(-120);
    // Centre 6 of 12 already has five cards after it, so a step towards the end does nothing. 5 is
    // the lowest centre, so the second step back stops there.
    QCOMPARE(layer.view()->centerIndex(), 6);
    layer.wheel(120);
    layer.wheel(120);
    QCOMPARE(layer.view()->centerIndex(), 5);
}

void TestCarousel::burstsLightTheSides()
{
    Layer layer;
    QVERIFY(layer.show(makeItems(20)));
    XThirdStatusView* view = layer.view();
    QSignalSpy started(view, &XThirdStatusView::sigStartWheelEvent);
    QSignalSpy stopped(view, &XThirdStatusView::sigStopWheelEvent);
    // While no burst runs, both side lights rest at half opacity.
    QCOMPARE(layer.layer->leftLightOpacity(), 0.5);

    // Two steps in a row make one burst: it starts once, with true for this direction, and lights
    // the left side.
    layer.wheel(120);
    layer.wheel(120);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.at(0).at(0).toBool(), true);
    QTRY_COMPARE(layer.layer->leftLightOpacity(), 1.0);
    QCOMPARE(layer.layer->rightLightOpacity(), 0.5);
    // Reversed: the old burst stops before the new one starts.
    layer.wheel(-120);
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped.at(0).at(0).toBool(), true);
    QCOMPARE(started.size(), 2);
    QCOMPARE(started.at(1).at(0).toBool(), false);
    // The burst ends 500 ms after its last step; both lights come back.
    QTRY_COMPARE(stopped.size(), 2);
    QCOMPARE(stopped.at(1).at(0).toBool(), false);
    QTRY_COMPARE(layer.layer->rightLightOpacity(), 0.5);
    QTRY_COMPARE(layer.layer->leftLightOpacity(), 0.5);

    // At the end of the list a turn starts nothing, and ends a burst that ran
    // in that direction.
    for (int i = 0; i < 5; ++i) {
        layer.wheel(-120);
    }
    QCOMPARE(view->centerIndex(), 14);
    const int startsBefore = started.size();
    const int stopsBefore = stopped.size();
    // A step at the end starts nothing but stops the running burst at once; a second such step has
    // no burst left to stop.
    layer.wheel(-120);
    QCOMPARE(started.size(), startsBefore);
    QCOMPARE(stopped.size(), stopsBefore + 1);
    layer.wheel(-120);
    QCOMPARE(stopped.size(), stopsBefore + 1);
}

void TestCarousel::layerAnimationsReachTheirEnds()
{
    Layer layer;
    XThirdStatusWidget* w = layer.layer;
    w->setItems(makeItems(3));
    // Half a full-HD screen: the layer takes exactly this geometry.
    w->showInRect(QRect(0, 0, 960, 540));
    QVERIFY(w->isVisible());
    QCOMPARE(w->geometry(), QRect(0, 0, 960, 540));
    // Stage 1: the background fades in while the view waits.
    QVERIFY(!layer.view()->isVisible());
    QVERIFY(w->mainBkOpacity() < 1);
    // The view appears once the background is fully opaque, with both lights at half.
    QTRY_VERIFY(layer.view()->isVisible());
    QCOMPARE(w->mainBkOpacity(), 1.0);
    QCOMPARE(w->leftLightOpacity(), 0.5);
    QCOMPARE(w->rightLightOpacity(), 0.5);
    QTRY_COMPARE(w->showGroup()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(w->mainBkOpacity(), 1.0);
    QCOMPARE(w->mainLightBkOpacity(), 0.5);
    QCOMPARE(w->scaleplateBkOpacity(), 1.0);
    QCOMPARE(layer.view()->geometry(), QRect(0, 0, 960, 540));
    // The scene fills the layer: the centre slot's anchor at the middle.
    QCOMPARE(layer.toView(QPointF(0, 600)), QPoint(480, 300));
    // The info strip takes the top 100 pixels at the layer's full width.
    QCOMPARE(w->infoWnd()->geometry(), QRect(0, 0, 960, 100));

    // The painted layer holds the background.
    const QImage shown = w->grab().toImage();
    QVERIFY(shown.pixelColor(10, 500).alpha() > 200);

    // hideLayer acts at once: it hides the layer, sets all five opacities to zero, deletes the
    // cards and resets the indicator to its empty "/".
    w->hideLayer();
    QVERIFY(!w->isVisible());
    QVERIFY(!layer.view()->isVisibleTo(w));
    QCOMPARE(w->mainBkOpacity(), 0.0);
    QCOMPARE(w->mainLightBkOpacity(), 0.0);
    QCOMPARE(w->scaleplateBkOpacity(), 0.0);
    QCOMPARE(w->leftLightOpacity(), 0.0);
    QCOMPARE(w->rightLightOpacity(), 0.0);
    QCOMPARE(layer.view()->cards().size(), 0);
    QCOMPARE(layer.view()->rollDirectionItem()->text(), QString("/"));
}

// The layer alone (no view, no strip) onto a transparent image.
QImage renderedLayer(XThirdStatusWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawWindowBackground without DrawChildren paints only the layer's own paint, without the
    // view and the strip.
    w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The five background images painted one over the other at the layer's
// opacities, the lights each on its half.
QImage expectedLayer(XThirdStatusWidget* w)
{
    // The reference is built with QPainter from the resource images, at the opacities read back
    // from the layer at this moment.
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Integer half: 960 gives two halves of 480.
    const int half = w->width() / 2;
    const struct
    {
        const char* name;
        double opacity;
        QRect target;
    } images[] = {
        {"main_bg", w->mainBkOpacity(), w->rect()},
        {"main_bg_light", w->mainLightBkOpacity(), w->rect()},
        {"scaleplate", w->scaleplateBkOpacity(), w->rect()},
        {"left_bg", w->leftLightOpacity(), QRect(0, 0, half, w->height())},
        {"right_bg", w->rightLightOpacity(), QRect(half, 0, half, w->height())},
    };
    // The three full-size images are drawn first, then the two lights; the layer's result must
    // match this stacking.
    for (const auto& layerImage : images) {
        painter.setOpacity(layerImage.opacity);
        painter.drawPixmap(layerImage.target,
                           QPixmap(QString(":/images/thirdImages/%1.png").arg(layerImage.name)));
    }
    return image;
}

// Two frames, the second one at the same opacities as the first.
#define FRAMES_SHOW_THE_IMAGES(w)                                                                  \
    do {                                                                                           \
        const QImage expected = expectedLayer(w);                                                  \
        QCOMPARE(renderedLayer(w), expected);                                                      \
        QCOMPARE(renderedLayer(w), expected);                                                      \
    } while (false)

void TestCarousel::layerPaintsItsFiveImages()
{
    // Whether painted straight while the opacities change or from the
    // composed background once they hold still (the second frame), the layer
    // shows the five images at the opacities of the moment, also after a
    // light or the size changed.
    Layer layer;
    XThirdStatusWidget* w = layer.layer;
    w->setItems(makeItems(3));
    w->showInRect(QRect(0, 0, 960, 540));
    // 450 ms into the show group the opacities are still changing.
    w->showGroup()->setCurrentTime(450);
    FRAMES_SHOW_THE_IMAGES(w);
    // Jumping to totalDuration finishes the group, which then stops by itself.
    w->showGroup()->setCurrentTime(w->showGroup()->totalDuration());
    QCOMPARE(w->showGroup()->state(), QAbstractAnimation::Stopped);
    FRAMES_SHOW_THE_IMAGES(w);
    // Each setter changes one opacity; the second frame shows whether the background was composed
    // again with the new value.
    w->setLeftLightOpacity(0.8);
    FRAMES_SHOW_THE_IMAGES(w);
    w->setRightLightOpacity(0.65);
    w->setLeftLightOpacity(0.5);
    FRAMES_SHOW_THE_IMAGES(w);
    w->setMainLightBkOpacity(0.3);
    FRAMES_SHOW_THE_IMAGES(w);

    // Hidden and shown again at full-HD: the painted background must follow the new size.
    w->hideLayer();
    w->setItems(makeItems(3));
    w->showInRect(kScreen);
    w->showGroup()->setCurrentTime(w->showGroup()->totalDuration());
    FRAMES_SHOW_THE_IMAGES(w);
}

void TestCarousel::clicksClose()
{
    Layer layer;
    QVERIFY(layer.show(makeItems(20)));
    QSignalSpy closed(layer.layer, &XThirdStatusWidget::sigHideThirdStatus);
    // (100, 300) on the viewport is empty space, away from the cards.
    const QPoint empty(100, 300);

    // A press, a move of 6 pixels and a release: no click.
    QTest::mousePress(layer.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseRelease(layer.viewport(), Qt::LeftButton, Qt::NoModifier, empty + QPoint(3, 3));
    // The click timer runs 300 ms from the press; once it stops, the test checks that no close
    // came.
    QTRY_VERIFY(!layer.view()->isClickTimerActive());
    QCOMPARE(closed.size(), 0);
    // A press held beyond 300 ms: no click.
    QTest::mousePress(layer.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    // The timer ends while the button is still down, so the later release makes no click.
    QTRY_VERIFY(!layer.view()->isClickTimerActive());
    QTest::mouseRelease(layer.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    QTest::qWait(100);
    QCOMPARE(closed.size(), 0);
    // A still click: closed 300 ms after the press.
    QTest::mouseClick(layer.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    QCOMPARE(closed.size(), 0);
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(closed.at(0).at(0).toBool(), true);
    // A double click: closed at once.
    QTest::mouseDClick(layer.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    // This is checked before the 300 ms timer could fire, so the double click itself closed the
    // layer.
    QVERIFY(closed.size() >= 2);
}

void TestCarousel::reopenedLayerIsNotClosedByAnOldClick()
{
    Layer layer;
    // Here a close really hides the layer.
    QObject::connect(layer.layer, &XThirdStatusWidget::sigHideThirdStatus, layer.layer,
                     &XThirdStatusWidget::hideLayer);
    QVERIFY(layer.show(makeItems(5)));
    // A press and release, then the layer hides and shows again at once.
    QTest::mouseClick(layer.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
    // Hiding must stop the click timer that the press started.
    layer.layer->hideLayer();
    QVERIFY(!layer.view()->isClickTimerActive());
    layer.layer->setItems(makeItems(5));
    layer.layer->showInRect(kScreen);
    // 800 ms is past the 300 ms timer and the show stages; the reopened layer must still be
    // visible with its five cards.
    QTest::qWait(800);
    QVERIFY(layer.layer->isVisible());
    QCOMPARE(layer.view()->cards().size(), 5);
}

void TestCarousel::doubleClickOnCardOpensIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("given");
    QTest::newRow("document") << "notes.txt" << false << "notes.txt";
    // A folder is handed on with a trailing slash.
    QTest::newRow("folder") << "photos" << true << "photos/";
    // Every non-folder gets desktop-entry content whose Exec line would create "ran". Only that
    // file's absence is checked later.
    QTest::newRow("launcher without executable bit") << "tool.desktop" << false << "tool.desktop";
}

void TestCarousel::doubleClickOnCardOpensIt()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QString, given);
    const QString dir = TestEnv::instance().makeScratchDir("open");
    StandInOpener opener(dir + "/opener");
    const QString path = dir + "/" + name;
    if (folder) {
        QDir().mkpath(path);
    } else {
        writeFile(path, "[Desktop Entry]\nType=Application\nExec=touch " + dir.toUtf8() +
                            "/ran\nName=Tool\n");
    }
    Layer layer;
    QObject::connect(layer.layer, &XThirdStatusWidget::sigHideThirdStatus, layer.layer,
                     &XThirdStatusWidget::hideLayer);
    QVERIFY(layer.show({{solidImage(256, 256, Qt::red), name, path}}));
    const QPoint card = layer.cardCentre(0);
    // The single card sits on the centre slot, scene (0, 600), width 180, so its middle is 90
    // higher, at (960, 510).
    QCOMPARE(card, QPoint(960, 510));
    // The opener runs on, past the close that deletes the card, until the
    // event loop has run again after the double click.
    opener.hold();
    const QString handled = "test: the carousel handled a timer while the opener ran";
    const QByteArray success = logLine("Normal", "MyLog double click success:" + path);
    const QByteArray log = logDuring([&] {
        // A zero-delay timer on the layer runs only when the event loop turns again after the
        // double click. It logs a marker and lets the opener finish.
        QTimer::singleShot(0, layer.layer, [&] {
            writeLog(handled, LogLevel_Normal);
            opener.release();
        });
        QTest::mouseDClick(layer.viewport(), Qt::LeftButton, Qt::NoModifier, card);
        // The double click closes the layer at once: it is hidden and its cards are deleted while
        // the opener still runs.
        QVERIFY(!layer.layer->isVisible());
        QVERIFY(layer.view()->cards().isEmpty());
        // Up to 15 seconds for the opener to end once released.
        QTRY_COMPARE_WITH_TIMEOUT(opener.ended(), 1, 15000);
        if (!folder) {
            QVERIFY(waitForLog(QString::fromUtf8(success.trimmed())));
        }
    });
    // Exactly one open, with the full path in the form given (a trailing slash for a folder).
    QCOMPARE(opener.opened(), QStringList({dir + "/" + given}));
    QVERIFY(!QFileInfo::exists(dir + "/ran"));
    QVERIFY(log.contains(logLine("Normal", handled)));
    if (!folder) {
        // Reported by the opener's end, after the card had gone.
        QVERIFY(log.indexOf(success) > log.indexOf(logLine("Normal", handled)));
    }
}

void TestCarousel::nothingFallsThroughTheLayer()
{
    StandInOpener opener(TestEnv::instance().makeScratchDir("through"));
    Layer layer;
    // During the first stage only the layer lies there.
    layer.layer->setItems(makeItems(20));
    layer.layer->showInRect(kScreen);
    // During the show's first stage the view is still hidden, so the press goes to the layer
    // itself.
    QTest::mousePress(layer.layer, Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
    QTest::mouseRelease(layer.layer, Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
    QCOMPARE(layer.behind.presses, 0);
    QVERIFY(QTest::qWaitFor(
        [&] { return layer.layer->showGroup()->state() == QAbstractAnimation::Stopped; }, 3000));
    // Empty space of the view, and a card: presses and double clicks stop at
    // the layer, which closes on the double click.
    for (const QPoint& at : {QPoint(100, 300), layer.cardCentre(10)}) {
        QTest::mousePress(layer.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(layer.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(layer.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(layer.viewport(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(layer.viewport(), Qt::RightButton, Qt::NoModifier, at);
        // A context-menu request too, which must stop at the layer like the presses.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, layer.viewport()->mapToGlobal(at));
        QApplication::sendEvent(layer.viewport(), &menu);
    }
    // behind counts what reaches the parent; each kind must stay at zero.
    QCOMPARE(layer.behind.presses, 0);
    QCOMPARE(layer.behind.doubleClicks, 0);
    QCOMPARE(layer.behind.contextMenus, 0);
}

void TestCarousel::mainWindowShowsAndHidesTheLayer()
{
    Widget window(false, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    XThirdStatusWidget* layer = WidgetState(window).pThirdStatusWidget();
    QVERIFY(layer);
    QVERIFY(!layer->isVisible());
    layer->setItems(makeItems(4));
    // Showing the root node shows the layer over the primary screen's local rect.
    window.xShowRootNode(false);
    QVERIFY(layer->isVisible());
    QCOMPARE(layer->geometry(), window.getPrimaryScreenLocalRect());
    PressCounter behind;
    // The filter goes on after the show, so only the double click below can be counted.
    window.installEventFilter(&behind);
    QTRY_VERIFY(layer->view()->isVisible());
    QTRY_COMPARE(layer->showGroup()->state(), QAbstractAnimation::Stopped);
    // A double click on empty space closes it and reaches nothing behind.
    QTest::mouseDClick(layer->view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 200));
    QVERIFY(!layer->isVisible());
    QCOMPARE(layer->view()->cards().size(), 0);
    // Neither a press nor a double click reached the main window.
    QCOMPARE(behind.presses + behind.doubleClicks, 0);
}

// Prepares the temporary home, makes the QApplication and points the data root there, in that
// order, before the test object exists.
FENROT_TEST_MAIN(TestCarousel)
#include "tst_carousel.moc"
