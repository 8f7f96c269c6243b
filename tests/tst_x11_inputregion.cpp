/*
 * Checks on a real X server that platformSetInputRegion decides which clicks a window receives. A
 * full-screen PressRecorder lies below a frameless tool window placed at m_origin, and each
 * recorder keeps the global positions of the presses it gets. clicksFollowTheRegion sets a region,
 * clicks at a global point and checks which window recorded the press. regionReadsBack compares
 * the input shape read back from the server with the region that was set.
 * unchangedRegionIsNotSentAgain changes the shape behind the function's back, which shows that a
 * region equal to the last one set sends no request. initTestCase must run first so that both
 * windows are exposed and stacked.
 */
#include "support/testenv.h"
#include "support/x11shape.h"
#include "support/xdotool.h"

#include "platform/inputregion.h"

#include <QMouseEvent>
#include <QPolygon>
#include <QWidget>
#include <QX11Info>

#include <cstdlib>
#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace fenrot::test;

namespace {

// Keeps the global position of every press, so a test can tell which of the two windows the server
// sent a click to.
class PressRecorder : public QWidget
{
public:
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.append(event->globalPos()); }
};

// Sets the input shape behind the back of platformSetInputRegion.
void setInputShapeDirectly(WId window, const QRect& rect)
{
    // xcb_rectangle_t holds a signed 16-bit position and an unsigned 16-bit size, so the QRect is
    // narrowed to those types.
    const xcb_rectangle_t r = {static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                               static_cast<uint16_t>(rect.width()),
                               static_cast<uint16_t>(rect.height())};
    xcb_connection_t* connection = QX11Info::connection();
    // xcb_request_check waits until the checked request has been handled, so the new shape is in
    // place before the function returns. Any error reply is freed unread.
    std::free(xcb_request_check(
        connection, xcb_shape_rectangles_checked(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                 XCB_CLIP_ORDERING_UNSORTED,
                                                 static_cast<xcb_window_t>(window), 0, 0, 1, &r)));
}

QRegion hexagon()
{
    QPolygon polygon;
    // These six corners give a hexagon 64 wide and 74 tall around (237, 137), with slanted edges
    // at its top and bottom.
    polygon << QPoint(237, 100) << QPoint(269, 118) << QPoint(269, 155) << QPoint(237, 174)
            << QPoint(205, 155) << QPoint(205, 118);
    return QRegion(polygon);
}

} // namespace

class TestX11InputRegion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clicksFollowTheRegion_data();
    void clicksFollowTheRegion();
    void regionReadsBack_data();
    void regionReadsBack();
    void unchangedRegionIsNotSentAgain();

private:
    // What lies below: an ordinary window over the whole screen.
    PressRecorder m_below;
    // The organiser's kind of window, offset so that window and screen
    // coordinates differ.
    PressRecorder m_window;
    // Window coordinates become global ones by adding this offset: a click at (150, 150) in the
    // window lands at global (200, 180).
    const QPoint m_origin{50, 30};
};

void TestX11InputRegion::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
    m_below.setGeometry(0, 0, 1920, 1080);
    m_below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_below));
    // FramelessWindowHint leaves no frame, so the window's client area starts at m_origin on
    // screen.
    m_window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_window.setAttribute(Qt::WA_TranslucentBackground);
    m_window.setGeometry(QRect(m_origin, QSize(1200, 800)));
    m_window.show();
    // The window is raised so that it lies above m_below at every point that is clicked.
    m_window.raise();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
}

void TestX11InputRegion::clicksFollowTheRegion_data()
{
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<QPoint>("click"); // in window coordinates
    QTest::addColumn<bool>("reachesWindow");
    const QRegion two = QRegion(100, 100, 200, 200) + QRegion(600, 300, 100, 50);
    QTest::newRow("inside the first rectangle") << two << QPoint(150, 150) << true;
    // The second rectangle covers x 600..699 and y 300..349, so (690, 340) lies just inside its
    // far corner.
    QTest::newRow("inside the second rectangle") << two << QPoint(690, 340) << true;
    QTest::newRow("between the rectangles") << two << QPoint(400, 400) << false;
    // QRegion(100, 100, 200, 200) covers x 100..299, so x 300 is the first column outside it.
    QTest::newRow("just outside the edge") << two << QPoint(300, 150) << false;
    QTest::newRow("inside a hexagon") << hexagon() << QPoint(237, 137) << true;
    // (207, 102) lies inside the bounding box 205..269 × 100..174. The top-left edge runs from
    // (237, 100) to (205, 118) and is near x 233 at y 102, so the point is outside the hexagon.
    QTest::newRow("in a hexagon's bounding corner") << hexagon() << QPoint(207, 102) << false;
    // With an empty region no point belongs to the window, so the click must reach the window
    // below.
    QTest::newRow("empty region") << QRegion() << QPoint(150, 150) << false;
    QTest::newRow("whole window") << QRegion(0, 0, 1200, 800) << QPoint(1000, 700) << true;
}

void TestX11InputRegion::clicksFollowTheRegion()
{
    QFETCH(QRegion, region);
    QFETCH(QPoint, click);
    QFETCH(bool, reachesWindow);
    QVERIFY(platformSetInputRegion(&m_window, region));
    m_window.presses.clear();
    m_below.presses.clear();

    const QPoint global = m_origin + click;
    QVERIFY(clickAt(global));
    PressRecorder& target = reachesWindow ? m_window : m_below;
    PressRecorder& other = reachesWindow ? m_below : m_window;
    // Waits up to 10 s for the expected window to record exactly one press, at the global point
    // that was clicked.
    QTRY_COMPARE_WITH_TIMEOUT(target.presses, QList<QPoint>{global}, 10000);
    // This is checked only after the target has its press, so a stray press on the other window
    // would already have arrived.
    QCOMPARE(other.presses, QList<QPoint>());
}

void TestX11InputRegion::regionReadsBack_data()
{
    QTest::addColumn<QRegion>("region");
    QTest::newRow("empty") << QRegion();
    QTest::newRow("one rectangle") << QRegion(10, 20, 30, 40);
    QTest::newRow("two apart") << QRegion(0, 0, 5, 5) + QRegion(1000, 700, 80, 60);
    QTest::newRow("hexagon") << hexagon();
    QRegion cells;
    for (int i = 0; i < 40; ++i) {
        // Places forty copies in 8 columns 64 px apart and 5 rows 56 px apart. Each hexagon is 64
        // wide and 74 tall, so neighbours in a row touch and rows overlap, which gives a region
        // made of many rectangles.
        cells += hexagon().translated((i % 8) * 64, (i / 8) * 56);
    }
    QTest::newRow("forty hexagons") << cells;
}

void TestX11InputRegion::regionReadsBack()
{
    QFETCH(QRegion, region);
    QVERIFY(platformSetInputRegion(&m_window, region));
    QCOMPARE(inputShape(m_window.winId()), region);
}

void TestX11InputRegion::unchangedRegionIsNotSentAgain()
{
    const WId id = m_window.winId();
    const QRegion a(10, 10, 100, 100);
    const QRegion c(20, 20, 50, 50);
    QVERIFY(platformSetInputRegion(&m_window, a));
    // Puts a 7×7 shape straight onto the server, so the server's shape now differs from the last
    // region passed to platformSetInputRegion.
    setInputShapeDirectly(id, QRect(0, 0, 7, 7));
    QVERIFY(platformSetInputRegion(&m_window, a));
    QCOMPARE(inputShape(id), QRegion(0, 0, 7, 7)); // the same region again sent nothing
    QVERIFY(platformSetInputRegion(&m_window, c));
    QCOMPARE(inputShape(id), c);
    // a differs from the last region sent (c), so it is sent again: only an equal last region
    // suppresses the request.
    QVERIFY(platformSetInputRegion(&m_window, a));
    QCOMPARE(inputShape(id), a);
}

FENROT_TEST_MAIN(TestX11InputRegion)
#include "tst_x11_inputregion.moc"
