/*
 * Unit tests for the hexagonal node type XHexagon, run through Qt Test, mostly as data-driven
 * rows. The helpers build nodes of radius 37 and link them in both directions. The five-node
 * Cluster gives a small linked graph whose destructor relies on one deletion taking the whole
 * group. The tests cover grid geometry, hit testing and the attach ring, walks over linked nodes
 * (listing, marking, deletion, moving), content swapping and cloning, and node keys. They also
 * cover path bookkeeping through the key-to-path functions and the log, and the repaint rectangles
 * a node sends to its window. Several tests use TestEnv's data root and config folder and check
 * log lines with logHas.
 */
#include "support/logreader.h"
#include "support/testenv.h"

#include "cells/datarootpaths.h"
#include "cells/nodeimages.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <memory>

using namespace fenrot::test;

namespace {

// Worked value: 37 × sin 60° ≈ 32.04294, so two nodes on one row sit 64.08588 apart; the row step
// kH is 1.5 × 37.
const double kD = 37.0 * std::sin(M_PI / 3.0); // half the horizontal pitch
const double kH = 55.5;                        // row step

XHexagon* makeNode(QPointF center, Widget* owner = nullptr)
{
    // Every helper node has radius 37, matching kD and kH; the owner is left null except in the
    // repaint test, which needs a window.
    return XHexagon::createHexagon(owner, nullptr, center, 37);
}

void link(XHexagon* a, int side, XHexagon* b)
{
    // Sets the link at both ends, the second at the opposite side, so a walk starting from either
    // node crosses it.
    a->setBorderNode(side, b);
    b->setBorderNode(XHexagon::oppositeSide(side), a);
}

// A new node on the grid place at side of a, linked to it.
XHexagon* addAt(XHexagon* a, int side)
{
    // Placed by the anchor of a, which moveToPos shows can differ from a's heart position.
    XHexagon* b = makeNode(a->neighbourCenterOfAnchor(side));
    link(a, side, b);
    return b;
}

bool near(QPointF a, QPointF b)
{
    // The 1e-4 tolerance absorbs the five-decimal rounding of expected values such as 164.08588
    // and the error of sin.
    return std::abs(a.x() - b.x()) < 1e-4 && std::abs(a.y() - b.y()) < 1e-4;
}

QString describe(QPointF p)
{
    // Five decimals, like the expected values in the data rows, so a failure message shows which
    // digit is off.
    return QString("(%1, %2)").arg(p.x(), 0, 'f', 5).arg(p.y(), 0, 'f', 5);
}

// Five nodes: D - A - B - E in a row, C below between A and B.
struct Cluster
{
    XHexagon* a;
    XHexagon* b;
    XHexagon* c;
    XHexagon* d;
    XHexagon* e;

    // Links D at A's side 1, B at A's side 4, C at A's side 5 and also at B's side 6, and E at B's
    // side 4. The A–B–C triangle gives the walks a second path to C.
    Cluster()
    {
        a = makeNode(QPointF(100, 100));
        d = addAt(a, 1);
        b = addAt(a, 4);
        c = addAt(a, 5);
        link(b, 6, c);
        e = addAt(b, 4);
    }
    // Deleting A alone frees all five, because deleting a node takes its whole linked cluster, as
    // deletionTakesClusterOnce checks. Deleting the others as well would free them twice.
    ~Cluster() { delete a; }
};

} // namespace

class TestHexagon : public QObject
{
    Q_OBJECT

private slots:
    void neighbourCenters_data();
    void neighbourCenters();
    void vertexGeometry();
    void containsPoint_data();
    void containsPoint();
    void attachRing_data();
    void attachRing();
    void nearRoot();

    void nodeListIsDepthFirstBySide();
    void hitNodeSkipsGoneNodes();
    void markingStopsAtMarkedNodes();
    void deletionTakesClusterOnce_data();
    void deletionTakesClusterOnce();
    void moveToPos_data();
    void moveToPos();

    void switchContentsRefuses_data();
    void switchContentsRefuses();
    void switchContentsSwapsContentOnly();
    void cloneCopiesContent();
    void keysUniqueAndMadeByRecipe();

    void shortNameAndLastKnownPath();
    void shortNameAsFileInfo_data();
    void shortNameAsFileInfo();
    void configFullPath_data();
    void configFullPath();
    void relativePaths_data();
    void relativePaths();
    void rootDirName();
    void rootRenameBookkeeping();

    void repaintRequestCoversHoverLight();
};

void TestHexagon::neighbourCenters_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("1 left") << 1 << QPointF(100 - 2 * kD, 100);
    // For side 2: 100 − kD = 67.95706 and 100 − kH = 44.5.
    QTest::newRow("2 upper left") << 2 << QPointF(67.95706, 44.5);
    QTest::newRow("3 upper right") << 3 << QPointF(100 + kD, 100 - kH);
    QTest::newRow("4 right") << 4 << QPointF(164.08588, 100);
    QTest::newRow("5 lower right") << 5 << QPointF(100 + kD, 100 + kH);
    QTest::newRow("6 lower left") << 6 << QPointF(100 - kD, 100 + kH);
    // Sides outside 1..6 give the origin rather than a wrapped or clamped neighbour.
    QTest::newRow("0") << 0 << QPointF(0, 0);
    QTest::newRow("7") << 7 << QPointF(0, 0);
    QTest::newRow("-1") << -1 << QPointF(0, 0);
}

void TestHexagon::neighbourCenters()
{
    QFETCH(int, side);
    QFETCH(QPointF, expected);

    // Example: side 4 gives 100 + 2 × 32.04294 = 164.08588 on the same row.
    const QPointF got = XHexagon::neighbourCenter(100, 100, side);
    QVERIFY2(std::abs(got.x() - expected.x()) < 1e-4 && std::abs(got.y() - expected.y()) < 1e-4,
             qPrintable(describe(got)));
    // Grid arithmetic uses the nominal radius, whatever the node's size.
    std::unique_ptr<XHexagon> grown(XHexagon::createHexagon(nullptr, nullptr, {100, 100}, 42));
    QCOMPARE(grown->neighbourCenterOfAnchor(side), got);
}

void TestHexagon::vertexGeometry()
{
    std::unique_ptr<XHexagon> node(makeNode(QPointF(100, 100)));
    // The vertices start at the top and run clockwise: the top is at 100 − 37 = 63, and the side
    // corners are at y 81.5 and 118.5 (± 18.5) with x at 100 ± kD.
    const QPolygonF polygon = node->getPolygon();
    const QList<QPointF> expected = {{100, 63},  {100 + kD, 81.5},  {100 + kD, 118.5},
                                     {100, 137}, {100 - kD, 118.5}, {100 - kD, 81.5}};
    QCOMPARE(polygon.size(), 6); // not closed by a repeated point
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(near(polygon[i], expected[i]), qPrintable(describe(polygon[i])));
    }

    const QRectF inner = node->getInnerRect();
    // The inner rect is inset 2 from the vertical edges and from the side corners. It runs from x
    // 100 − kD + 2 and y 81.5 + 2 = 83.5, and its height is 37 − 4 = 33.
    QVERIFY(near(inner.topLeft(), QPointF(100 - kD + 2, 83.5)));
    QVERIFY(near(QPointF(inner.width(), inner.height()), QPointF(2 * kD - 4, 33)));

    // a = 32.04294 / 1.36603 ≈ 23.457. The inner square is centred with side 2a − 2, so its
    // top-left is at about (77.54, 77.54).
    const double a = kD / (std::sin(M_PI / 3.0) + 0.5);
    const QRectF square = node->getInnerSquareRect();
    QVERIFY(near(square.topLeft(), QPointF(100 - a + 1, 100 - a + 1)));
    QVERIFY(std::abs(square.width() - (2 * a - 2)) < 1e-9);
    QCOMPARE(square.width(), square.height());

    // The bounding box is the polygon's extent plus one pixel on every side: 62 to 138 vertically
    // and 100 ± (kD + 1) horizontally.
    QVERIFY(near(node->getBoxRect().topLeft(), QPointF(100 - kD - 1, 62)));
    QVERIFY(near(node->getBoxRect().bottomRight(), QPointF(100 + kD + 1, 138)));

    // A negative radius, from the setter or from the factory, is kept as its absolute value, and
    // the polygon follows at once: the top vertex moves to 100 − 40 = 60.
    node->setRadius(-40);
    QCOMPARE(node->getR(), 40.0);
    QVERIFY(near(node->getPolygon()[0], QPointF(100, 60)));
    std::unique_ptr<XHexagon> negative(XHexagon::createHexagon(nullptr, nullptr, {0, 0}, -37));
    QCOMPARE(negative->getR(), 37.0);
}

void TestHexagon::containsPoint_data()
{
    QTest::addColumn<QPointF>("offset"); // from the centre
    QTest::addColumn<bool>("inside");

    QTest::newRow("centre") << QPointF(0, 0) << true;
    QTest::newRow("just below the top vertex") << QPointF(0, -36.5) << true;
    QTest::newRow("above the top vertex") << QPointF(0, -37.1) << false;
    // The left edge counts as inside and the right edge does not. The right edge x = 132.04294 is
    // also the left edge of the node at side 4, so a point there belongs to that neighbour alone.
    QTest::newRow("on the left edge") << QPointF(-kD, 0) << true;
    QTest::newRow("on the right edge") << QPointF(kD, 0) << false;
    QTest::newRow("beyond the right edge") << QPointF(kD + 0.1, 0) << false;
    // (−30, −30) lies inside the bounding box. The upper-left slant there is at y ≈ −19.7, so the
    // point is above it and outside.
    QTest::newRow("upper left corner of the box") << QPointF(-30, -30) << false;
    QTest::newRow("inside near the lower right slant") << QPointF(20, 25) << true;
    QTest::newRow("outside the lower right slant") << QPointF(25, 30) << false;
}

void TestHexagon::containsPoint()
{
    QFETCH(QPointF, offset);
    QFETCH(bool, inside);

    std::unique_ptr<XHexagon> node(makeNode(QPointF(100, 100)));
    // Use the polygon's own edge coordinate so the boundary rows are exact.
    const double x = offset.x() == -kD  ? node->getPolygon()[5].x()
                     : offset.x() == kD ? node->getPolygon()[1].x()
                                        : 100 + offset.x();
    QCOMPARE(node->containsPoint(x, 100 + offset.y()), inside);
}

void TestHexagon::attachRing_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("towardSide"); // the direction of that side's centre
    QTest::addColumn<int>("occupied");   // mask of sides already linked
    QTest::addColumn<bool>("gone");
    QTest::addColumn<int>("expected");

    // For radius 37 the ring takes distances from 54 to 74 inclusive, measured from the centre
    // toward a free side. At radius 42 the ring moves outward: 80 is accepted and 62 refused.
    QTest::newRow("60 to the left") << 37.0 << 60.0 << 1 << 0 << false << 1;
    QTest::newRow("53.9 is inside the ring") << 37.0 << 53.9 << 1 << 0 << false << 0;
    QTest::newRow("exactly 54") << 37.0 << 54.0 << 1 << 0 << false << 1;
    QTest::newRow("exactly 74") << 37.0 << 74.0 << 4 << 0 << false << 4;
    QTest::newRow("74.1 is beyond the ring") << 37.0 << 74.1 << 4 << 0 << false << 0;
    QTest::newRow("upper left") << 37.0 << 60.0 << 2 << 0 << false << 2;
    QTest::newRow("upper right") << 37.0 << 60.0 << 3 << 0 << false << 3;
    QTest::newRow("lower right") << 37.0 << 60.0 << 5 << 0 << false << 5;
    QTest::newRow("lower left") << 37.0 << 60.0 << 6 << 0 << false << 6;
    QTest::newRow("that side taken") << 37.0 << 60.0 << 1 << 0x01 << false << 0;
    // Bit side − 1 marks a linked side. 0x3b sets sides 1, 2, 4, 5 and 6, leaving side 3 free, so
    // a point toward side 3 still gets 3.
    QTest::newRow("other sides taken") << 37.0 << 60.0 << 3 << 0x3b << false << 3;
    QTest::newRow("all sides taken") << 37.0 << 60.0 << 3 << 0x3f << false << 0;
    QTest::newRow("gone node") << 37.0 << 60.0 << 1 << 0 << true << 0;
    QTest::newRow("grown to 42, 80 away") << 42.0 << 80.0 << 1 << 0 << false << 1;
    QTest::newRow("grown to 42, 62 away") << 42.0 << 62.0 << 1 << 0 << false << 0;
}

void TestHexagon::attachRing()
{
    QFETCH(double, radius);
    QFETCH(double, distance);
    QFETCH(int, towardSide);
    QFETCH(int, occupied);
    QFETCH(bool, gone);
    QFETCH(int, expected);

    std::unique_ptr<XHexagon> node(XHexagon::createHexagon(nullptr, nullptr, {100, 100}, radius));
    // The dummy only fills sides: setBorderNode is called on node alone, so the dummy never points
    // back.
    XHexagon dummy(nullptr, nullptr, {0, 0}, 37, QBrush(), QPen());
    for (int side = 1; side <= 6; ++side) {
        if (occupied & (1 << (side - 1))) {
            node->setBorderNode(side, &dummy);
        }
    }
    if (gone) {
        node->setShowType(XHexagon::ShowType_GONE);
    }
    QPointF point;
    if (towardSide == 1 || towardSide == 4) {
        point = QPointF(towardSide == 1 ? 100 - distance : 100 + distance, 100);
    } else {
        // neighbourCenter(0, 0, side) lies 2kD away in that direction. For side 3, (32.04294,
        // −55.5) has length √4107 ≈ 64.086, so the division yields a unit vector.
        const QPointF dir = XHexagon::neighbourCenter(0, 0, towardSide) / (2 * kD);
        point = QPointF(100, 100) + dir * distance;
    }
    QCOMPARE(node->isInAttachRing(point.x(), point.y()), expected);

    std::unique_ptr<XHexagon> other(makeNode(point));
    // A node centred at the same point gets the same side from hitFreeBorder as the ring test
    // gave, and null always gives 0.
    QCOMPARE(node->hitFreeBorder(other.get()), expected);
    QCOMPARE(node->hitFreeBorder(nullptr), 0);
    // The one-way links are cleared before node is destroyed. Destruction takes linked nodes, so
    // this keeps it from reaching the stack-allocated dummy.
    for (int side = 1; side <= 6; ++side) {
        node->setBorderNode(side, nullptr);
    }
}

void TestHexagon::nearRoot()
{
    std::unique_ptr<XHexagon> root(makeNode(QPointF(100, 100)));
    std::unique_ptr<XHexagon> close(makeNode(QPointF(160, 100)));
    std::unique_ptr<XHexagon> far(makeNode(QPointF(175, 100)));
    QVERIFY(!root->isNearRoot(close.get())); // not a root yet
    root->setRootNode(true);
    // Once flagged as root, a node 60 away counts as near, one 75 away does not, and null never
    // does.
    QVERIFY(root->isNearRoot(close.get()));
    QVERIFY(!root->isNearRoot(far.get()));
    QVERIFY(!root->isNearRoot(nullptr));
}

void TestHexagon::nodeListIsDepthFirstBySide()
{
    Cluster cl;
    QList<XHexagon*> list;
    cl.a->getNodeList(list);
    // Depth first from A, trying sides 1 to 6 at each node: D (side 1), then B (side 4), then E
    // before C, because B's side 4 comes before its side 6.
    QCOMPARE(list, (QList<XHexagon*>{cl.a, cl.d, cl.b, cl.e, cl.c}));

    list.clear();
    cl.c->getNodeList(list);
    // From C the walk reaches A before B and lists B only once, though B is also C's direct
    // neighbour.
    QCOMPARE(list, (QList<XHexagon*>{cl.c, cl.a, cl.d, cl.b, cl.e}));
    for (XHexagon* node : qAsConst(list)) {
        // The Visit bit used during the walk is cleared on every listed node afterwards, so a
        // later walk starts clean.
        QCOMPARE(node->getMarkFlags() & XHexagon::MarkFlag_Visit, 0);
    }

    // The list is appended to, not replaced.
    cl.e->getNodeList(list);
    // The second walk still finds all five nodes (5 + 5 = 10), which shows no Visit state was left
    // from the first.
    QCOMPARE(list.size(), 10);
    QCOMPARE(list.at(5), cl.e);
    QCOMPARE(QSet<XHexagon*>(list.begin() + 5, list.end()).size(), 5);
}

void TestHexagon::hitNodeSkipsGoneNodes()
{
    Cluster cl;
    // hitNode searches the whole cluster: C is not linked to D, yet it is found from D at its
    // heart position.
    QCOMPARE(cl.d->hitNode(cl.c->getHeartpos()), cl.c);
    QCOMPARE(cl.d->hitNode(QPointF(500, 500)), nullptr);
    cl.c->setShowType(XHexagon::ShowType_GONE);
    // Once C is gone, its position hits nothing, while E, reached through B, is still found.
    QCOMPARE(cl.d->hitNode(cl.c->getHeartpos()), nullptr);
    QCOMPARE(cl.d->hitNode(cl.e->getHeartpos()), cl.e);

    // clusterHasRoot looks over the whole linked cluster: flagging E, three links from D, is
    // enough.
    QVERIFY(!cl.d->clusterHasRoot());
    cl.e->setRootNode(true);
    QVERIFY(cl.d->clusterHasRoot());
}

void TestHexagon::markingStopsAtMarkedNodes()
{
    Cluster cl;
    // B already carries the bit, so the walk ends there and E, reached only
    // through B, is left out; C is reached through A.
    cl.b->setMarkFlag(XHexagon::MarkFlag_Paint, false);
    // The true argument spreads the bit across links. The false used for B kept the bit on B
    // alone, since E stays clear.
    cl.a->setMarkFlag(XHexagon::MarkFlag_Paint, true);
    for (XHexagon* node : {cl.a, cl.b, cl.c, cl.d}) {
        QCOMPARE(node->getMarkFlags(), int(XHexagon::MarkFlag_Paint));
    }
    QCOMPARE(cl.e->getMarkFlags(), 0);

    // A walk for a bit B lacks goes through it.
    cl.a->setMarkFlag(XHexagon::MarkFlag_Paint | XHexagon::MarkFlag_Move, true);
    QCOMPARE(cl.e->getMarkFlags(), XHexagon::MarkFlag_Paint | XHexagon::MarkFlag_Move);
}

void TestHexagon::deletionTakesClusterOnce_data()
{
    QTest::addColumn<int>("deleted"); // index into the ring; 0 is the centre

    QTest::newRow("the centre") << 0;
    QTest::newRow("an outer node") << 3;
}

void TestHexagon::deletionTakesClusterOnce()
{
    QFETCH(int, deleted);

    // A centre with all six neighbours, each also linked to the two outer
    // nodes beside it: every link lies on a triangle.
    QList<XHexagon*> ring{makeNode(QPointF(300, 300))};
    for (int side = 1; side <= 6; ++side) {
        ring.append(addAt(ring[0], side));
    }
    // around[side − 1] is the next side clockwise, so each outer node gets linked to its clockwise
    // neighbour, making six rim links beside the six spokes.
    const int around[6] = {2, 3, 4, 5, 6, 1}; // clockwise after each side
    for (int side = 1; side <= 6; ++side) {
        const int next = around[side - 1];
        // Side of `side`'s node at which `next`'s node lies, on this grid.
        for (int s = 1; s <= 6; ++s) {
            // The side is found by geometry instead of a table: the side s whose grid place from
            // ring[side] equals ring[next]'s anchor.
            if (near(ring[side]->neighbourCenterOfAnchor(s), ring[next]->getAnchorPos())) {
                link(ring[side], s, ring[next]);
            }
        }
    }
    int links = 0;
    for (XHexagon* node : qAsConst(ring)) {
        links += node->getBorderNodeCount();
    }
    // The centre has 6 links and each outer node has 3, so there are 6 + 18 = 24 link ends, twice
    // the 12 links.
    QCOMPARE(links, 2 * 12);

    QHash<QObject*, int> destroyed;
    for (XHexagon* node : qAsConst(ring)) {
        // Counting per object shows that no node is destroyed twice while the deletion walks
        // through the triangles.
        connect(node, &QObject::destroyed, [&destroyed](QObject* o) { ++destroyed[o]; });
    }
    delete ring[deleted];
    // Deleting any one node, centre or outer, destroys all seven, each exactly once.
    QCOMPARE(destroyed.size(), 7);
    for (XHexagon* node : qAsConst(ring)) {
        QCOMPARE(destroyed.value(node), 1);
    }

    // A lone node takes only itself.
    XHexagon* lone = makeNode(QPointF(0, 0));
    int count = 0;
    connect(lone, &QObject::destroyed, [&count] { ++count; });
    delete lone;
    QCOMPARE(count, 1);
}

void TestHexagon::moveToPos_data()
{
    QTest::addColumn<QList<int>>("marked"); // indexes in the row A B C D
    QTest::addColumn<bool>("withMarked");
    QTest::addColumn<bool>("resetAnchor");
    QTest::addColumn<QList<int>>("moved");

    QTest::newRow("marked row follows")
        << QList<int>{1, 2, 3} << true << true << QList<int>{1, 2, 3};
    // Index 2 is unmarked, so the walk stops at it and index 3 stays behind although it is marked.
    QTest::newRow("unmarked node stops the walk")
        << QList<int>{1, 3} << true << true << QList<int>{1};
    // With withMarked false, only the leader moves.
    QTest::newRow("without marked") << QList<int>{1, 2, 3} << false << true << QList<int>{};
    QTest::newRow("anchors kept") << QList<int>{1, 2, 3} << true << false << QList<int>{1, 2, 3};
}

void TestHexagon::moveToPos()
{
    QFETCH(QList<int>, marked);
    QFETCH(bool, withMarked);
    QFETCH(bool, resetAnchor);
    QFETCH(QList<int>, moved);

    QList<XHexagon*> row{makeNode(QPointF(100, 100))};
    for (int i = 1; i < 4; ++i) {
        row.append(addAt(row.last(), 4));
    }
    // owner deletes row[0], which takes the three linked followers with it.
    std::unique_ptr<XHexagon> owner(row[0]);
    // Put the followers off the grid so a move is visible either way.
    for (int i = 1; i < 4; ++i) {
        // Only the heart positions move off the grid; the anchors stay at 100 + 64.08588 × i.
        row[i]->setHeartpos(QPointF(1000 + i, 1000));
    }
    for (int i : marked) {
        // The false argument sets Move on that node only, as in markingStopsAtMarkedNodes.
        row[i]->setMarkFlag(XHexagon::MarkFlag_Move, false);
    }

    const QPointF target(400, 250);
    row[0]->moveToPos(target, withMarked, resetAnchor);

    QCOMPARE(row[0]->getHeartpos(), target);
    // Without resetAnchor, the leader's anchor stays at (100, 100) although its heart moved to
    // (400, 250).
    QCOMPARE(row[0]->getAnchorPos(), resetAnchor ? target : QPointF(100, 100));
    // Followers take their grid places around the leader's anchor.
    const QPointF base = row[0]->getAnchorPos();
    for (int i = 1; i < 4; ++i) {
        const bool expectMoved = moved.contains(i);
        // Followers are placed by the leader's anchor, not its heart. With anchors kept, index 1
        // goes to (164.08588, 100), far from (400, 250).
        const QPointF place = base + QPointF(2 * kD * i, 0);
        if (expectMoved) {
            QVERIFY2(near(row[i]->getHeartpos(), place),
                     qPrintable(describe(row[i]->getHeartpos())));
            QVERIFY(
                near(row[i]->getAnchorPos(), resetAnchor ? place : QPointF(100 + 2 * kD * i, 100)));
            // A follower that moved loses its Move bit; one left behind keeps whatever bit it had.
            QCOMPARE(row[i]->getMarkFlags() & XHexagon::MarkFlag_Move, 0);
        } else {
            QCOMPARE(row[i]->getHeartpos(), QPointF(1000 + i, 1000));
            QCOMPARE(row[i]->getMarkFlags() & XHexagon::MarkFlag_Move,
                     marked.contains(i) ? int(XHexagon::MarkFlag_Move) : 0);
        }
    }
    QCOMPARE(row[0]->getMarkFlags() & XHexagon::MarkFlag_Move, 0);
}

void TestHexagon::switchContentsRefuses_data()
{
    QTest::addColumn<QString>("other");

    QTest::newRow("null") << "null";
    QTest::newRow("itself") << "self";
    QTest::newRow("this one a root") << "thisRoot";
    QTest::newRow("the other a root") << "otherRoot";
}

void TestHexagon::switchContentsRefuses()
{
    QFETCH(QString, other);

    std::unique_ptr<XHexagon> a(makeNode(QPointF(0, 0)));
    std::unique_ptr<XHexagon> b(makeNode(QPointF(100, 0)));
    a->setText("a.txt");
    b->setText("b.txt");
    XHexagon* partner = b.get();
    // The refusal cases are no partner, the node itself, and a root on either side.
    if (other == "null") {
        partner = nullptr;
    } else if (other == "self") {
        partner = a.get();
    } else if (other == "thisRoot") {
        a->setRootNode(true);
    } else {
        b->setRootNode(true);
    }
    const QString keyA = a->getNodeKey();
    const QString keyB = b->getNodeKey();
    // Each refusal returns false and leaves text and keys unchanged on both nodes.
    QVERIFY(!a->switchContents(partner));
    QCOMPARE(a->getText(), QString("a.txt"));
    QCOMPARE(b->getText(), QString("b.txt"));
    QCOMPARE(a->getNodeKey(), keyA);
    QCOMPARE(b->getNodeKey(), keyB);
}

void TestHexagon::switchContentsSwapsContentOnly()
{
    Cluster cl;
    XHexagon* a = cl.a;
    XHexagon* e = cl.e;
    a->setText("a.txt");
    a->setFullPath("/x/a.txt");
    a->setBorderHighNight(0x3);
    a->setBackgroundOpacity(0.5);
    e->setText("e.txt");
    e->setFullPath("/x/e.txt");
    e->setShowType(XHexagon::ShowType_GONE);
    const QString keyA = a->getNodeKey();
    const QString keyE = e->getNodeKey();
    const QPointF placeA = a->getHeartpos();

    QVERIFY(a->switchContents(e));
    // Text, short name, path, key, show type and border highlight all move across; E had highlight
    // 0, so A now has 0.
    QCOMPARE(a->getText(), QString("e.txt"));
    QCOMPARE(a->getShortName(), QString("e"));
    QCOMPARE(a->getFullPath(), QString("/x/e.txt"));
    QCOMPARE(a->getNodeKey(), keyE);
    QCOMPARE(a->getShowType(), int(XHexagon::ShowType_GONE));
    QCOMPARE(a->getBorderHighNight(), 0);
    QCOMPARE(e->getText(), QString("a.txt"));
    QCOMPARE(e->getNodeKey(), keyA);
    QCOMPARE(e->getBorderHighNight(), 0x3);
    // Place, links and opacity stay with the objects.
    QCOMPARE(a->getHeartpos(), placeA);
    QCOMPARE(a->leftNode(), cl.d);
    QCOMPARE(a->getBackgroundOpacity(), 0.5);
    // E's opacity was never set, so 1.0 is its default; it did not take A's 0.5.
    QCOMPARE(e->getBackgroundOpacity(), 1.0);
}

void TestHexagon::cloneCopiesContent()
{
    Cluster cl;
    XHexagon* src = cl.b;
    src->setText("b.txt");
    src->setFullPath("/x/b.txt");
    src->setIcon(QIcon(QPixmap(8, 8)));
    src->setImgRect(QRectF(0, 13, 32, 32));
    src->setBackgroundOpacity(0.7);
    src->setExpendImgPos(QPointF(1, 1));
    src->setOpacity(0.2);
    src->setBorderHighNight(0x4);
    // The hover state entered here is copied, as isHovered on the copy shows.
    src->enterHover();

    // The copy has no links, as the checks confirm, so the unique_ptr can delete it without
    // touching the Cluster's nodes.
    std::unique_ptr<XHexagon> copy(src->clone());
    QVERIFY(copy->isClone());
    QCOMPARE(copy->getCloneSrc(), src);
    QVERIFY(!src->isClone());
    QVERIFY(copy->getNodeKey() != src->getNodeKey());
    QCOMPARE(copy->getBorderNodeCount(), 0);
    QCOMPARE(copy->getText(), QString("b.txt"));
    QCOMPARE(copy->getShortName(), QString("b"));
    QCOMPARE(copy->getFullPath(), QString("/x/b.txt"));
    QVERIFY(!copy->getIcon().isNull());
    QCOMPARE(copy->getImgRect(), QRectF(0, 13, 32, 32));
    QCOMPARE(copy->getBackgroundOpacity(), 0.7);
    QCOMPARE(copy->getBorderHighNight(), 0x4);
    QVERIFY(copy->isHovered());
    QCOMPARE(copy->getBorderGradient().startColor, src->getBorderGradient().startColor);
    QCOMPARE(copy->getAnchorPos(), src->getAnchorPos());
    // Arrow positions and the fade value start fresh.
    QCOMPARE(copy->getExpendImgPos(), QPointF(23, 0));
    QCOMPARE(copy->getOpacity(), 1.0);
}

void TestHexagon::keysUniqueAndMadeByRecipe()
{
    // toTime_t gives whole seconds. The first node's key is made between the two readings, so it
    // used one of them.
    const uint before = QDateTime::currentDateTime().toTime_t();
    std::vector<std::unique_ptr<XHexagon>> nodes;
    QSet<QString> keys;
    // All 300 nodes stay alive in the vector, so no address is reused and each key is hashed from
    // different input.
    for (int i = 0; i < 300; ++i) {
        nodes.emplace_back(makeNode(QPointF(i, 0)));
        keys.insert(nodes.back()->getNodeKey());
    }
    const uint after = QDateTime::currentDateTime().toTime_t();
    QCOMPARE(keys.size(), 300);

    // 32 lowercase hex digits, the length of a hex MD5 digest.
    const QRegularExpression shape("^[0-9a-f]{32}$");
    for (const QString& key : qAsConst(keys)) {
        QVERIFY2(shape.match(key).hasMatch(), qPrintable(key));
    }
    XHexagon* node = nodes.front().get();
    // The recipe joins the seconds and the node address, both in lowercase hex, encodes them as
    // Latin-1 and then Base64, and returns the hex MD5. For example, seconds 255 and address 0x10
    // give the text "ff10".
    auto recipe = [node](uint seconds) {
        const QString text =
            QString::number(seconds, 16) + QString::number(reinterpret_cast<quintptr>(node), 16);
        return QString::fromLatin1(
            QCryptographicHash::hash(text.toLatin1().toBase64(), QCryptographicHash::Md5).toHex());
    };
    QVERIFY(node->getNodeKey() == recipe(before) || node->getNodeKey() == recipe(after));
    // makeNodeKey returns the stored key instead of hashing again, and a key set by hand replaces
    // it.
    QCOMPARE(node->makeNodeKey(), node->getNodeKey()); // made once
    node->setNodeKey("stored");
    QCOMPARE(node->makeNodeKey(), QString("stored"));
}

void TestHexagon::shortNameAndLastKnownPath()
{
    std::unique_ptr<XHexagon> node(makeNode(QPointF(0, 0)));
    node->setText("report.tar.gz");
    node->setFullPath("/x/y/report.tar.gz");
    // Only the last suffix is dropped: "report.tar.gz" gives "report.tar". setFullPath also
    // records the path under the node's key, where getNodeFullPath reads it.
    QCOMPARE(node->getShortName(), QString("report.tar"));
    QCOMPARE(getNodeFullPath(node->getNodeKey()), QString("/x/y/report.tar.gz"));

    // A name that does not match the path leaves the short name alone.
    node->setText("other");
    node->setFullPath("/x/y/z.txt");
    // The text "other" does not match z.txt, so the short name keeps its previous value.
    QCOMPARE(node->getShortName(), QString("report.tar"));

    // The last known path survives a lost map entry; a new entry wins.
    removeNodeFullPath(node->getNodeKey());
    // With the map entry removed, getFullPath falls back to the last path the node saw. A later
    // map entry is read and becomes the new fallback, as the final check shows.
    QCOMPARE(node->getFullPath(), QString("/x/y/z.txt"));
    setNodeFullPath(node->getNodeKey(), "/moved/z.txt");
    QCOMPARE(node->getFullPath(), QString("/moved/z.txt"));
    removeNodeFullPath(node->getNodeKey());
    QCOMPARE(node->getFullPath(), QString("/moved/z.txt"));
}

void TestHexagon::shortNameAsFileInfo_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no dot") << "/a/b/README";
    QTest::newRow("leading dot") << "/a/.bashrc";
    QTest::newRow("dot in the folder only") << "/a.d/b";
    QTest::newRow("trailing dot") << "/a/b.";
    QTest::newRow("backslash is a name character") << "/a/b\\c.txt";
    QTest::newRow("no folder") << "plain.txt";
    QTest::newRow("root") << "/x.y.z";
}

// The short name is the part of the file name QFileInfo calls its complete
// base name, for any spelling of the path.
void TestHexagon::shortNameAsFileInfo()
{
    QFETCH(QString, path);
    std::unique_ptr<XHexagon> node(makeNode(QPointF(0, 0)));
    const QFileInfo info(path);
    node->setText(info.fileName());
    node->setFullPath(path);
    // The row "/x.y.z", for instance, must give "x.y", and the backslash row keeps "b\c" whole,
    // because QFileInfo treats the backslash as part of the name.
    QCOMPARE(node->getShortName(), info.completeBaseName());
}

void TestHexagon::configFullPath_data()
{
    QTest::addColumn<bool>("storedExists");
    QTest::addColumn<QString>("realName");
    QTest::addColumn<QString>("cell"); // empty: the node has no cell
    QTest::addColumn<bool>("rebuiltExists");
    QTest::addColumn<QString>("expected"); // "stored" or "rebuilt"

    QTest::newRow("stored path exists") << true << "f.txt"
                                        << "cellA" << true << "stored";
    QTest::newRow("rebuilt in the cell folder") << false << "f.txt"
                                                << "cellB" << true << "rebuilt";
    QTest::newRow("rebuilt in recycleDir") << false << "g.txt"
                                           << "" << true << "rebuilt";
    QTest::newRow("neither exists") << false << "h.txt"
                                    << "cellC" << false << "stored";
    // Here the rebuilt path would be the cell folder itself, which exists after mkpath, yet the
    // stored path is returned.
    QTest::newRow("no real name: never the cell folder") << false << ""
                                                         << "cellD" << true << "stored";
}

void TestHexagon::configFullPath()
{
    QFETCH(bool, storedExists);
    QFETCH(QString, realName);
    QFETCH(QString, cell);
    QFETCH(bool, rebuiltExists);
    QFETCH(QString, expected);

    const QString config = TestEnv::instance().configDir();
    // The cell folder is config/<root text>, or config/recycleDir for a node without a tree,
    // matching getRootDirName.
    const QString folder = config + "/" + (cell.isEmpty() ? QString("recycleDir") : cell);
    QDir().mkpath(folder);
    const QString rebuilt = folder + "/" + realName;
    // With an empty name no file is written, and the folder itself stands at the rebuilt path.
    if (rebuiltExists && !realName.isEmpty()) {
        QVERIFY(writeFile(rebuilt));
    }
    const QString scratch = TestEnv::instance().makeScratchDir(QTest::currentDataTag());
    // The doubled slashes show that the returned path is collapsed, while the map keeps the raw
    // string unless a rebuild replaces it.
    const QString stored = scratch + "//moved//" + (realName.isEmpty() ? "x" : realName);
    if (storedExists) {
        QVERIFY(writeFile(stored));
    }

    XHexagon* node = makeNode(QPointF(0, 0));
    std::unique_ptr<XHexagonTree> tree;
    std::unique_ptr<XHexagon> lone;
    // A node without a cell is owned by lone. Otherwise it joins a tree whose flagged root carries
    // the cell name as its text.
    if (cell.isEmpty()) {
        lone.reset(node);
    } else {
        XHexagon* root = makeNode(QPointF(0, 0));
        root->setRootNode(true);
        root->setText(cell);
        tree = std::make_unique<XHexagonTree>(nullptr, root);
        link(root, 4, node);
        node->setNodeTree(tree.get());
    }
    node->setFullPath(stored);
    // The real name is stored by key, apart from the node's text, and is what a rebuild appends to
    // the cell folder.
    setNodeRealName(node->getNodeKey(), realName);

    const QString collapsedStored = QString(stored).replace("//", "/");
    const QString got = node->getConfigFullPath();
    if (expected == "stored") {
        QCOMPARE(got, collapsedStored);
        QCOMPARE(getNodeFullPath(node->getNodeKey()), stored);
    } else {
        QCOMPARE(got, rebuilt);
        QCOMPARE(getNodeFullPath(node->getNodeKey()), rebuilt);
        // QTRY_VERIFY keeps retrying up to its timeout, so the log line may arrive after the call
        // returns.
        QTRY_VERIFY(
            logHas("getConfigFullPath error!file is not exits, rebuild Path! newpath: " + rebuilt));
    }
    // A missing stored file is logged with its collapsed path, whichever path is returned in the
    // end.
    if (!storedExists) {
        QTRY_VERIFY(logHas("getConfigFullPath file is not exits!" + collapsedStored));
    }
}

void TestHexagon::relativePaths_data()
{
    QTest::addColumn<QString>("path"); // "<root>" stands for the data root
    QTest::addColumn<QString>("expected");

    // The root is stripped only when a slash follows it or the path ends there. The match is
    // case-sensitive, and doubled slashes are collapsed everywhere, even outside the root.
    QTest::newRow("file in a cell") << "<root>/config/cell/a.txt"
                                    << "/config/cell/a.txt";
    QTest::newRow("doubled slashes") << "<root>//config/cell//a.txt"
                                     << "/config/cell/a.txt";
    // A backslash is a character of a name, not a separator.
    QTest::newRow("backslashes") << "<root>/config/cell/a\\b\\\\c.txt"
                                 << "/config/cell/a\\b\\\\c.txt";
    QTest::newRow("the data root itself") << "<root>"
                                          << "";
    QTest::newRow("elsewhere") << "/elsewhere//b.txt"
                               << "/elsewhere/b.txt";
    QTest::newRow("shorter than the root") << "/a"
                                           << "/a";
    QTest::newRow("root differing in case") << "<ROOT>/config/cell/a.txt"
                                            << "<ROOT>/config/cell/a.txt";
    QTest::newRow("beside the root, a longer name") << "<root>2/x"
                                                    << "<root>2/x";
    QTest::newRow("beside the root, a name with a space") << "<root> old/x"
                                                          << "<root> old/x";
}

void TestHexagon::relativePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    const QString root = TestEnv::instance().dataRoot();
    auto expand = [&root](QString s) {
        // <ROOT> becomes the upper-cased root, which tests the case-sensitive match.
        return s.replace("<root>", root).replace("<ROOT>", root.toUpper());
    };
    std::unique_ptr<XHexagon> node(makeNode(QPointF(0, 0)));
    node->setFullPath(expand(path));
    QCOMPARE(node->getRelativeFullPath(), expand(expected));
}

void TestHexagon::rootDirName()
{
    XHexagon* root = makeNode(QPointF(0, 0));
    XHexagon* member = addAt(root, 4);
    XHexagonTree tree(nullptr, root);
    member->setNodeTree(&tree);
    // Without the root flag, the tree root's text is ignored and the fallback "recycleDir" is
    // returned.
    QCOMPARE(member->getRootDirName(), QString("recycleDir")); // root not flagged

    root->setRootNode(true);
    QCOMPARE(member->getRootDirName(), QString("recycleDir")); // empty name
    root->setText("Photos");
    QCOMPARE(member->getRootDirName(), QString("Photos"));
    // The root itself answers with its own text.
    QCOMPARE(root->getRootDirName(), QString("Photos"));

    member->setNodeTree(nullptr);
    // Without a tree, the member falls back to "recycleDir".
    QCOMPARE(member->getRootDirName(), QString("recycleDir"));

    // The stored path of a file node is relative to the data root and starts
    // with "/"; the configured path logs what it gives.
    const QString file = TestEnv::instance().configDir() + "/Photos/p.png";
    QVERIFY(writeFile(file));
    member->setFullPath(file);
    // configDir is dataRoot + "/config", so stripping the data root leaves "/config/Photos/p.png".
    QCOMPARE(member->getRelativeConfigFullPath(), QString("/config/Photos/p.png"));
    QTRY_VERIFY(logHas("MyLog XHexagon::getRelativeConfigFullPath---/config/Photos/p.png"));
}

void TestHexagon::rootRenameBookkeeping()
{
    const QString base = TestEnv::instance().configDir();
    std::unique_ptr<XHexagon> root(makeNode(QPointF(0, 0)));
    root->setRootNode(true);
    root->setText("Alpha");
    // A second setText on a root maps its key to configDir/Beta and logs the move from Alpha. The
    // short name keeps the first text, Alpha.
    root->setText("Beta");
    QCOMPARE(root->getText(), QString("Beta"));
    QCOMPARE(root->getShortName(), QString("Alpha"));
    QCOMPARE(getNodeFullPath(root->getNodeKey()), base + "/Beta");
    QTRY_VERIFY(logHas("rename rootNode src: " + base + "/Alpha | dest: " + base + "/Beta"));
    QVERIFY(!QDir(base + "/Beta").exists()); // the folder is the cell's business

    std::unique_ptr<XHexagon> plain(makeNode(QPointF(0, 0)));
    plain->setText("x.txt");
    plain->setFullPath("/p/x.txt");
    // For a node that is not a root, setText changes neither the mapped path nor the short name.
    plain->setText("y.txt");
    QCOMPARE(getNodeFullPath(plain->getNodeKey()), QString("/p/x.txt"));
    QCOMPARE(plain->getShortName(), QString("x"));
}

void TestHexagon::repaintRequestCoversHoverLight()
{
    Widget window(false, 0);
    QSignalSpy spy(&window, &Widget::sigUpdate);
    // The owning window receives the node's repaint requests as sigUpdate, each carrying a
    // rectangle.
    std::unique_ptr<XHexagon> node(makeNode(QPointF(100, 100), &window));

    // The global hover-light image enlarges every request to cover the light drawn around the
    // node.
    g_hoverLightImage = QImage(168, 170, QImage::Format_ARGB32_Premultiplied);
    spy.clear();
    node->update();
    QCOMPARE(spy.size(), 1);
    // Box (67, 62, 66, 76) with the 168x170 light centred on it, one more pixel around.
    QCOMPARE(spy.at(0).at(0).toRect(), QRect(15, 14, 170, 172));

    // Without the light image the request still covers the whole node.
    g_hoverLightImage = QImage();
    spy.clear();
    // Changing the icon sends one request of its own.
    node->setIcon(QIcon());
    QCOMPARE(spy.size(), 1);
    // The box spans about 66.96 to 133.04 across and 62 to 138 down; rounded outward with a pixel
    // of margin, it covers (66, 61) to (133, 138).
    QCOMPARE(spy.at(0).at(0).toRect(), QRect(66, 61, 68, 78));

    // A move asks for the old and the new place.
    spy.clear();
    node->setHeartpos(QPointF(300, 100));
    // A move sends at least two requests: the first for the old place, the last for the new one,
    // shifted 200 to the right.
    QVERIFY(spy.size() >= 2);
    QCOMPARE(spy.first().at(0).toRect(), QRect(66, 61, 68, 78));
    QCOMPARE(spy.last().at(0).toRect(), QRect(266, 61, 68, 78));

    // Requests from another thread are queued to the window.
    spy.clear();
    // The lambda captures node by reference; waiting for the thread before the checks keeps node
    // alive while it runs.
    std::unique_ptr<QThread> worker(QThread::create([&node] { node->update(); }));
    worker->start();
    QVERIFY(worker->wait(10000));
    // One update from the worker yields exactly one request, as it does from the main thread.
    QCOMPARE(spy.size(), 1);
}

FENROT_TEST_MAIN(TestHexagon)
#include "tst_hexagon.moc"
