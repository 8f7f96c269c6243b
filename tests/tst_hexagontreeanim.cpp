/*
 * Tests the hexagon tree's drawing, collapsing, expanding, show/leave and node-show animations,
 * plus renaming of its root node. A shared animation clock lets each test step time forward by a
 * set amount or finish every running animation, so mid-animation states can be checked. Most tests
 * build a cell with a named root and three members, call the tree's methods, then check each
 * member's show type, opacity, heart and anchor positions, and image and text rectangles. init
 * clears the global node images before every test, so only images a test sets itself get drawn.
 */
#include "support/animationclock.h"
#include "support/hexagongrid.h"
#include "support/logreader.h"
#include "support/solidimage.h"
#include "support/testenv.h"

#include "cells/datarootpaths.h"
#include "cells/nodeimages.h"
#include "window/widget.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <memory>

using namespace fenrot::test;

namespace {

// Paints the whole tree onto a transparent 900x900 image, so a pixel with zero alpha was not
// painted by anything; the painter is ended before the image is returned.
QImage renderCell(XHexagonTree* tree)
{
    QImage image(900, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    tree->draw(&painter);
    painter.end();
    return image;
}

// Uses Euclidean distance with a strict bound: (0,0) and (0.3,0.4) are exactly 0.5 apart, so with
// the default tolerance they are not near.
bool near(QPointF a, QPointF b, double tolerance = 0.5)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < tolerance;
}

// A named cell: root at (0, 0) of the grid with three members.
struct ThreeMembers
{
    GridCell cell;
    QList<XHexagon*> members;

    // Members go in at grid offsets (1,0), (0,1) and (-1,0) in that order; the tests rely on that
    // order, for example members[0] being the right-hand one.
    ThreeMembers()
    {
        members = {cell.put(QPoint(1, 0), "a.txt"), cell.put(QPoint(0, 1), "b.txt"),
                   cell.put(QPoint(-1, 0), "c.txt")};
    }
};

} // namespace

class TestHexagonTreeAnim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void drawPaintsRootLast();
    void collapseAnimated();
    void collapseAtOnceThenExpand();
    void expandDuringCollapse();
    void cellWithoutNamedRoot();
    void collapsedRootShowsExpandArrows();
    void showAndLeave();
    void nodeShowAnimationOnlyWhileHovered();
    void releaseAnimationsStopsThem();
    void deletingCellMidAnimation();
    void renameRootNode_data();
    void renameRootNode();

private:
    // Made once in initTestCase and shared by every test, so a test that leaves animations running
    // hands them on to the next step or finish call.
    std::unique_ptr<AnimationClock> m_clock;
};

void TestHexagonTreeAnim::initTestCase()
{
    m_clock = std::make_unique<AnimationClock>();
}

// Without this reset, one test's solid images would still be drawn in the next test and spoil its
// pixel checks.
void TestHexagonTreeAnim::init()
{
    g_rootNodeImage = QImage();
    g_hoverLightImage = QImage();
    g_upPointImage = QImage();
    g_downPointImage = QImage();
}

// The root image is 66x76 in purple, and the right member is grown until it overlaps that image. A
// purple pixel in the overlap proves the root is painted after, and so over, its members. After an
// instant collapse, every member's centre is left transparent while the root's stays purple.
void TestHexagonTreeAnim::drawPaintsRootLast()
{
    const QColor purple(200, 0, 200);
    g_rootNodeImage = solidImage(66, 76, purple);
    ThreeMembers f;
    XHexagon* right = f.members[0];
    const QPointF centre = f.cell.root->getHeartpos();
    // Grown, the right member reaches into the root's image.
    right->setRadius(42);
    // 31 to the right of the root's centre lies inside the root's 66-wide image, which reaches 33
    // either side, and also inside the member grown to radius 42.
    const QPoint overlap = (centre + QPointF(31, 0)).toPoint();
    QVERIFY(right->containsPoint(overlap.x(), overlap.y()));

    QImage image = renderCell(f.cell.tree);
    QCOMPARE(QColor(image.pixel(overlap)), purple);
    // Members are painted too.
    QVERIFY(qAlpha(image.pixel(right->getHeartpos().toPoint())) > 0);

    // Collapsed, only the root is painted.
    f.cell.tree->reduceNode(false);
    image = renderCell(f.cell.tree);
    for (XHexagon* m : qAsConst(f.members)) {
        QCOMPARE(qAlpha(image.pixel(m->getHeartpos().toPoint())), 0);
    }
    QCOMPARE(QColor(image.pixel(centre.toPoint())), purple);
}

// reduceNode(true) clears the expand flag at once, while the members fade and move over time.
// After 150, each member is still visible, partly faded and away from the root's centre. After
// finishing, each is gone, at opacity 0 and at the centre, but keeps its anchor.
void TestHexagonTreeAnim::collapseAnimated()
{
    ThreeMembers f;
    const QPointF centre = f.cell.root->getHeartpos();
    f.cell.tree->reduceNode(true);
    QVERIFY(!f.cell.tree->isExpand()); // at once, before the animation runs

    m_clock->step(150);
    for (XHexagon* m : qAsConst(f.members)) {
        QCOMPARE(m->getShowType(), int(XHexagon::ShowType_VISIBLE));
        QVERIFY(m->getOpacity() > 0 && m->getOpacity() < 1);
        QVERIFY(!near(m->getHeartpos(), centre, 5));
    }
    m_clock->finish();
    for (XHexagon* m : qAsConst(f.members)) {
        QCOMPARE(m->getShowType(), int(XHexagon::ShowType_GONE));
        QCOMPARE(m->getOpacity(), 0.0);
        QCOMPARE(m->getHeartpos(), centre);
        QVERIFY(!near(m->getAnchorPos(), centre)); // the grid place is kept
    }
    QCOMPARE(f.cell.root->getShowType(), int(XHexagon::ShowType_VISIBLE));
    // After a collapse, the root's two arrow images take these offsets, which are the reverse of
    // the ones checked after an expand below.
    QCOMPARE(f.cell.root->getExpendImgPos(), QPointF(7, 1));
    QCOMPARE(f.cell.root->getReduceImgPos(), QPointF(-7, 0));
}

// reduceNode(false) hides the members without moving or fading them and logs one line per member.
// expandNode then shows them at once and flies them from the root's centre back to where they
// were, at full opacity.
void TestHexagonTreeAnim::collapseAtOnceThenExpand()
{
    ThreeMembers f;
    const QPointF centre = f.cell.root->getHeartpos();
    QList<QPointF> places;
    for (XHexagon* m : qAsConst(f.members)) {
        places.append(m->getHeartpos());
    }
    f.cell.tree->reduceNode(false);
    QVERIFY(!f.cell.tree->isExpand());
    for (int i = 0; i < f.members.size(); ++i) {
        XHexagon* m = f.members[i];
        QCOMPARE(m->getShowType(), int(XHexagon::ShowType_GONE));
        QCOMPARE(m->getHeartpos(), places[i]);
        QCOMPARE(m->getOpacity(), 1.0);
        // QTRY_VERIFY keeps retrying, because the log line may only reach the log after reduceNode
        // has returned.
        QTRY_VERIFY(
            logHas("MyLog XHexagonTree::reduceNode()---XHexagon::ShowType_GONE" + m->getText()));
    }

    // Expanding flies them out from the root's centre.
    f.cell.tree->expandNode();
    QVERIFY(f.cell.tree->isExpand());
    for (XHexagon* m : qAsConst(f.members)) {
        QCOMPARE(m->getShowType(), int(XHexagon::ShowType_VISIBLE));
    }
    m_clock->step(1);
    for (XHexagon* m : qAsConst(f.members)) {
        QVERIFY(near(m->getHeartpos(), centre, 1.5));
    }
    m_clock->finish();
    for (int i = 0; i < f.members.size(); ++i) {
        QVERIFY(near(f.members[i]->getHeartpos(), places[i]));
        QCOMPARE(f.members[i]->getOpacity(), 1.0);
    }
    QCOMPARE(f.cell.root->getExpendImgPos(), QPointF(-7, 0));
    QCOMPARE(f.cell.root->getReduceImgPos(), QPointF(10, 1));
}

// Expanding halfway through a collapse stops the collapse. The members restart from the root's
// centre, but keep the opacity they had reached rather than jumping back to 0 or 1.
void TestHexagonTreeAnim::expandDuringCollapse()
{
    ThreeMembers f;
    const QPointF centre = f.cell.root->getHeartpos();
    f.cell.tree->reduceNode(true);
    m_clock->step(150);
    const double halfway = f.members[0]->getOpacity();
    // At 150 the fade must be clearly under way, so that the opacity check after expanding tells a
    // continued fade apart from a reset.
    QVERIFY(halfway > 0.2 && halfway < 0.8);

    f.cell.tree->expandNode();
    m_clock->step(1);
    // From the root's centre, but from the opacity reached so far.
    QVERIFY(near(f.members[0]->getHeartpos(), centre, 1.5));
    QVERIFY(std::abs(f.members[0]->getOpacity() - halfway) < 0.05);
    m_clock->finish();
    for (XHexagon* m : qAsConst(f.members)) {
        QCOMPARE(m->getShowType(), int(XHexagon::ShowType_VISIBLE)); // collapse stopped
        QCOMPARE(m->getOpacity(), 1.0);
        QVERIFY(near(m->getHeartpos(), m->getAnchorPos()));
    }
}

// With the root flag cleared, reduceNode does nothing in either mode, and expandNode leaves a
// collapsed tree collapsed. A tree built without a root still flips its expand flag, and all its
// animation and draw calls, even with a null painter, must return without effect.
void TestHexagonTreeAnim::cellWithoutNamedRoot()
{
    // Re-rooted on a plain node: neither collapsed nor expanded.
    ThreeMembers f;
    f.cell.root->setRootNode(false);
    f.cell.tree->reduceNode(false);
    QVERIFY(f.cell.tree->isExpand());
    QCOMPARE(f.members[0]->getShowType(), int(XHexagon::ShowType_VISIBLE));
    f.cell.tree->reduceNode(true);
    QVERIFY(f.cell.tree->isExpand());
    f.cell.root->setRootNode(true);
    f.cell.tree->reduceNode(false);
    f.cell.root->setRootNode(false);
    f.cell.tree->expandNode();
    QVERIFY(!f.cell.tree->isExpand());

    // A rootless cell still takes the flag, and animates nothing.
    XHexagonTree empty(nullptr, nullptr);
    empty.reduceNode(true);
    QVERIFY(!empty.isExpand());
    empty.expandNode();
    QVERIFY(empty.isExpand());
    empty.startShowAnimation();
    empty.startLeaveAnimation();
    empty.draw(nullptr);
    m_clock->finish();
}

// The cell's root is centred at (100,100). Once the cell is collapsed, setting a member's opacity
// to 0 turns it gone; in an expanded cell the same call leaves it visible. Hovering the collapsed
// root places a 16x7 up arrow and down arrow, which are checked by pixel colour.
void TestHexagonTreeAnim::collapsedRootShowsExpandArrows()
{
    const QColor yellow(255, 255, 0);
    const QColor blue(0, 0, 255);
    g_upPointImage = solidImage(16, 7, yellow);
    g_downPointImage = solidImage(16, 7, blue);
    GridCell cell(QPoint(0, 0), QPointF(100, 100));
    XHexagon* member = cell.put(QPoint(1, 0), "a.txt");
    cell.tree->reduceNode(false);

    // Fading to 0 hides a member of a collapsed cell; of an expanded one not.
    member->setOpacity(0);
    QCOMPARE(member->getShowType(), int(XHexagon::ShowType_GONE));

    // Hovering a collapsed cell's root slides the expand arrows 7 inside the
    // tips: an up arrow under the top vertex, a down arrow over the bottom.
    cell.root->enterHover();
    cell.root->startHoverInAnimation();
    m_clock->finish();
    QCOMPARE(cell.root->getExpendImgPos(), QPointF(7, 1));
    QCOMPARE(cell.root->getReduceImgPos().y(), 0.0);
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.root->setMarkFlag(XHexagon::MarkFlag_Paint, false);
    cell.root->draw(&painter);
    painter.end();
    // The up arrow's rectangle starts at (92,70) and covers x 92..107 and y 70..76, so (99,73)
    // lies inside it and (99,68) lies two rows above it.
    QCOMPARE(QColor(image.pixel(99, 73)), yellow); // (92, 70) 16x7
    // The down arrow starting at (92,124) covers y 124..130, so (99,127) lies inside it.
    QCOMPARE(QColor(image.pixel(99, 127)), blue);  // (92, 124) 16x7
    QCOMPARE(qAlpha(image.pixel(99, 68)), 0);

    cell.tree->expandNode();
    m_clock->finish();
    member->setOpacity(0);
    QCOMPARE(member->getShowType(), int(XHexagon::ShowType_VISIBLE));
}

// The show animation shrinks each member's image from 44x44 at y 16 to 32x32 at y 13, and lifts
// its text from y 50 to y 30; the root is not changed. Leave undoes this. A leave started mid-show
// begins from the fully shown size, and a show started mid-leave still ends fully shown.
void TestHexagonTreeAnim::showAndLeave()
{
    const QRectF imgNormal(0, 16, 44, 44);
    const QRectF imgShown(0, 13, 32, 32);
    const QRectF txtNormal(37, 50, 47.1, 32);
    const QRectF txtShown(37, 30, 47.1, 32);
    ThreeMembers f;

    f.cell.tree->startShowAnimation();
    m_clock->finish();
    for (XHexagon* m : qAsConst(f.members)) {
        QCOMPARE(m->getImgRect(), imgShown);
        QCOMPARE(m->getTxtRect(), txtShown);
    }
    QCOMPARE(f.cell.root->getImgRect(), imgNormal); // the root is left alone

    f.cell.tree->startLeaveAnimation();
    m_clock->finish();
    QCOMPARE(f.members[1]->getImgRect(), imgNormal);
    QCOMPARE(f.members[1]->getTxtRect(), txtNormal);

    // Leaving in the middle of showing starts from the fully shown size.
    f.cell.tree->startShowAnimation();
    m_clock->step(150);
    const double midWidth = f.members[0]->getImgRect().width();
    // 150 into the show, the width is strictly between the normal 44 and the shown 32, so the jump
    // checked next is visible.
    QVERIFY(midWidth > 32 && midWidth < 44);
    f.cell.tree->startLeaveAnimation();
    m_clock->step(1);
    // After one more step, the width is already near 32. This shows the leave restarted from the
    // shown size and not from the width it had reached midway.
    QVERIFY(f.members[0]->getImgRect().width() < 32.5);
    m_clock->finish();
    QCOMPARE(f.members[0]->getImgRect(), imgNormal);

    // And the other way round.
    f.cell.tree->startLeaveAnimation();
    m_clock->step(100);
    f.cell.tree->startShowAnimation();
    m_clock->finish();
    QCOMPARE(f.members[2]->getImgRect(), imgShown);
}

// startNodeShowAnimation changes a node only while the tree is hovered, and hovering any member
// counts. It acts on the node it is given only; a null node changes nothing, and the other members
// keep their normal sizes.
void TestHexagonTreeAnim::nodeShowAnimationOnlyWhileHovered()
{
    ThreeMembers f;
    XHexagon* added = f.members[2];
    f.cell.tree->startNodeShowAnimation(added);
    m_clock->finish();
    QCOMPARE(added->getImgRect(), QRectF(0, 16, 44, 44));

    f.members[0]->enterHover(); // the cell is hovered through its member
    QVERIFY(f.cell.tree->isHovered());
    f.cell.tree->startNodeShowAnimation(added);
    f.cell.tree->startNodeShowAnimation(nullptr);
    m_clock->finish();
    QCOMPARE(added->getImgRect(), QRectF(0, 13, 32, 32));
    QCOMPARE(added->getTxtRect(), QRectF(37, 30, 47.1, 32));
    QCOMPARE(f.members[1]->getImgRect(), QRectF(0, 16, 44, 44));
    f.members[0]->leaveHover();
    QVERIFY(!f.cell.tree->isHovered());
}

// With a show and a collapse both running, releaseAnimations freezes the members where they stand,
// so finishing the clock afterwards moves nothing. A second call, with nothing left to release,
// must also return quietly.
void TestHexagonTreeAnim::releaseAnimationsStopsThem()
{
    ThreeMembers f;
    f.cell.tree->startShowAnimation();
    f.cell.tree->reduceNode(true);
    m_clock->step(100);
    const QRectF imgAt = f.members[0]->getImgRect();
    const QPointF posAt = f.members[0]->getHeartpos();
    f.cell.tree->releaseAnimations();
    m_clock->finish();
    QCOMPARE(f.members[0]->getImgRect(), imgAt);
    QCOMPARE(f.members[0]->getHeartpos(), posAt);
    f.cell.tree->releaseAnimations(); // nothing left to release
}

// Destroys the cell while show, expand and node-show animations are all running. Finishing the
// clock afterwards must not reach the deleted nodes; the test passes if nothing crashes.
void TestHexagonTreeAnim::deletingCellMidAnimation()
{
    auto f = std::make_unique<ThreeMembers>();
    f->cell.tree->startShowAnimation();
    f->cell.tree->expandNode();
    f->members[0]->enterHover();
    f->cell.tree->startNodeShowAnimation(f->members[1]);
    m_clock->step(100);
    f.reset();
    m_clock->finish();
}

void TestHexagonTreeAnim::renameRootNode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("checkDir");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("slash and colon removed") << "a/b:c" << true << true << "abc"
                                             << "";
    QTest::newRow("every forbidden character") << "x\\/:*?\"<>|y" << true << true << "xy"
                                               << "";
    QTest::newRow("only forbidden characters") << "\\/:*?\"<>|" << true << false << ""
                                               << "renameRootName: node name cann't be empty!";
    QTest::newRow("existing folder, checked") << "Docs" << true << false << ""
                                              << "renameRootNode: rename nodeName idr is exists!";
    QTest::newRow("existing folder, not checked") << "Docs" << false << true << "Docs"
                                                  << "";
    QTest::newRow("cleaned name of an existing folder")
        << "Do/cs" << true << false << ""
        << "renameRootNode: rename nodeName idr is exists!";
}

// The "Docs" folder is created under the config folder beforehand. On success, only the display
// text changes: the short name stays "Old", and the full path points at the config folder plus the
// new text. On failure, the text stays "Old" and the expected line is written to the log.
void TestHexagonTreeAnim::renameRootNode()
{
    QFETCH(QString, name);
    QFETCH(bool, checkDir);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, logLine);

    const QString config = TestEnv::instance().configDir();
    QVERIFY(QDir().mkpath(config + "/Docs"));
    XHexagonTree tree(QString(), nullptr, QPointF(100, 100), 37, false);
    XHexagon* root = tree.getRootNode();
    root->setText("Old");

    QCOMPARE(tree.renameRootNode(name, checkDir), ok);
    QCOMPARE(root->getText(), ok ? text : QString("Old"));
    if (ok) {
        QCOMPARE(root->getShortName(), QString("Old"));
        QCOMPARE(root->getFullPath(), config + "/" + text);
        // Renaming creates no folder. "Docs" is the exception only because the test made it at the
        // start.
        QVERIFY(!QDir(config + "/" + text).exists() || text == "Docs"); // disk untouched
    } else {
        QTRY_VERIFY(logHas(logLine));
    }

    // A root without the root flag is never renamed.
    root->setRootNode(false);
    QVERIFY(!tree.renameRootNode("Fresh", false));
}

FENROT_TEST_MAIN(TestHexagonTreeAnim)
#include "tst_hexagontreeanim.moc"
