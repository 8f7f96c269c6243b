/*
 * Runs the desktop window on a real X server and checks four things: its full-screen 32-bit
 * window, the message it sends its host before it is ever shown, how it handles the new-cell
 * request, and how its X input shape follows cells, the drag clone and the rename field.
 * initTestCase starts two fenrothost processes once, one as the host and one as a foreign window,
 * and every test shares them. Each wait on host output therefore starts from a line count taken
 * before the action, so earlier lines cannot match. init empties the config directory before each
 * test. The shape checks poll with QTRY_ because the input region follows a change only after the
 * widget refreshes.
 */
#include "support/animationclock.h"
#include "support/childoutput.h"
#include "support/logreader.h"
#include "support/presscounter.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"
#include "support/x11shape.h"
#include "support/xdotool.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xlineedit.h"
#include "window/widget.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QWriteLocker>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using namespace fenrot::test;

namespace {

// A host program, its output collected while the event loop runs (the
// window under test answers its messages from that loop).
class Host
{
public:
    // Starts fenrothost with no arguments and blocks until it prints its "window <id>" line.
    // mid(7) skips the seven characters of "window ", so "window 4194311" yields 4194311. A
    // time-out gives an empty line and an id of 0, which initTestCase rejects.
    Host()
    {
        // Standard error goes straight to the test log, while standard output stays in the process
        // for ChildOutput to collect.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(binPath("fenrothost"), QStringList());
        const QString line = waitForLine("window ");
        m_id = WId(line.mid(7).toULongLong());
    }
    // Sends the host's quit command and kills it if it has not exited within five seconds. The
    // second wait reaps the killed process before the QProcess member is destroyed.
    ~Host()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    WId id() const { return m_id; }
    // Writes the command with no text after the id, so fenrothost sends a payload holding only the
    // terminating zero.
    void send1263(WId to) { m_process.write(QString("send1263 %1\n").arg(to).toUtf8()); }
    QStringList lines() const { return m_output.lines(); }
    // The first line (after `from`) starting with prefix; empty after a time-out.
    QString waitForLine(const QString& prefix, int from = 0)
    {
        return m_output.waitForLine(prefix, from);
    }

private:
    QProcess m_process;
    // Declared after m_process so that it is built on an already constructed process; reordering
    // these members would break that.
    ChildOutput m_output{m_process};
    WId m_id = 0;
};

// Plays the desktop under the window and counts every press that reaches it.
class PressRecorder : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The widget takes the host's window id as mainHandle, where 0 means no host. The destructor
// deletes every tree still in the widget's list, because the tests append heap-allocated trees
// there and never free them.
struct Window
{
    explicit Window(int mainHandle = 0) : widget(false, mainHandle) {}
    ~Window() { qDeleteAll(WidgetState(widget).xHexagonTreeList()); }
    // Returns false if the window is not exposed within QTest's default time-out, so callers wrap
    // it in QVERIFY.
    bool show()
    {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }
    Widget widget;
};

} // namespace

class TestX11Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void windowOnTheXServer();
    void hostLearnsTheWindowBeforeItShows();
    void newCellRequest_data();
    void newCellRequest();
    void inputRegionFollowsCells();
    void cellsMadeBeforeTheFirstShowTakeInput();
    void pressesOutsideCellsReachTheDesktop();

private:
    std::unique_ptr<AnimationClock> m_clock;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<Host> m_otherHost;
};

// The tests need the xcb platform. The clock and both hosts live for the whole run, which is why
// each test reads host output from an offset rather than from the start.
void TestX11Window::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
    m_clock = std::make_unique<AnimationClock>();
    m_host = std::make_unique<Host>();
    m_otherHost = std::make_unique<Host>();
    QVERIFY(m_host->id() != 0 && m_otherHost->id() != 0);
}

void TestX11Window::init()
{
    // Every window starts from an empty data root: a cell a test made must
    // not load into the next one.
    QDir(TestEnv::instance().configDir()).removeRecursively();
    // The directory is recreated empty so that newCellRequest can check that exactly its new
    // folder appears inside it.
    QVERIFY(QDir().mkpath(TestEnv::instance().configDir()));
}

void TestX11Window::windowOnTheXServer()
{
    Window window;
    QVERIFY(window.show());
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // The test screen must be 1920x1080 at the origin, because later tests hard-code points such
    // as (1500, 200) and (1200, 900) inside it.
    QCOMPARE(primary, QRect(0, 0, 1920, 1080));
    QCOMPARE(window.widget.geometry(), primary);

    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t id = xcb_window_t(window.widget.winId());
    // xcb replies are malloc-allocated, so a unique_ptr with std::free releases them even when a
    // failing QVERIFY returns early.
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    QVERIFY(geometry);
    // An alpha channel, so that the desktop shows through.
    QCOMPARE(int(geometry->depth), 32);
    QCOMPARE(QSize(geometry->width, geometry->height), primary.size());
    // Translating (0, 0) into root-window coordinates gives the window's real position on the
    // screen, whatever frame or parent the window manager adds.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, QX11Info::appRootWindow(), 0, 0),
            nullptr),
        &std::free);
    QVERIFY(origin);
    QCOMPARE(QPoint(origin->dst_x, origin->dst_y), primary.topLeft());
}

void TestX11Window::hostLearnsTheWindowBeforeItShows()
{
    // Counted before the window exists, so only messages caused by this window can match the wait
    // below.
    const int from = m_host->lines().size();
    Window window(int(m_host->id()));
    QVERIFY(!window.widget.isVisible());
    const WId id = window.widget.winId();
    const QString text =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ":" + QString::number(id);
    const QString line = m_host->waitForLine("received ", from);
    // The byte count is two per UTF-16 unit plus two for the terminating zero: a 20-character text
    // gives 42 bytes.
    QCOMPARE(line, QString("received dwData=2 sender=%1 bytes=%2 text=%3")
                       .arg(id)
                       .arg(2 * (text.size() + 1))
                       .arg(text));
    // Informing the host must not have shown the window.
    QVERIFY(!window.widget.isVisible());
}

// Only a request from the window's own host makes a cell. A request from another host's window, or
// to a window started without a host, makes none.
void TestX11Window::newCellRequest_data()
{
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<bool>("fromHost");
    QTest::addColumn<bool>("made");
    QTest::newRow("from the host") << true << true << true;
    QTest::newRow("from another window") << true << false << false;
    QTest::newRow("without a host") << false << true << false;
}

void TestX11Window::newCellRequest()
{
    QFETCH(bool, withHost);
    QFETCH(bool, fromHost);
    QFETCH(bool, made);
    Window window(withHost ? int(m_host->id()) : 0);
    QVERIFY(window.show());
    // The new cell is placed at the cursor, so the pointer is moved on the X server and
    // QCursor::pos() is polled until it reports the new place.
    const QPoint cursor(700, 450);
    QVERIFY(movePointer(cursor));
    QTRY_COMPARE(QCursor::pos(), cursor);

    Host& sender = fromHost ? *m_host : *m_otherHost;
    const int from = sender.lines().size();
    sender.send1263(window.widget.winId());
    // Answered true whoever sent it.
    QCOMPARE(sender.waitForLine("sent dwData=1263", from),
             QString("sent dwData=1263 to=%1 result=true").arg(window.widget.winId()));
    // The window handled the message before it answered: a new cell at the
    // cursor, its rename field open over the root.
    Widget& w = window.widget;
    // No QTRY is needed here: the sender prints its "sent" line only after the window has
    // answered, and by then the state is final.
    QCOMPARE(WidgetState(w).xHexagonTreeList().size(), made ? 1 : 0);
    QCOMPARE(WidgetState(w).pNodeEdit()->isVisible(), made);
    if (made) {
        XHexagon* root = WidgetState(w).xHexagonTreeList().first()->getRootNode();
        // The heart is the cursor mapped into widget coordinates. The new cell also creates a
        // directory of the same name under the config directory that init emptied.
        QCOMPARE(root->getText(), QString::fromUtf8("新分类"));
        QCOMPARE(root->getHeartpos(), QPointF(w.mapFromGlobal(cursor)));
        QCOMPARE(WidgetState(w).pEditNode(), root);
        QCOMPARE(WidgetState(w).pNodeEdit()->text(), root->getText());
        QVERIFY(QFileInfo(TestEnv::instance().configDir() + QString::fromUtf8("/新分类")).isDir());
    }
}

// Builds a tree by hand, a radius-37 root at (300, 300) with one member, and appends it to the
// widget's list under the widget's write lock. It then follows the input shape through collapse,
// expand, a radius change, a move, the drag clone, the rename field and removal.
void TestX11Window::inputRegionFollowsCells()
{
    Window window;
    Widget& w = window.widget;
    QVERIFY(window.show());
    const WId id = w.winId();
    // Nothing to take input yet: the whole desktop lies open.
    QTRY_COMPARE(inputShape(id), QRegion());

    const QPointF centre(300, 300);
    auto* tree = new XHexagonTree(QString(), &w, centre, 37, false);
    XHexagon* member = XHexagon::createHexagon(&w, tree, QPointF(), 37);
    {
        // The lock is held only while the list changes; the block ends before the QTRY waits, so
        // the widget can read the list while refreshing.
        QWriteLocker locker(&WidgetState(w).rwLock());
        QVERIFY(tree->addNodeToNode(tree->getRootNode(), member, 4));
        WidgetState(w).xHexagonTreeList().append(tree);
    }
    const QPoint memberAt = member->getHeartpos().toPoint();
    QTRY_VERIFY(inputShape(id).contains(centre.toPoint()));
    QVERIFY(inputShape(id).contains(memberAt));
    // Hexagons, not their boxes: the box's corners let presses through.
    const QRectF box = tree->getRootNode()->getBoxRect();
    // A point 3 px inside the box's corner lies outside the hexagon. The bounding width must also
    // stay under 148 px, four radii of 37.
    QVERIFY(!inputShape(id).contains(box.topLeft().toPoint() + QPoint(3, 3)));
    QVERIFY(inputShape(id).boundingRect().width() < 4 * 37);

    // Collapsed, the member no longer takes presses; expanded again, it does.
    tree->reduceNode(false);
    QTRY_VERIFY(!inputShape(id).contains(memberAt));
    QVERIFY(inputShape(id).contains(centre.toPoint()));
    tree->expandNode();
    // Runs the expansion animation to its end so that the member is back at its place before the
    // shape is checked.
    m_clock->finish();
    QTRY_VERIFY(inputShape(id).contains(memberAt));

    // A hovered node grows to radius 42.
    const QPoint nearTop = memberAt - QPoint(0, 40);
    QVERIFY(!inputShape(id).contains(nearTop));
    member->setRadius(42);
    QTRY_VERIFY(inputShape(id).contains(nearTop));
    member->setRadius(37);
    QTRY_VERIFY(!inputShape(id).contains(nearTop));

    // The whole cell moved.
    const QPointF moved(900, 600);
    // With the move mark on the root, moving it carries the whole tree; the member's new heart is
    // checked below.
    tree->getRootNode()->setMarkFlag(XHexagon::MarkFlag_Move, true);
    tree->getRootNode()->moveToPos(moved, true, true);
    QTRY_VERIFY(inputShape(id).contains(moved.toPoint()));
    QVERIFY(!inputShape(id).contains(centre.toPoint()));
    QVERIFY(inputShape(id).contains(member->getHeartpos().toPoint()));

    // The drag clone belongs to no cell but takes the pointer too.
    std::unique_ptr<XHexagon> clone(member->clone());
    clone->moveToPos(QPointF(1500, 200), false, true);
    WidgetState(w).pLBPressedHitNode() = clone.get();
    clone->update();
    QTRY_VERIFY(inputShape(id).contains(QPoint(1500, 200)));
    WidgetState(w).pLBPressedHitNode() = nullptr;
    w.postUpdate(QRect());
    QTRY_VERIFY(!inputShape(id).contains(QPoint(1500, 200)));

    // The rename field, while shown.
    const QRect field(100, 800, 120, 24);
    // The shape must cover the whole field rectangle, not just a point inside it.
    w.showNodeEdit(field, "name");
    QTRY_VERIFY(inputShape(id).contains(field));
    WidgetState(w).pNodeEdit()->hide();
    QTRY_VERIFY(!inputShape(id).intersects(field));

    // The cell gone, nothing is left.
    {
        // The tree leaves the list under the lock before it is deleted, so the widget never reads
        // a freed tree and the Window destructor finds nothing to delete.
        QWriteLocker locker(&WidgetState(w).rwLock());
        WidgetState(w).xHexagonTreeList().clear();
    }
    delete tree;
    w.postUpdate(QRect());
    QTRY_COMPARE(inputShape(id), QRegion());
}

void TestX11Window::cellsMadeBeforeTheFirstShowTakeInput()
{
    // Checks that a cell added before the first show is in the input shape once the window
    // appears, and not lost to the constructor's earlier refresh.
    Window window;
    Widget& w = window.widget;
    // The constructor's own refresh runs before the cell exists.
    QCoreApplication::processEvents();
    const QPointF centre(500, 400);
    auto* tree = new XHexagonTree(QString(), &w, centre, 37, false);
    XHexagon* member = XHexagon::createHexagon(&w, tree, QPointF(), 37);
    {
        QWriteLocker locker(&WidgetState(w).rwLock());
        QVERIFY(tree->addNodeToNode(tree->getRootNode(), member, 4));
        WidgetState(w).xHexagonTreeList().append(tree);
    }
    // Lets the change be handled while the window is still hidden, before show() runs.
    QCoreApplication::processEvents();
    QVERIFY(window.show());
    QTRY_VERIFY(inputShape(w.winId()).contains(centre.toPoint()));
    QVERIFY(inputShape(w.winId()).contains(member->getHeartpos().toPoint()));
}

void TestX11Window::pressesOutsideCellsReachTheDesktop()
{
    // A full-screen plain widget shown first; the window is then raised above it, so a press
    // passes to it only through a gap in the window's input shape.
    PressRecorder desktop;
    desktop.setGeometry(0, 0, 1920, 1080);
    desktop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desktop));
    Window window;
    Widget& w = window.widget;
    // The event filter counts the presses that reach the window itself.
    PressCounter onWindow;
    w.installEventFilter(&onWindow);
    QVERIFY(window.show());
    w.raise();
    const QPointF centre(600, 400);
    {
        QWriteLocker locker(&WidgetState(w).rwLock());
        WidgetState(w).xHexagonTreeList().append(
            new XHexagonTree(QString(), &w, centre, 37, false));
    }
    QTRY_VERIFY(inputShape(w.winId()).contains(centre.toPoint()));

    QVERIFY(clickAt(centre.toPoint()));
    QTRY_COMPARE(onWindow.presses, 1);
    QCOMPARE(desktop.presses, 0);
    // (1200, 900) is far from the only cell at (600, 400), so the press must fall through to the
    // widget below and leave the window's count at 1.
    QVERIFY(clickAt(QPoint(1200, 900)));
    QTRY_COMPARE(desktop.presses, 1);
    QCOMPARE(onWindow.presses, 1);
}

FENROT_TEST_MAIN(TestX11Window)
#include "tst_x11_window.moc"
