/*
 * Tests the main Widget window. It checks how the window is built, its virtual-desktop rectangle
 * and whether a default cell is made at start. It checks paint order among overlapping cells, a
 * drag clone and hovered nodes, and that partial repaints match a full repaint. It also checks
 * that postUpdate requests from any thread arrive as paints, that sendRemote refuses bad input,
 * that closing stops work before the log closes, and that XInputRegion follows cell changes. The
 * Window helper deletes the trees in the widget's list when it goes, so a test only has to add its
 * trees to that list. WidgetState gives the tests read and write access to the widget's tree list,
 * hover map, pressed node and other members.
 */
#include "support/childprocess.h"
#include "support/hexagongrid.h"
#include "support/logreader.h"
#include "support/solidimage.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"

#include "cells/nodeimages.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xlineedit.h"
#include "window/desktopgeometry.h"
#include "window/widget.h"
#include "window/xinputregion.h"

#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

using namespace fenrot::test;

namespace {

// The window with its cells, which it leaves to the program's end; a test
// takes them down before the window goes.
struct Window
{
    // createDefNode defaults to false, so most tests start with an empty tree list.
    explicit Window(bool createDefNode = false) : widget(createDefNode, 0) {}
    // The destructor body runs before the widget member is destroyed, so the trees are deleted
    // while their widget still exists.
    ~Window() { qDeleteAll(WidgetState(widget).xHexagonTreeList()); }
    Widget widget;
};

// Which of red, green and blue a pixel mostly is.
QChar dominant(QRgb c)
{
    // A channel wins only if it is more than twice each of the other two. For example, (200, 90,
    // 50) gives 'r', while (200, 120, 50) gives '?'.
    if (qRed(c) > 2 * qGreen(c) && qRed(c) > 2 * qBlue(c)) {
        return 'r';
    }
    if (qGreen(c) > 2 * qRed(c) && qGreen(c) > 2 * qBlue(c)) {
        return 'g';
    }
    if (qBlue(c) > 2 * qRed(c) && qBlue(c) > 2 * qGreen(c)) {
        return 'b';
    }
    return '?';
}

// The area of every paint the watched widget receives.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Regions build up as a union until a test resets painted, so repeated paints of one
            // spot are counted once in the area but each one in paints.
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // Returning false lets the widget still handle every paint event.
        return false;
    }
};

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowIsBuiltAsAToolOverTheDesktop();
    void desktopRect_data();
    void desktopRect();
    void defaultCell_data();
    void defaultCell();
    void paintOrder_data();
    void paintOrder();
    void partialRepaintMatchesFullPaint_data();
    void partialRepaintMatchesFullPaint();
    void repaintRequestsReachTheWindow();
    void inputRegionFollowsTheCells();
    void sendRemoteRefuses_data();
    void sendRemoteRefuses();
    void closeStopsEngineThenLog();
};

void TestWindow::windowIsBuiltAsAToolOverTheDesktop()
{
    Window window;
    Widget& w = window.widget;
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(w.objectName(), QString("Widget"));
    QCOMPARE(w.windowTitle(), QString("zelnorFenrot"));
    QCOMPARE(w.geometry(), primary); // one screen
    QCOMPARE(WidgetState(w).screenRect(), primary);
    QCOMPARE(w.getPrimaryScreenLocalRect(), QRect(QPoint(0, 0), primary.size()));
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(w.styleSheet(), QString("Widget{background:rgb(255, 255, 255, 0%);}"));
    QVERIFY(w.hasMouseTracking());
    QVERIFY(w.acceptDrops());
    // The main handle is 0 when no other window has been attached.
    QCOMPARE(WidgetState(w).nMainHandle(), 0);

    QVERIFY(WidgetState(w).pNodeEdit());
    QCOMPARE(WidgetState(w).pNodeEdit()->parentWidget(), &w);
    QVERIFY(WidgetState(w).pNodeEdit()->isHidden());
    QCOMPARE(WidgetState(w).pNodeEdit()->maxLength(), 60);
    QVERIFY(!WidgetState(w).pNodeEdit()->hasFrame());
    QCOMPARE(WidgetState(w).pNodeEdit()->font().family(), QString("微软雅黑"));
    QCOMPARE(WidgetState(w).pNodeEdit()->styleSheet(),
             QString("background: rgba(0, 0, 0, 255);color:rgb(255,255,255);"));
    QVERIFY(WidgetState(w).pClickTimer());
    QCOMPARE(WidgetState(w).pClickTimer()->parent(), &w);
    QVERIFY(!WidgetState(w).pClickTimer()->isSingleShot());
    QVERIFY(!WidgetState(w).pClickTimer()->isActive());
    QCOMPARE(WidgetState(w).pClipboard(), QGuiApplication::clipboard());

    for (const QImage* image :
         {&g_rootNodeImage, &g_hoverLightImage, &g_upPointImage, &g_downPointImage}) {
        QVERIFY(!image->isNull());
    }
    // Queued signals carry these; an unregistered type would drop them.
    QVERIFY(QMetaType::type("XHexagon*") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("XHexagonTree*") != QMetaType::UnknownType);
}

void TestWindow::desktopRect_data()
{
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QSize>("desktopSize");
    QTest::addColumn<QRect>("expected");

    // In every row the expected size equals desktopSize. The corner is the leftmost and topmost
    // screen corner when one lies left of or above the origin, for example (-1920, 0) for a second
    // screen on the left. Otherwise it is (0, 0) when there are several screens, and the screen's
    // own corner when there is only one.
    const QRect p(0, 0, 1920, 1080);
    QTest::newRow("one screen") << p << QList<QRect>{p} << QSize(1920, 1080) << p;
    QTest::newRow("one screen, not at the origin")
        << QRect(100, 50, 800, 600) << QList<QRect>{QRect(100, 50, 800, 600)} << QSize(800, 600)
        << QRect(100, 50, 800, 600);
    QTest::newRow("second to the left") << p << QList<QRect>{p, QRect(-1920, 0, 1920, 1080)}
                                        << QSize(3840, 1080) << QRect(-1920, 0, 3840, 1080);
    QTest::newRow("second to the right") << p << QList<QRect>{p, QRect(1920, 0, 1280, 1024)}
                                         << QSize(3200, 1080) << QRect(0, 0, 3200, 1080);
    QTest::newRow("second above and left") << p << QList<QRect>{p, QRect(-800, -600, 800, 600)}
                                           << QSize(2720, 1680) << QRect(-800, -600, 2720, 1680);
    QTest::newRow("all right of and below the origin")
        << QRect(1920, 100, 1920, 1080)
        << QList<QRect>{QRect(1920, 100, 1920, 1080), QRect(0, 200, 1920, 1080)}
        << QSize(3840, 1180) << QRect(0, 0, 3840, 1180);
}

void TestWindow::desktopRect()
{
    QFETCH(QRect, primary);
    QFETCH(QList<QRect>, screens);
    QFETCH(QSize, desktopSize);
    QFETCH(QRect, expected);
    QCOMPARE(virtualDesktopRect(primary, screens, desktopSize), expected);
}

void TestWindow::defaultCell_data()
{
    QTest::addColumn<bool>("createDefNode");
    QTest::newRow("allowed, nothing loaded") << true;
    QTest::newRow("not allowed") << false;
}

void TestWindow::defaultCell()
{
    QFETCH(bool, createDefNode);
    const QString folder = TestEnv::instance().configDir() + "/新分类";
    // Removing the folder first means that its presence afterwards proves the window created it.
    QDir(folder).removeRecursively();
    QVERIFY(logFlushed());
    // Counting the size lines already in the log lets the wait below look for this window's own
    // line, not an earlier one.
    const int linesBefore = logText().count("treeList size: ");

    Window window(createDefNode);
    Widget& w = window.widget;
    const QString initLine = createDefNode ? QString("窗口初始化完成 createDefNode")
                                           : QString("窗口初始化完成 not createDefNode");
    const QString sizeLine = QString("treeList size: %1").arg(createDefNode ? 1 : 0);
    // QTRY_COMPARE polls until the new size line appears in the log.
    QTRY_COMPARE(logText().count("treeList size: "), linesBefore + 1);
    const QString log = logText();
    // The init line must come before the size line; the last 400 characters of the log are shown
    // if it does not.
    QVERIFY2(log.lastIndexOf(initLine) >= 0 &&
                 log.lastIndexOf(initLine) < log.lastIndexOf(sizeLine),
             qPrintable(log.right(400)));

    if (!createDefNode) {
        QCOMPARE(WidgetState(w).xHexagonTreeList().size(), 0);
        QVERIFY(!QDir(folder).exists());
        return;
    }
    QCOMPARE(WidgetState(w).xHexagonTreeList().size(), 1);
    const XHexagon* root = WidgetState(w).xHexagonTreeList().first()->getRootNode();
    QVERIFY(root->isRootNode());
    QCOMPARE(root->getText(), QString("新分类"));
    QVERIFY(QDir(folder).exists());
    // On the primary screen, horizontally centred, 100 pixels below its top.
    const QRect primary = w.getPrimaryScreenLocalRect();
    // The root sits on the primary screen, centred across it and 100 pixels below its top. For a
    // 1920-wide screen at (0, 0), that is (960, 100).
    QCOMPARE(root->getHeartpos(),
             QPointF(primary.left() + primary.width() / 2, primary.top() + 100));
    QCOMPARE(root->getR(), 37.0);
}

void TestWindow::paintOrder_data()
{
    // Two cells whose members stand on the same place: red in cell B, green in
    // cell A, and a blue drag clone there too.
    QTest::addColumn<bool>("frontIsA");
    QTest::addColumn<bool>("withClone");
    QTest::addColumn<bool>("hoverRed");
    QTest::addColumn<QChar>("expected");

    QTest::newRow("front cell on top (A)") << true << false << false << QChar('g');
    QTest::newRow("front cell on top (B)") << false << false << false << QChar('r');
    QTest::newRow("clone above every cell") << false << true << false << QChar('b');
    QTest::newRow("hovered node of the back cell above the front cell")
        << true << false << true << QChar('r');
    QTest::newRow("hovered node above the clone, its cell behind")
        << true << true << true << QChar('r');
    QTest::newRow("hovered node above the clone, its cell in front")
        << false << true << true << QChar('r');
}

void TestWindow::paintOrder()
{
    QFETCH(bool, frontIsA);
    QFETCH(bool, withClone);
    QFETCH(bool, hoverRed);
    QFETCH(QChar, expected);

    Window window;
    Widget& w = window.widget;
    // With tree A's root at x = 200 and tree B's root at 200 + 2·pitch, the member that A adds in
    // direction 4 and the member that B adds in direction 1 both land at 200 + pitch, as the two
    // comparisons below confirm.
    const double pitch = 2 * XHexagon::GridHalfPitch;
    const QPointF place(200 + pitch, 200);
    auto* a = new XHexagonTree(QString(), &w, QPointF(200, 200), 37, false);
    auto* b = new XHexagonTree(QString(), &w, QPointF(200 + 2 * pitch, 200), 37, false);
    XHexagon* green = XHexagon::createHexagon(&w, a, QPointF(), 37);
    XHexagon* red = XHexagon::createHexagon(&w, b, QPointF(), 37);
    green->setIcon(solidIcon(Qt::green));
    red->setIcon(solidIcon(Qt::red));
    QVERIFY(a->addNodeToNode(a->getRootNode(), green, 4));
    QVERIFY(b->addNodeToNode(b->getRootNode(), red, 1));
    QCOMPARE(green->getHeartpos(), place);
    QCOMPARE(red->getHeartpos(), place);
    // The first tree in the list is painted on top: with A first, the green member is seen.
    WidgetState(w).xHexagonTreeList() =
        frontIsA ? QList<XHexagonTree*>{a, b} : QList<XHexagonTree*>{b, a};

    std::unique_ptr<XHexagon> clone;
    if (withClone) {
        // The clone belongs to no tree, so the unique_ptr owns it. Making it the pressed hit node
        // is what has the widget paint it as the drag clone.
        clone.reset(XHexagon::createHexagon(&w, nullptr, place, 37));
        clone->setIcon(solidIcon(Qt::blue));
        WidgetState(w).pLBPressedHitNode() = clone.get();
    }
    if (hoverRed) {
        // A node counts as hovered only with both its own hover state and an entry in the widget's
        // hover map.
        red->enterHover();
        WidgetState(w).hoverNodeMap().insert(red, red);
    }

    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(0, 0, 500, 400));
    // Inside the icon, above the darkening lower part of the hexagon.
    const QRgb probe = image.pixel(place.toPoint() + QPoint(0, -14));
    QCOMPARE(dominant(probe), expected);
    // The other cells' nodes are painted too.
    QCOMPARE(qAlpha(image.pixel(QPoint(200, 200))) > 0, true);
    QCOMPARE(qAlpha(image.pixel(QPoint(int(200 + 2 * pitch), 200))) > 0, true);
    // Every node is left ready for the next pass.
    QVERIFY(!red->isDeferPaint());
    // The clone is deleted at the end of this scope, before the window goes, so the widget must
    // not keep pointing at it.
    WidgetState(w).pLBPressedHitNode() = nullptr;
}

void TestWindow::partialRepaintMatchesFullPaint_data()
{
    // Relative to the hovered member's box.
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("painted");
    // Areas are given relative to the member's box. The first two rows overlap the node or its
    // hover light, and the last row touches nothing, so its area must stay fully transparent.
    QTest::newRow("across the node's right edge") << QRect(50, 10, 40, 30) << true;
    QTest::newRow("in the hover light only") << QRect(72, 30, 12, 12) << true;
    QTest::newRow("far from every node") << QRect(400, 300, 60, 60) << false;
}

void TestWindow::partialRepaintMatchesFullPaint()
{
    // A repaint of part of the window leaves out the nodes that cannot reach
    // it; what it paints must equal that part of a full repaint.
    QFETCH(QRect, area);
    QFETCH(bool, painted);
    Window window;
    Widget& w = window.widget;
    auto* tree = new XHexagonTree(QString(), &w, QPointF(200, 200), 37, false);
    XHexagon* member = XHexagon::createHexagon(&w, tree, QPointF(), 37);
    QVERIFY(tree->addNodeToNode(tree->getRootNode(), member, 4));
    member->setIcon(solidIcon(Qt::red));
    member->enterHover();
    WidgetState(w).hoverNodeMap().insert(member, member);
    WidgetState(w).xHexagonTreeList().append(tree);
    // The area is moved to the member's box; for a box at (150, 120), the first row becomes (200,
    // 130, 40, 30).
    const QRect part = area.translated(member->getBoxRect().toRect().topLeft());

    QImage full(w.size(), QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    w.render(&full);
    QImage partial(w.size(), QImage::Format_ARGB32_Premultiplied);
    partial.fill(Qt::transparent);
    // The target offset equals the area's corner, so the partial pixels land at the same
    // coordinates as in the full image.
    w.render(&partial, part.topLeft(), QRegion(part));
    const QImage expected = full.copy(part);
    QCOMPARE(partial.copy(QRect(part.topLeft(), part.size())), expected);
    // The coverage check confirms that each row's area really does, or does not, contain painting,
    // so the equality above is not between two blank images.
    bool anyPainted = false;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            anyPainted |= qAlpha(expected.pixel(x, y)) > 0;
        }
    }
    QCOMPARE(anyPainted, painted);
}

void TestWindow::repaintRequestsReachTheWindow()
{
    Window window;
    Widget& w = window.widget;
    PaintRecorder recorder;
    w.installEventFilter(&recorder);
    // Asked for before the first show: nothing is painted, and the show
    // paints the whole window.
    for (int i = 0; i < 50; ++i) {
        // These 50 rectangles are asked for while the window is still hidden.
        w.postUpdate(QRect(10 * i, 10, 30, 30));
    }
    QCoreApplication::processEvents();
    QCOMPARE(recorder.paints, 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(recorder.painted, QRegion(w.rect()));

    // Once shown, exactly the rectangles asked for, from either thread.
    recorder.painted = QRegion();
    const QRect a(100, 100, 40, 50);
    const QRect b(130, 120, 40, 40);
    const QRect c(300, 250, 20, 20);
    w.postUpdate(a);
    w.postUpdate(b);
    // The third request comes from another thread, and it must lead to a paint on the window just
    // like the two made here.
    std::unique_ptr<QThread> worker(QThread::create([&w, c] { w.postUpdate(c); }));
    worker->start();
    QVERIFY(worker->wait(10000));
    // The painted area must be exactly the union asked for, with nothing more, even though a and b
    // overlap.
    QTRY_COMPARE(recorder.painted, QRegion(a) + b + c);
    // Many at once, as a cell's move asks for.
    recorder.painted = QRegion();
    QRegion asked;
    for (int i = 0; i < 300; ++i) {
        // Rectangles can reach past the window; for i = 10 the rectangle is (370, 30, 68, 78).
        // That is why the expected area is cut to the window's rectangle.
        const QRect r((i * 37) % 700, (i * 53) % 500, 68, 78);
        asked += r;
        w.postUpdate(r);
    }
    QTRY_COMPARE(recorder.painted, asked & w.rect());
}

void TestWindow::sendRemoteRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    // Each row pairs an input with the one log line its refusal must add.
    QTest::newRow("empty text") << QString() << QString("sendRemote dataSize is zero!");
    QTest::newRow("not a window") << QString("fenrot:1")
                                  << QString("sendRemote recvWnd is not Window!");
}

void TestWindow::sendRemoteRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    Window window;
    QVERIFY(logFlushed());
    // Counting the line beforehand means an earlier run's line cannot satisfy the check.
    const int before = logText().count(line);
    // Without an X server no id names a window.
    QVERIFY(!window.widget.sendRemote(WId(12345), 2, text));
    QTRY_COMPARE(logText().count(line), before + 1);
}

void TestWindow::closeStopsEngineThenLog()
{
    // A copy of its own, so its log is the only one in its folder.
    const QString dir = TestEnv::instance().makeScratchDir("close");
    // Lines "job started" and "loop left" on standard output and "closeEvent-----" on standard
    // error mark the child's progress.
    const QString program = dir + "/windowclose";
    QVERIFY(QFile::copy(binPath("windowclose"), program));
    const QString dataRoot = dir + "/data";
    const QString markers = dir + "/markers";
    QVERIFY(QDir().mkpath(dataRoot) && QDir().mkpath(markers));

    QProcess child;
    child.setWorkingDirectory(dir);
    // The child gets the data root for its saves and a folder where its queued jobs would leave
    // marker files if they ran.
    child.start(program, {dataRoot, markers});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(child.waitForReadyRead(20000));
    // Waiting for "job started" makes sure SIGTERM arrives while the slow save is still running.
    QCOMPARE(child.readLine().trimmed(), QByteArray("job started"));
    fenrot::test::signalChild(child, SIGTERM);
    QVERIFY(child.waitForFinished(30000));
    // A normal exit with code 0 shows the signal led to an orderly close rather than a kill.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(child.readAllStandardOutput().contains("loop left"));
    QVERIFY(child.readAllStandardError().contains("closeEvent-----"));

    // The save in hand finished, and logged while the log was still open.
    QCOMPARE(readFile(dataRoot + "/config/config.json"), QByteArray("{\"saved\": \"in hand\"}"));
    const QStringList logs = QDir(dir + "/logs").entryList({"*.log"}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    const QString log = QString::fromUtf8(readFile(dir + "/logs/" + logs.first()));
    QVERIFY2(log.contains("slow save finished"), qPrintable(log));
    // The queued jobs never ran, and the log took nothing after the close.
    QCOMPARE(QDir(markers).entryList(QDir::Files), QStringList());
    QVERIFY(!log.contains("queued job ran"));
    QVERIFY(!log.contains("logged after close"));
}

FENROT_TEST_MAIN(TestWindow)
void TestWindow::inputRegionFollowsTheCells()
{
    // One region object through a run of changes: each time it must be the
    // region of the hexagons of the nodes shown as QRegion's union makes it
    // afresh from them, rectangle for rectangle (the X server is sent these).
    GridCell a(QPoint(0, 0), QPointF(300, 300));
    // Two cells, 600 pixels apart, each get seven members from rowPlace, in rows 4 and 3.
    GridCell b(QPoint(0, 0), QPointF(900, 300));
    for (int i = 1; i <= 7; ++i) {
        a.put(rowPlace(i, 4), QString("a%1").arg(i));
        b.put(rowPlace(i, 3), QString("b%1").arg(i));
    }
    // member is one of cell a's nodes and is moved, hidden and shown on its own in later steps.
    // clone stands in no tree and is counted only while extra points at it.
    XHexagon* member = a.at(rowPlace(5, 4));
    XHexagon* clone = a.loose("clone", QPointF(600, 700));
    QList<XHexagonTree*> trees{a.tree, b.tree};
    XHexagon* extra = nullptr;

    // Rebuilds the expected region from scratch: the polygon of each node not marked ShowType_GONE
    // in every listed tree, plus the extra node if set.
    const auto fresh = [&] {
        QRegion region;
        for (const XHexagonTree* tree : qAsConst(trees)) {
            QList<XHexagon*> nodes;
            tree->getAllNodes(nodes);
            for (const XHexagon* node : qAsConst(nodes)) {
                if (node->getShowType() != XHexagon::ShowType_GONE) {
                    region += QRegion(node->getPolygon().toPolygon());
                }
            }
        }
        if (extra) {
            region += QRegion(extra->getPolygon().toPolygon());
        }
        return region;
    };
    // The root is marked for paint and move before moveToPos, so that the whole cell follows its
    // root.
    const auto drag = [](GridCell& cell, QPointF by) {
        cell.root->setMarkFlag(XHexagon::MarkFlag_Paint | XHexagon::MarkFlag_Move, true);
        cell.root->moveToPos(cell.root->getHeartpos() + by, true, true);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"first", [] {}},
        {"nothing changed", [] {}},
        {"a cell dragged by whole pixels", [&] { drag(a, QPointF(6, 2)); }},
        {"dragged again", [&] { drag(a, QPointF(-13, 5)); }},
        {"dragged by parts of a pixel", [&] { drag(a, QPointF(0.4, 0.7)); }},
        {"the other cell dragged", [&] { drag(b, QPointF(5, 0)); }},
        {"both dragged", [&] { drag(a, QPointF(3, 3)), drag(b, QPointF(-2, 4)); }},
        {"onto the other cell", [&] { drag(a, b.root->getHeartpos() - a.root->getHeartpos()); }},
        {"dragged off it again", [&] { drag(a, QPointF(-400, 0)); }},
        {"a member moved alone", [&] { member->setHeartpos(QPointF(100, 600)); }},
        {"a member hidden", [&] { member->setShowType(XHexagon::ShowType_GONE); }},
        {"shown again", [&] { member->setShowType(XHexagon::ShowType_VISIBLE); }},
        {"a member far off", [&] { member->setHeartpos(QPointF(30000, 20000)); }},
        {"back among the others", [&] { member->setHeartpos(QPointF(330, 330)); }},
        {"a drag clone beside the cells", [&] { extra = clone; }},
        {"the clone moved", [&] { clone->setHeartpos(QPointF(640, 720)); }},
        {"a cell gone", [&] { trees.removeOne(b.tree), extra = nullptr; }},
        {"dragged while alone", [&] { drag(a, QPointF(7, 0)); }},
        {"the cell back", [&] { trees.append(b.tree); }},
        {"dragged with the other back", [&] { drag(a, QPointF(7, 0)); }},
        {"no cells", [&] { trees.clear(); }},
    };
    // One XInputRegion serves every step, so anything it keeps between compute calls is tested
    // against a fresh rebuild each time.
    XInputRegion region;
    for (const auto& step : steps) {
        step.second();
        const QRegion expected = fresh();
        // Every step but the last leaves at least one tree, so the expected region is empty only
        // once no trees are left.
        QVERIFY2(!expected.isEmpty() || trees.isEmpty(), step.first);
        const QRegion computed = region.compute(trees, extra);
        // Three checks of rising strictness: the same covered area, equal regions, and then the
        // same rectangles in the same order.
        QVERIFY2(computed.xored(expected).isEmpty(), step.first);
        QVERIFY2(computed == expected, step.first);
        QCOMPARE(QVector<QRect>(computed.begin(), computed.end()),
                 QVector<QRect>(expected.begin(), expected.end()));
    }
}

#include "tst_window.moc"
