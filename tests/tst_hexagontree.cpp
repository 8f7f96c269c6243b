#include "support/hexagongrid.h"
#include "support/testenv.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <random>

using namespace fenrot::test;

namespace {

// Points the data root at a fresh folder with an empty "config" in it.
QString freshDataRoot(const QString& name)
{
    const QString root = TestEnv::instance().makeScratchDir("root-" + name);
    QDir().mkpath(root + "/config");
    g_userFilePath = root;
    return root;
}

// One road of attaches, the same for any seed: lone nodes and, with
// clusters, pairs linked beforehand, each at a chosen side (0 to 6, so some
// fail) of a chosen member. With defer, the cell's layout is deferred for the
// whole road. Returns every member in walk order: its place and anchor to the
// last bit, its links, marks and show type.
QStringList attachRoad(unsigned seed, bool clusters, bool defer)
{
    std::mt19937 rng(seed);
    XHexagonTree tree(QString(), nullptr, QPointF(700.25, 400.5), 37, false);
    XHexagon* root = tree.getRootNode();
    root->setText("root");
    QList<XHexagon*> strays;
    if (defer) {
        tree.deferLayout(true);
    }
    for (int i = 0; i < 160; ++i) {
        QList<XHexagon*> members;
        tree.getAllNodes(members);
        XHexagon* dest = members.at(int(rng() % unsigned(members.size())));
        XHexagon* node =
            XHexagon::createHexagon(nullptr, nullptr, QPointF(rng() % 1000, rng() % 1000), 37);
        node->setText(QString("n%1").arg(i));
        if (clusters && i % 7 == 3) {
            XHexagon* partner = XHexagon::createHexagon(nullptr, nullptr, QPointF(), 37);
            partner->setText(QString("n%1b").arg(i));
            // Far away, so it never overlaps the cell before it joins.
            node->moveToPos(QPointF(5000 + 200 * i, 5000), false, true);
            tree.attachNode(node, partner, 1 + int(rng() % 6));
        }
        if (!tree.addNodeToNode(dest, node, int(rng() % 7))) {
            strays << node;
        }
    }
    if (defer) {
        tree.deferLayout(false);
    }
    QList<XHexagon*> members;
    tree.getAllNodes(members);
    QStringList out;
    for (const XHexagon* n : qAsConst(members)) {
        QStringList links;
        for (int side = 1; side <= 6; ++side) {
            links << (n->getBorderNode(side) ? n->getBorderNode(side)->getText() : "-");
        }
        out << QString("%1 %2 %3 %4 %5 marks %6 shown %7 [%8]")
                   .arg(n->getText())
                   .arg(n->getHeartpos().x(), 0, 'g', 17)
                   .arg(n->getHeartpos().y(), 0, 'g', 17)
                   .arg(n->getAnchorPos().x(), 0, 'g', 17)
                   .arg(n->getAnchorPos().y(), 0, 'g', 17)
                   .arg(n->getMarkFlags())
                   .arg(n->getShowType())
                   .arg(links.join(' '));
    }
    // Nodes whose attach failed alone, with whatever they were linked to.
    QSet<XHexagon*> gone;
    for (XHexagon* stray : qAsConst(strays)) {
        QList<XHexagon*> cluster;
        stray->getNodeList(cluster);
        if (!gone.contains(stray)) {
            for (XHexagon* n : qAsConst(cluster)) {
                gone.insert(n);
            }
            out << QString("stray %1 of %2").arg(stray->getText()).arg(cluster.size());
            delete stray;
        }
    }
    return out;
}

} // namespace

class TestHexagonTree : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void construction_data();
    void construction();
    void rootlessAndPlainRootedCells();

    void attachLinksEveryNeighbour_data();
    void attachLinksEveryNeighbour();
    void attachRefuses_data();
    void attachRefuses();
    void sideZeroTakesFirstFreeSide();
    void attachLinksHiddenMembers();
    void moveClusterKeepsShapeAndLinks();
    void moveClusterRefuses();
    void addNodeToNodeLaysCellOut();
    void deferredLayoutMatchesLayoutPerAttach_data();
    void deferredLayoutMatchesLayoutPerAttach();
    void membershipWhileLayoutDeferred_data();
    void membershipWhileLayoutDeferred();

    void detachRefusesNonMembers();
    void detachRoot();
    void detachWithLinkedNeighboursMovesNothing();
    void rejoin_data();
    void rejoin();
    void cutOffLeftPieceMovesOneRight();
    void rejoinUsesRepointedSlots();
    void dissolveInWalkOrderKeepsTheGrid_data();
    void dissolveInWalkOrderKeepsTheGrid();

    void findFreeBorders();
    void updateLayout();
};

void TestHexagonTree::cleanup()
{
    TestEnv::instance().applyDataRoot();
}

void TestHexagonTree::construction_data()
{
    QTest::addColumn<int>("form"); // number of constructor arguments
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("makeDir");
    QTest::addColumn<QStringList>("existing"); // a trailing "/" makes a folder
    QTest::addColumn<QString>("text");

    const QString fresh = QString::fromUtf8("新分类");
    QTest::newRow("empty name") << 7 << "" << true << QStringList{} << fresh;
    QTest::newRow("taken once") << 7 << "" << true << QStringList{fresh + "/"} << fresh + "(1)";
    QTest::newRow("taken twice") << 7 << "" << true << QStringList{fresh + "/", fresh + "(1)/"}
                                 << fresh + "(2)";
    QTest::newRow("plain file of a numbered name")
        << 7 << "" << true << QStringList{fresh + "/", fresh + "(1)"} << fresh + "(2)";
    QTest::newRow("given name") << 5 << "Photos" << true << QStringList{} << "Photos";
    QTest::newRow("given name taken")
        << 5 << "Photos" << true << QStringList{"Photos/"} << "Photos(1)";
    QTest::newRow("no folder") << 5 << "Photos" << false << QStringList{} << "";
    QTest::newRow("no folder, seven arguments") << 7 << "" << false << QStringList{} << "";
    QTest::newRow("default cell") << 3 << "" << true << QStringList{} << fresh;
    QTest::newRow("default cell is not numbered")
        << 3 << "" << true << QStringList{fresh + "/"} << fresh;
}

void TestHexagonTree::construction()
{
    QFETCH(int, form);
    QFETCH(QString, name);
    QFETCH(bool, makeDir);
    QFETCH(QStringList, existing);
    QFETCH(QString, text);

    const QString root = freshDataRoot(QTest::currentDataTag());
    const QString config = root + "/config/";
    for (const QString& entry : existing) {
        if (entry.endsWith('/')) {
            QVERIFY(QDir().mkpath(config + entry));
        } else {
            QVERIFY(writeFile(config + entry));
        }
    }
    const QStringList before = QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QPointF centre(300, 200);
    std::unique_ptr<XHexagonTree> tree;
    if (form == 3) {
        tree = std::make_unique<XHexagonTree>(name, nullptr, centre);
    } else if (form == 5) {
        tree = std::make_unique<XHexagonTree>(name, nullptr, centre, 37, makeDir);
    } else {
        tree =
            std::make_unique<XHexagonTree>(name, nullptr, centre, 37, QBrush(QColor(0, 0, 0, 50)),
                                           QPen(QColor(0, 156, 255, 125)), makeDir);
    }

    XHexagon* r = tree->getRootNode();
    QVERIFY(r);
    QVERIFY(r->isRootNode());
    QCOMPARE(r->getNodeTree(), tree.get());
    QCOMPARE(r->getHeartpos(), centre);
    QCOMPARE(r->getR(), 37.0);
    QCOMPARE(r->getText(), text);
    QCOMPARE(tree->getRootNodeName(), text);
    QVERIFY(tree->isExpand());
    QVERIFY(!tree->isLockmove());
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(tree->getTreeKey()).hasMatch());
    QVERIFY(tree->getTreeKey() != r->getNodeKey());

    const QStringList after = QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (makeDir) {
        QVERIFY(QFileInfo(config + text).isDir());
        QCOMPARE(r->getFullPath(), config + text);
        QCOMPARE(after.size(), before.size() + (before.contains(text) ? 0 : 1));
    } else {
        QCOMPARE(after, before);
    }
}

void TestHexagonTree::rootlessAndPlainRootedCells()
{
    XHexagonTree empty(nullptr, nullptr);
    QVERIFY(empty.isNull());
    QVERIFY(!empty.hasRootNode());
    QCOMPARE(empty.getRootNodeName(), QString());
    QList<XHexagon*> list{nullptr};
    empty.getAllNodes(list);
    QCOMPARE(list.size(), 1); // appends nothing, clears nothing
    QVERIFY(!empty.hasNode(nullptr));
    QCOMPARE(empty.hitNode(QPointF(0, 0)), nullptr);
    QVERIFY(!empty.checkNearReducedRoot(nullptr));
    QVERIFY(!empty.detachNode(nullptr));
    QVERIFY(!empty.findFreeBorders(nullptr, nullptr));
    empty.updateLayout(true);

    // A cell built around a plain node: no named root.
    XHexagon* plain = XHexagon::createHexagon(nullptr, nullptr, QPointF(100, 100), 37);
    plain->setText("a.txt");
    XHexagonTree tree(nullptr, plain);
    QCOMPARE(plain->getNodeTree(), &tree);
    QVERIFY(!tree.hasRootNode());
    QCOMPARE(tree.getRootNodeName(), QString());
    QVERIFY(tree.hasNode(plain));
    QVERIFY(!tree.hasNode(nullptr));
    QCOMPARE(tree.hitNode(QPointF(100, 100)), plain);

    tree.setLockmove(true);
    QVERIFY(tree.isLockmove());
}

void TestHexagonTree::attachLinksEveryNeighbour_data()
{
    QTest::addColumn<int>("side");
    for (int side = 1; side <= 6; ++side) {
        QTest::newRow(qPrintable(QString("side %1").arg(side))) << side;
    }
}

void TestHexagonTree::attachLinksEveryNeighbour()
{
    QFETCH(int, side);

    // The destination with both neighbours that flank the side, and one more
    // node standing next to the new place, reached only around a flank.
    GridCell cell;
    const QPoint newPlace = sideOffset(side);
    const int flankSides[7][2] = {{0, 0}, {2, 6}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {1, 5}};
    const QPoint flank1 = sideOffset(flankSides[side][0]);
    const QPoint flank2 = sideOffset(flankSides[side][1]);
    cell.put(flank1, "flank1");
    cell.put(flank2, "flank2");
    QPoint extraAt;
    for (int k = 1; k <= 6 && extraAt.isNull(); ++k) {
        const QPoint p = newPlace + sideOffset(k);
        if (p != QPoint(0, 0) && p != flank1 && p != flank2) {
            for (int j = 1; j <= 6; ++j) {
                if (p + sideOffset(j) == flank1) {
                    extraAt = p;
                }
            }
        }
    }
    QVERIFY(!extraAt.isNull());
    cell.put(extraAt, "extra");
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));

    XHexagon* src = cell.loose("new");
    QVERIFY(cell.tree->attachNode(cell.root, src, side));
    QVERIFY(samePlace(src->getAnchorPos(), cell.place(newPlace)));
    QCOMPARE(src->getHeartpos(), src->getAnchorPos());
    QCOMPARE(src->getNodeTree(), cell.tree);
    QCOMPARE(src->getBorderNodeCount(), 4);
    QCOMPARE(src->getBorderNode(XHexagon::oppositeSide(side)), cell.root);
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::attachRefuses_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("side");

    QTest::newRow("side 0, all six taken") << "full" << 0;
    QTest::newRow("side 7") << "lone" << 7;
    QTest::newRow("side -1") << "lone" << -1;
    QTest::newRow("side taken") << "left taken" << 1;
    QTest::newRow("a root node") << "root src" << 4;
    QTest::newRow("onto itself") << "self" << 4;
    QTest::newRow("no destination") << "null dest" << 4;
    QTest::newRow("no source") << "null src" << 4;
}

void TestHexagonTree::attachRefuses()
{
    QFETCH(QString, what);
    QFETCH(int, side);

    GridCell cell;
    if (what == "full") {
        for (int s = 1; s <= 6; ++s) {
            cell.put(sideOffset(s), QString::number(s));
        }
    } else if (what == "left taken") {
        cell.put(sideOffset(1), "left");
    }
    XHexagon* src = cell.loose("new", QPointF(900, 900));
    if (what == "root src") {
        src->setRootNode(true);
    }
    XHexagon* dest = what == "null dest" ? nullptr : cell.root;
    XHexagon* source = what == "self" ? cell.root : what == "null src" ? nullptr : src;
    const int destLinks = cell.root->getBorderNodeCount();

    QVERIFY(!cell.tree->attachNode(dest, source, side));
    QVERIFY(!cell.tree->addNodeToNode(dest, source, side));
    QCOMPARE(cell.root->getBorderNodeCount(), destLinks);
    QCOMPARE(src->getBorderNodeCount(), 0);
    QCOMPARE(src->getHeartpos(), QPointF(900, 900));
    QCOMPARE(src->getNodeTree(), nullptr);
}

void TestHexagonTree::sideZeroTakesFirstFreeSide()
{
    GridCell cell;
    cell.put(sideOffset(1), "left");
    cell.put(sideOffset(2), "upper left");
    XHexagon* src = cell.loose("new");
    QVERIFY(cell.tree->attachNode(cell.root, src, 0));
    QCOMPARE(cell.root->rightTopNode(), src);
    QVERIFY(samePlace(src->getAnchorPos(), cell.place(sideOffset(3))));
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::attachLinksHiddenMembers()
{
    // The new place (1, 0) has the root on its left and F on its right; F
    // joins the root the long way round, so only the search for members
    // standing next to the place can link it. In a collapsed cell every
    // member is hidden, and must still be found.
    GridCell cell;
    XHexagon* far = cell.put(QPoint(2, 0), "F");
    const QPoint path[] = {{2, 1}, {1, 2}, {0, 2}, {-1, 2}, {-1, 1}};
    for (const QPoint& p : path) {
        cell.put(p, "path");
    }
    QVERIFY(cell.tree->hasNode(far));
    cell.tree->reduceNode(false);
    QCOMPARE(far->getShowType(), int(XHexagon::ShowType_GONE));

    XHexagon* src = cell.loose("new");
    QVERIFY(cell.tree->attachNode(cell.root, src, 4));
    QCOMPARE(src->rightNode(), far);
    QCOMPARE(far->leftNode(), src);
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::moveClusterKeepsShapeAndLinks()
{
    GridCell cell;
    cell.put(QPoint(0, -1), "upper left");
    cell.put(QPoint(-1, -1), "beyond");
    // A rootless piece far away: A with B on its left and C lower left.
    GridCell other(QPoint(0, 0), QPointF(1500, 1500));
    XHexagon* a = other.put(QPoint(10, 0), "A");
    XHexagon* b = other.put(QPoint(9, 0), "B");
    XHexagon* c = other.put(QPoint(9, 1), "C");

    QVERIFY(cell.tree->moveClusterNextTo(cell.root, a, 1));
    QVERIFY(samePlace(a->getAnchorPos(), cell.place(QPoint(-1, 0))));
    QVERIFY(samePlace(b->getAnchorPos(), cell.place(QPoint(-2, 0))));
    QVERIFY(samePlace(c->getAnchorPos(), cell.place(QPoint(-2, 1))));
    QCOMPARE(a->rightNode(), cell.root);
    QCOMPARE(a->rightTopNode(), cell.at(QPoint(0, -1)));
    QCOMPARE(b->rightTopNode(), cell.at(QPoint(-1, -1)));
    QVERIFY(cell.tree->hasNode(c));
    // Every moved node joins the cell, also C, which gained no link of its own.
    QCOMPARE(c->getNodeTree(), cell.tree);
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::moveClusterRefuses()
{
    GridCell cell;
    XHexagon* right = cell.put(QPoint(1, 0), "right");

    // A piece whose anchor lies on a member refuses and stays.
    GridCell other(QPoint(0, 0), QPointF(1500, 1500));
    XHexagon* a = other.put(QPoint(5, 0), "A");
    XHexagon* b = other.put(QPoint(6, 0), "B");
    a->moveToPos(right->getHeartpos() + QPointF(5, 5), false, true);
    const QPointF bAt = b->getHeartpos();
    QVERIFY(!cell.tree->moveClusterNextTo(cell.root, a, 1));
    QCOMPARE(b->getHeartpos(), bAt);
    QCOMPARE(a->getBorderNodeCount(), 1);

    // A piece that holds a root refuses too.
    QVERIFY(!cell.tree->moveClusterNextTo(cell.root, other.root, 1));
    // So do a taken side and a piece whose facing side is taken.
    QVERIFY(!cell.tree->moveClusterNextTo(cell.root, b, 4));
    a->moveToPos(QPointF(3000, 3000), true, true);
    QVERIFY(!cell.tree->moveClusterNextTo(cell.root, a, 1)); // a's side 4 holds b
    QCOMPARE(cell.root->getBorderNodeCount(), 1);
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::addNodeToNodeLaysCellOut()
{
    GridCell cell;
    XHexagon* right = cell.put(QPoint(1, 0), "right");
    right->setHeartpos(QPointF(0, 0)); // off its place, anchor kept

    XHexagon* lone = cell.loose("lone");
    QVERIFY(cell.tree->addNodeToNode(right, lone, 4));
    QVERIFY(samePlace(lone->getAnchorPos(), cell.place(QPoint(2, 0))));
    // The relayout put the displaced member back.
    QVERIFY(samePlace(right->getHeartpos(), cell.place(QPoint(1, 0))));

    // A node with neighbours goes with its piece.
    GridCell other(QPoint(0, 0), QPointF(1500, 1500));
    XHexagon* a = other.put(QPoint(5, 0), "A");
    XHexagon* b = other.put(QPoint(5, -1), "B"); // upper left of A
    QVERIFY(cell.tree->addNodeToNode(cell.root, a, 2));
    QVERIFY(samePlace(a->getAnchorPos(), cell.place(QPoint(0, -1))));
    QVERIFY(samePlace(b->getAnchorPos(), cell.place(QPoint(0, -2))));
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::deferredLayoutMatchesLayoutPerAttach_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("clusters");
    for (unsigned seed : {1u, 2u, 3u}) {
        QTest::addRow("single nodes, seed %u", seed) << seed << false;
        QTest::addRow("with clusters, seed %u", seed) << seed << true;
    }
}

// Deferring the layout of a run of attaches to its end gives the cell the
// run would have had with a layout after every attach.
void TestHexagonTree::deferredLayoutMatchesLayoutPerAttach()
{
    QFETCH(unsigned, seed);
    QFETCH(bool, clusters);
    const QStringList perAttach = attachRoad(seed, clusters, false);
    QVERIFY(perAttach.size() > 100);
    QCOMPARE(attachRoad(seed, clusters, true), perAttach);
}

void TestHexagonTree::membershipWhileLayoutDeferred_data()
{
    // What happens to the third attached node once all five are in.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("member");

    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("links cut behind the cell's back") << "cut" << false;
    QTest::newRow("detached") << "detach" << false;
    QTest::newRow("links elsewhere change") << "elsewhere" << true;
}

void TestHexagonTree::membershipWhileLayoutDeferred()
{
    QFETCH(QString, change);
    QFETCH(bool, member);
    XHexagonTree tree(QString(), nullptr, QPointF(700, 400), 37, false);
    tree.deferLayout(true);
    QList<XHexagon*> nodes;
    for (int i = 0; i < 5; ++i) {
        nodes << XHexagon::createHexagon(nullptr, nullptr, QPointF(), 37);
        QVERIFY(tree.addNodeToNode(i == 0 ? tree.getRootNode() : nodes.at(i - 1), nodes.last(), 0));
        QVERIFY(tree.hasNode(nodes.last()));
    }
    std::unique_ptr<XHexagon> outsider(XHexagon::createHexagon(nullptr, nullptr, QPointF(), 37));
    std::unique_ptr<XHexagon> partner(XHexagon::createHexagon(nullptr, nullptr, QPointF(), 37));
    QVERIFY(!tree.hasNode(outsider.get()));

    XHexagon* const third = nodes.at(2);
    std::unique_ptr<XHexagon> taken;
    if (change == "cut") {
        for (int side = 1; side <= 6; ++side) {
            if (XHexagon* neighbour = third->getBorderNode(side)) {
                neighbour->setBorderNode(XHexagon::oppositeSide(side), nullptr);
                third->setBorderNode(side, nullptr);
            }
        }
        taken.reset(third);
    } else if (change == "detach") {
        QVERIFY(tree.detachNode(third));
        taken.reset(third);
    } else if (change == "elsewhere") {
        outsider->setBorderNode(1, partner.get());
        partner->setBorderNode(4, outsider.get());
    }

    QCOMPARE(tree.hasNode(third), member);
    QVERIFY(!tree.hasNode(outsider.get()));
    QVERIFY(tree.hasNode(nodes.last()) || change != "nothing");
    tree.deferLayout(false);
    QCOMPARE(tree.hasNode(third), member);
    if (change == "elsewhere") {
        outsider->setBorderNode(1, nullptr);
        partner->setBorderNode(4, nullptr);
    }
}

void TestHexagonTree::detachRefusesNonMembers()
{
    GridCell cell;
    XHexagon* member = cell.put(QPoint(1, 0), "member");
    XHexagon* stranger = cell.loose("stranger");
    QVERIFY(!cell.tree->detachNode(nullptr));
    QVERIFY(!cell.tree->detachNode(stranger));
    QCOMPARE(member->getNodeTree(), cell.tree);
    QCOMPARE(cell.root->rightNode(), member);
}

void TestHexagonTree::detachRoot()
{
    // The only node: the cell becomes rootless.
    {
        GridCell cell;
        QVERIFY(cell.tree->detachNode(cell.root));
        QVERIFY(cell.tree->isNull());
        QCOMPARE(cell.root->getNodeTree(), nullptr);
    }
    // With neighbours: the first one in side order becomes the root, and
    // without a named root no piece is joined back.
    GridCell cell;
    XHexagon* ul = cell.put(QPoint(0, -1), "upper left");
    XHexagon* r = cell.put(QPoint(1, 0), "right");
    XHexagon* ll = cell.put(QPoint(-1, 1), "lower left");
    QVERIFY(cell.tree->detachNode(cell.root));
    QCOMPARE(cell.tree->getRootNode(), ul);
    QVERIFY(!cell.tree->hasRootNode());
    QCOMPARE(cell.root->getBorderNodeCount(), 0);
    QVERIFY(samePlace(r->getAnchorPos(), cell.place(QPoint(1, 0))));
    QVERIFY(samePlace(ll->getAnchorPos(), cell.place(QPoint(-1, 1))));
    QVERIFY(!cell.tree->hasNode(r));
    QCOMPARE(r->getNodeTree(), cell.tree); // pieces keep their cell pointers
}

void TestHexagonTree::detachWithLinkedNeighboursMovesNothing()
{
    GridCell cell;
    XHexagon* x = cell.put(QPoint(1, 0), "X");
    QList<XHexagon*> around{cell.put(QPoint(1, -1), "Y"), cell.put(QPoint(2, -1), "Z"),
                            cell.put(QPoint(2, 0), "W")};
    QList<QPointF> places;
    for (XHexagon* n : qAsConst(around)) {
        places.append(n->getAnchorPos());
    }
    QVERIFY(cell.tree->detachNode(x));
    QCOMPARE(x->getBorderNodeCount(), 0);
    QCOMPARE(x->getNodeTree(), nullptr);
    for (int i = 0; i < around.size(); ++i) {
        QCOMPARE(around[i]->getAnchorPos(), places[i]);
        QVERIFY(cell.tree->hasNode(around[i]));
    }
    QVERIFY(!cell.tree->hasNode(x));
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::rejoin_data()
{
    QTest::addColumn<int>("orphan");    // the slot cut off from the root
    QTest::addColumn<int>("candidate"); // the slot holding the rooted piece

    const int candidates[7][3] = {{0, 0, 0}, {4, 3, 5}, {5, 4, 6}, {6, 1, 5},
                                  {1, 2, 6}, {2, 3, 1}, {3, 2, 4}};
    const char* names[7] = {"", "L", "UL", "UR", "R", "LR", "LL"};
    for (int slot = 1; slot <= 6; ++slot) {
        for (int rank = 0; rank < 3; ++rank) {
            const int c = candidates[slot][rank];
            QTest::newRow(qPrintable(QString("%1 by %2 (%3)")
                                         .arg(names[slot], names[c])
                                         .arg(rank == 0   ? "first"
                                              : rank == 1 ? "second"
                                                          : "third")))
                << slot << c;
        }
    }
}

void TestHexagonTree::rejoin()
{
    QFETCH(int, orphan);
    QFETCH(int, candidate);

    // The root stands beyond the candidate, so only the candidate holds the
    // detached node X to the root; the orphan's only link is X. The earlier
    // candidates are absent.
    const QPoint c = sideOffset(candidate);
    GridCell cell(c * 2);
    XHexagon* held = cell.put(c, "candidate");
    XHexagon* x = cell.put(QPoint(0, 0), "X");
    XHexagon* cut = cell.put(sideOffset(orphan), "orphan");
    QCOMPARE(cut->getBorderNodeCount(), 1);
    QCOMPARE(held->getBorderNodeCount(), 2);

    QVERIFY(cell.tree->detachNode(x));
    // The orphan goes to side `orphan` of the candidate.
    QCOMPARE(held->getBorderNode(orphan), cut);
    QVERIFY(samePlace(cut->getAnchorPos(), cell.place(c + sideOffset(orphan))));
    QVERIFY(cell.tree->hasNode(cut));
    QVERIFY(!cell.tree->hasNode(x));
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::cutOffLeftPieceMovesOneRight()
{
    // root - X - L - L2 in a row: detaching X cuts L and L2 off; the piece
    // moves one place right, L into X's old place.
    GridCell cell;
    XHexagon* x = cell.put(QPoint(-1, 0), "X");
    XHexagon* l = cell.put(QPoint(-2, 0), "L");
    XHexagon* l2 = cell.put(QPoint(-3, 0), "L2");
    QVERIFY(cell.tree->detachNode(x));
    QVERIFY(samePlace(l->getAnchorPos(), cell.place(QPoint(-1, 0))));
    QVERIFY(samePlace(l2->getAnchorPos(), cell.place(QPoint(-2, 0))));
    QCOMPARE(cell.root->leftNode(), l);
    QCOMPARE(l->leftNode(), l2);
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::rejoinUsesRepointedSlots()
{
    // Around X: L (with N below-left of it) and LR are cut off; UR holds the
    // root. L's piece goes to UR's side 1, the upper left place, which makes
    // UL name L and L name N. LR then goes below the re-pointed UL, into X's
    // old place, instead of next to UR.
    GridCell cell(QPoint(2, -2));
    XHexagon* ur = cell.put(QPoint(1, -1), "UR");
    XHexagon* x = cell.put(QPoint(0, 0), "X");
    XHexagon* l = cell.put(QPoint(-1, 0), "L");
    XHexagon* n = cell.put(QPoint(-2, 1), "N");
    XHexagon* lr = cell.put(QPoint(0, 1), "LR");
    QCOMPARE(lr->getBorderNodeCount(), 1);
    QCOMPARE(l->getBorderNodeCount(), 2);

    QVERIFY(cell.tree->detachNode(x));
    QVERIFY(samePlace(l->getAnchorPos(), cell.place(QPoint(0, -1))));
    QVERIFY(samePlace(n->getAnchorPos(), cell.place(QPoint(-1, 0))));
    QVERIFY(samePlace(lr->getAnchorPos(), cell.place(QPoint(0, 0))));
    QCOMPARE(l->rightNode(), ur);
    QCOMPARE(l->rightBottomNode(), lr);
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

void TestHexagonTree::dissolveInWalkOrderKeepsTheGrid_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("count");
    QTest::addRow("disc of 127") << 0 << 127;
    QTest::addRow("rows of 9, 90 members") << 9 << 90;
    QTest::addRow("one row of 40") << 40 << 40;
}

// A dissolve detaches the members in walk order from the root: pieces of
// every size are cut off and moved back next to the rooted part, big ones
// across most of the cell. After each detach the rest is one proper grid
// around the root.
void TestHexagonTree::dissolveInWalkOrderKeepsTheGrid()
{
    QFETCH(int, shape);
    QFETCH(int, count);
    GridCell cell;
    const std::vector<QPoint> disc = discPlaces(count + 1);
    for (int i = 1; i <= count; ++i) {
        const QPoint at = shape == 0 ? disc[size_t(i)] : rowPlace(i, shape);
        cell.put(at, QString("m%1").arg(i));
    }
    QList<XHexagon*> order;
    cell.tree->getAllNodes(order);
    QCOMPARE(order.size(), count + 1);
    int left = count;
    for (XHexagon* member : qAsConst(order)) {
        if (member == cell.root) {
            continue;
        }
        QVERIFY(cell.tree->detachNode(member));
        --left;
        QList<XHexagon*> members;
        cell.tree->getAllNodes(members);
        QCOMPARE(members.size(), left + 1);
        QVERIFY2(cell.gridProblem().isEmpty(),
                 qPrintable(member->getText() + ": " + cell.gridProblem()));
    }
}

void TestHexagonTree::findFreeBorders()
{
    GridCell cell;
    XHexagon* right = cell.put(QPoint(1, 0), "right");
    right->setBorderHighNight(0x3f);
    XHexagon* dragged = cell.loose("dragged", cell.root->getHeartpos() - QPointF(60, 0));

    QList<QPair<XHexagon*, int>> out{qMakePair(right, 9)};
    QVERIFY(cell.tree->findFreeBorders(dragged, &out));
    QCOMPARE(out, (QList<QPair<XHexagon*, int>>{qMakePair(cell.root, 1)}));
    QCOMPARE(cell.root->getBorderHighNight(), 0x1);
    QCOMPARE(right->getBorderHighNight(), 0);
    QVERIFY(cell.tree->findFreeBorders(dragged, nullptr));

    // Far away: nothing on offer, every highlight cleared.
    dragged->moveToPos(QPointF(2000, 2000), false, true);
    QVERIFY(!cell.tree->findFreeBorders(dragged, &out));
    QVERIFY(out.isEmpty());
    QCOMPARE(cell.root->getBorderHighNight(), 0);
    QVERIFY(!cell.tree->findFreeBorders(nullptr, &out));

    // A hidden member offers nothing.
    dragged->moveToPos(right->getHeartpos() + QPointF(60, 0), false, true);
    QVERIFY(cell.tree->findFreeBorders(dragged, &out));
    QCOMPARE(out, (QList<QPair<XHexagon*, int>>{qMakePair(right, 4)}));
    right->setShowType(XHexagon::ShowType_GONE);
    QVERIFY(!cell.tree->findFreeBorders(dragged, &out));
}

void TestHexagonTree::updateLayout()
{
    GridCell cell;
    XHexagon* a = cell.put(QPoint(1, 0), "A");
    XHexagon* b = cell.put(QPoint(1, 1), "B");
    const QPointF aAt = a->getHeartpos();

    cell.root->setHeartpos(cell.root->getHeartpos() + QPointF(100, 50));
    cell.tree->updateLayout(false);
    QCOMPARE(a->getHeartpos(), aAt);
    QVERIFY(a->getMarkFlags() & XHexagon::MarkFlag_Paint);

    cell.tree->updateLayout(true);
    const QPointF shift(100, 50);
    QVERIFY(samePlace(a->getHeartpos(), aAt + shift));
    QVERIFY(samePlace(b->getAnchorPos(), cell.place(QPoint(1, 1)) + shift));
    QCOMPARE(cell.root->getAnchorPos(), cell.root->getHeartpos());
    QCOMPARE(b->getMarkFlags() & XHexagon::MarkFlag_Move, 0);
    QVERIFY2(cell.gridProblem().isEmpty(), qPrintable(cell.gridProblem()));
}

FENROT_TEST_MAIN(TestHexagonTree)
#include "tst_hexagontree.moc"
