// Pointer input on the main window, on the offscreen platform, with mouse
// events sent through the window system layer as a real pointer makes them:
// clicks, double clicks, hover, cell drags and member drags with their
// release cases.

#include "support/cellfixture.h"
#include "support/fileholder.h"
#include "support/logreader.h"
#include "support/offscreenquiet.h"
#include "support/onmodal.h"
#include "support/pointersupport.h"
#include "support/sharedrows.h"
#include "support/standinopener.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"

#include "carousel/xthirdstatuswidget.h"
#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "window/widget.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace fenrot::test;

// One window serves every case; each case builds its own cells through m_cells, and cleanup
// deletes them, so no case sees another case's cells.
class TestPointer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void clickCollapsesAndExpandsAndSaves();
    void stillDistance_data();
    void stillDistance();
    void doubleClickDoesNotCollapse();
    void dragCellByRoot_data();
    void dragCellByRoot();
    void pressBringsCellToFront();
    void pressWhileBusyStartsNothing();
    void hoverFollowsThePointer();
    void swapInOneCellMovesNoFile();
    void joinCollapsedCellHidden();
    void failedMoveKeepsNodeAsOwnCell();
    void lostReleaseShowsSourceAndDropsClone();
    void nodeGoneDuringItsDragEndsTheDrag_data();
    void nodeGoneDuringItsDragEndsTheDrag();
    void doubleClickRootShowsCarousel();
    void doubleClickLoneRootShowsNothing();
    void doubleClickStoredFileRunsOpener_data();
    void doubleClickStoredFileRunsOpener();

private:
    // Events go to the native window handle rather than to the widget, so they pass through the
    // window system layer the way a real pointer's events do.
    QWindow* window() const { return m_window->windowHandle(); }
    // The position is rounded to whole pixels, so a point such as a node's heart position can land
    // up to half a pixel away from its exact value.
    void press(QPointF pos) { QTest::mousePress(window(), Qt::LeftButton, {}, pos.toPoint()); }
    void release(QPointF pos) { QTest::mouseRelease(window(), Qt::LeftButton, {}, pos.toPoint()); }
    // Moves with the left button held from one point to another in steps.
    void drag(QPointF from, QPointF to, int steps = 10);
    // Drags a member from its place to pos and lets go there.
    void dropMember(XHexagon* member, QPointF pos);

    // Created in initTestCase and reset in cleanupTestCase, after the file manager's shared
    // instance has been released.
    std::unique_ptr<Widget> m_window;
    // Assigned in initTestCase, once the window it works on exists.
    CellFixture m_cells;
};

void TestPointer::initTestCase()
{
    fenrot::test::quietOffscreenWindowWarnings();
    m_window = std::make_unique<Widget>(false, 0);
    m_cells = CellFixture(m_window.get());
    // At the origin and 1200 by 800, the fixed points the cases use, (900, 600) and (1000, 700),
    // fall inside the window.
    m_window->setGeometry(0, 0, 1200, 800);
    m_window->show();
    // Pointer events are only sent once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestPointer::init()
{
    waitIdle();
}

void TestPointer::cleanup()
{
    // Hides the third status widget that a double click on a root may have left shown;
    // doubleClickRootShowsCarousel checks that this call hides it.
    m_window->xShowRootNode(true);
    // Whatever the test left: no button held, no click sequence running.
    if (WidgetState(*m_window).bLBPressed()) {
        release(QPointF(1, 1));
    }
    // The same pause that separates the two clicks in clickCollapsesAndExpandsAndSaves, so the
    // next case's first press is not paired with this case's last one.
    QTest::qWait(400);
    waitIdle();
    // The list holds raw pointers, so the trees are deleted here and the list is cleared to leave
    // no dangling entries.
    for (XHexagonTree* tree : qAsConst(WidgetState(*m_window).xHexagonTreeList())) {
        delete tree;
    }
    WidgetState(*m_window).xHexagonTreeList().clear();
    // The hover map's keys are nodes of the trees just deleted.
    WidgetState(*m_window).hoverNodeMap().clear();
}

void TestPointer::cleanupTestCase()
{
    // The file manager's shared instance goes before the window, in the same order TestRemove
    // uses.
    XNodeFileManager::releaseInstance();
    m_window.reset();
}

// Presses at from, then moves in steps equal parts and leaves the button held, so the caller
// decides where and how to release. From (100, 100) to (250, 180) in 10 steps, the first move
// lands at (115, 108) and the last at (250, 180).
void TestPointer::drag(QPointF from, QPointF to, int steps)
{
    press(from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window(), (from + (to - from) * i / steps).toPoint());
    }
}

// A single click on the root toggles the cell between expanded and collapsed, and each toggle
// queues exactly one save job.
void TestPointer::clickCollapsesAndExpandsAndSaves()
{
    XHexagonTree* tree = m_cells.cellWithFiles("click", kCellA, {"a.txt", "b.txt"});
    const QPointF root = tree->getRootNode()->getHeartpos();

    const QByteArray log = logDuring([&] {
        press(root);
        release(root);
        // The action comes with the click timer, not with the release.
        QVERIFY(tree->isExpand());
        // The collapse comes later, once the click timer has decided that this was not a double
        // click.
        QTRY_VERIFY_WITH_TIMEOUT(!tree->isExpand(), 5000);
        waitIdle();
    });
    QCOMPARE(countOf(log, kSaveJob), 1);
    QVERIFY(log.contains(logLine("Normal", "MyLog Widget::mouseClick()--->reduceNode:click")));

    // Keeps the second click from pairing with the first into a double click.
    QTest::qWait(400);
    const QByteArray again = logDuring([&] {
        press(root);
        release(root);
        QTRY_VERIFY_WITH_TIMEOUT(tree->isExpand(), 5000);
        waitIdle();
    });
    QCOMPARE(countOf(again, kSaveJob), 1);
    QVERIFY(again.contains(logLine("Normal", "MyLog Widget::mouseClick()--->expandNode:click")));
}

void TestPointer::stillDistance_data()
{
    // The offset between the press point and the release point. The rows fit a limit of 5 on the
    // sum of the absolute offsets: (5, 0) and (2, -3) both sum to 5 and count as clicks, while (3,
    // 3) and (0, 6) sum to 6 and do not.
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("click");
    QTest::newRow("5 across") << QPoint(5, 0) << true;
    QTest::newRow("2 + 3") << QPoint(2, -3) << true;
    QTest::newRow("3 + 3") << QPoint(3, 3) << false;
    QTest::newRow("6 down") << QPoint(0, 6) << false;
}

void TestPointer::stillDistance()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, click);
    // Pinned, so the wiggle moves nothing and only the click rule decides.
    XHexagonTree* tree = m_cells.cellWithFiles("still", kCellA, {"a.txt"});
    tree->setLockmove(true);
    const QPointF root = tree->getRootNode()->getHeartpos();

    const QByteArray log = logDuring([&] {
        press(root);
        release(root + offset);
        // Long enough for the click timer to fire, so a click has collapsed the cell before the
        // checks run.
        QTest::qWait(450);
        waitIdle();
    });
    // A click collapses the cell; a press and release too far apart leaves it expanded and saves
    // nothing.
    QCOMPARE(tree->isExpand(), !click);
    QCOMPARE(tree->getRootNode()->getHeartpos(), root);
    QCOMPARE(countOf(log, kSaveJob), click ? 1 : 0);
}

// A double click on a root with members shows the third status widget instead of toggling the
// cell, and it saves nothing.
void TestPointer::doubleClickDoesNotCollapse()
{
    XHexagonTree* tree = m_cells.cellWithFiles("double", kCellA, {"a.txt"});
    const QPointF root = tree->getRootNode()->getHeartpos();
    const QByteArray log = logDuring([&] {
        QTest::mouseDClick(window(), Qt::LeftButton, {}, root.toPoint());
        QTest::qWait(450);
        waitIdle();
    });
    QVERIFY(log.contains(logLine("Normal", "MyLog Widget::mouseDoubleClickEvent")));
    QVERIFY(WidgetState(*m_window).pThirdStatusWidget()->isVisible());
    QVERIFY(tree->isExpand());
    // Not even one of the two clicks goes through the single-click path.
    QVERIFY(!log.contains("MyLog Widget::mouseClick()"));
    QCOMPARE(countOf(log, kSaveJob), 0);
}

void TestPointer::dragCellByRoot_data()
{
    // Supplies the boolean pinned column that dragCellByRoot fetches.
    addPinnedRows();
}

void TestPointer::dragCellByRoot()
{
    QFETCH(bool, pinned);
    XHexagonTree* tree = m_cells.cellWithFiles("dragcell", kCellA, {"a.txt", "b.txt"});
    tree->setLockmove(pinned);
    XHexagon* root = tree->getRootNode();
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    QList<QPointF> before;
    for (XHexagon* node : qAsConst(nodes)) {
        before << node->getHeartpos();
    }
    const QPointF from = root->getHeartpos();
    // With the drag's 10 steps, each move adds (15, 8).
    const QPointF shift(150, 80);

    const QByteArray log = logDuring([&] {
        drag(from, from + shift);
        release(from + shift);
        QTest::qWait(450);
        waitIdle();
    });
    for (int i = 0; i < nodes.size(); ++i) {
        // Every node moves by the same shift, so the cell moves as one piece; a pinned cell stays
        // exactly where it was.
        QCOMPARE(nodes.at(i)->getHeartpos(), before.at(i) + (pinned ? QPointF() : shift));
        // After the release, each node's anchor has caught up with its heart position.
        QCOMPARE(nodes.at(i)->getAnchorPos(), nodes.at(i)->getHeartpos());
    }
    // One save at the release, none per move, and no click.
    QCOMPARE(countOf(log, kSaveJob), pinned ? 0 : 1);
    QVERIFY(!log.contains("MyLog Widget::mouseClick()"));
}

void TestPointer::pressBringsCellToFront()
{
    // a is made first and starts at the front of the list, so any change at the front comes from
    // the press on b.
    XHexagonTree* a = m_cells.cellWithFiles("front-a", kCellA, {});
    XHexagonTree* b = m_cells.cellWithFiles("front-b", kCellB, {});
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().first(), a);
    const QPointF root = b->getRootNode()->getHeartpos();
    press(root);
    // The press alone, before any release, moves b to the front without adding or dropping an
    // entry.
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().first(), b);
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().size(), 2);
    QCOMPARE(WidgetState(*m_window).pLBPressedHitNode(), b->getRootNode());
    // Released here so that cleanup finds no button held.
    release(root);
}

void TestPointer::pressWhileBusyStartsNothing()
{
    XHexagonTree* tree = m_cells.cellWithFiles("busy", kCellA, {"a.txt"});
    XHexagon* root = tree->getRootNode();
    const QPointF from = root->getHeartpos();
    // Side 1 of the root, which hoverFollowsThePointer shows is a different spot from the root
    // under the pointer.
    XHexagon* member = root->getBorderNode(1);
    QVERIFY(member);

    // What the pointer hovers when the busy press comes stays hovered.
    QTest::mouseMove(window(), from.toPoint());
    QCOMPARE(WidgetState(*m_window).hoverNodeMap().keys(), QList<XHexagon*>{root});
    // Cleared again straight after the logged steps and before any check, so a failed check below
    // cannot leave the engine flagged busy for later cases.
    g_fileEngineBusy = true;
    const QByteArray log = logDuring([&] {
        drag(from, from + QPointF(120, 0));
        release(from + QPointF(120, 0));
        // The hover stays as it was until a press while the engine is idle.
        QTest::mouseMove(window(), member->getHeartpos().toPoint());
        QTest::qWait(450);
    });
    g_fileEngineBusy = false;
    QVERIFY(log.contains(logLine("Normal", "mousePressEvent is Busy!")));
    QVERIFY(log.contains(logLine("Normal", "MyLog Widget::mouseMoveEvent is Busy!")));
    QVERIFY(log.contains(
        logLine("Normal", "MyLog Widget::mouseReleaseEvent---m_bIsBusyFileMgrMEvent")));
    QVERIFY(!log.contains("MyLog Widget::mouseClick()"));
    // The 120 pixel drag moved nothing.
    QCOMPARE(root->getHeartpos(), from);
    QVERIFY(!WidgetState(*m_window).bLBPressed());
    // The hover stayed on the root even though the pointer ended over the member.
    QCOMPARE(WidgetState(*m_window).hoverNodeMap().keys(), QList<XHexagon*>{root});
    QVERIFY(!member->isHovered());
    QVERIFY(tree->isExpand());

    // Idle again: the next press is taken.
    press(from);
    QVERIFY(WidgetState(*m_window).bLBPressed());
    release(from);
}

// The hover map holds only the node under the pointer, and only that node reports itself hovered.
void TestPointer::hoverFollowsThePointer()
{
    XHexagonTree* tree = m_cells.cellWithFiles("hover", kCellA, {"a.txt"});
    XHexagon* root = tree->getRootNode();
    XHexagon* member = root->getBorderNode(1);
    QVERIFY(member);

    QTest::mouseMove(window(), member->getHeartpos().toPoint());
    QCOMPARE(WidgetState(*m_window).hoverNodeMap().keys(), QList<XHexagon*>{member});
    QVERIFY(member->isHovered());
    QTest::mouseMove(window(), root->getHeartpos().toPoint());
    QCOMPARE(WidgetState(*m_window).hoverNodeMap().keys(), QList<XHexagon*>{root});
    QVERIFY(!member->isHovered());
    // A point away from the cell: no node is under it, so the map empties.
    QTest::mouseMove(window(), QPoint(1000, 700));
    QVERIFY(WidgetState(*m_window).hoverNodeMap().isEmpty());
    QVERIFY(!root->isHovered());

    QTest::mouseMove(window(), root->getHeartpos().toPoint());
    QCOMPARE(WidgetState(*m_window).hoverNodeMap().size(), 1);
    // Leaving the window clears the hover even while the last pointer position was over the root.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_window.get(), &leave);
    QVERIFY(WidgetState(*m_window).hoverNodeMap().isEmpty());
}

void TestPointer::dropMember(XHexagon* member, QPointF pos)
{
    // Starts at the member's heart position; the 450 ms wait and the idle wait let the release's
    // work and its saves finish before the caller checks anything.
    drag(member->getHeartpos(), pos);
    release(pos);
    QTest::qWait(450);
    waitIdle();
}

// Dropping one member onto another in the same cell swaps their contents, not their places, and
// renames no file on disk.
void TestPointer::swapInOneCellMovesNoFile()
{
    XHexagonTree* tree = m_cells.cellWithFiles("swap-one", kCellA, {"left.txt", "right.txt"});
    XHexagon* root = tree->getRootNode();
    XHexagon* left = memberNamed(tree, "left.txt");
    XHexagon* right = memberNamed(tree, "right.txt");
    QVERIFY(left && right);
    // Confirms that the fixture put left.txt on side 1, which the side-by-side check below relies
    // on.
    const int leftSide = root->getBorderNode(1) == left ? 1 : 0;
    QCOMPARE(leftSide, 1);
    QList<XHexagon*> before;
    for (int side = 1; side <= 6; ++side) {
        before << root->getBorderNode(side);
    }
    // A listing taken before the drop, compared after it to show that no file was moved or
    // renamed.
    const QStringList files = QDir(cellDir("swap-one")).entryList(QDir::Files);

    const QByteArray log = logDuring([&] { dropMember(left, right->getHeartpos()); });
    // The places keep their node objects; the objects trade their files.
    for (int side = 1; side <= 6; ++side) {
        QCOMPARE(root->getBorderNode(side), before.at(side - 1));
    }
    QCOMPARE(left->getText(), QString("right.txt"));
    QCOMPARE(right->getText(), QString("left.txt"));
    QCOMPARE(left->getShowType(), int(XHexagon::ShowType_VISIBLE));
    QCOMPARE(right->getShowType(), int(XHexagon::ShowType_VISIBLE));
    QCOMPARE(QDir(cellDir("swap-one")).entryList(QDir::Files), files);
    QVERIFY(!log.contains("MyLog Widget::xSwitchFile"));
    // The release saves once.
    QCOMPARE(releaseSaves(log), 1);
}

void TestPointer::joinCollapsedCellHidden()
{
    XHexagonTree* a = m_cells.cellWithFiles("join-from", kCellA, {"goes.txt", "keeps.txt"});
    XHexagonTree* b = m_cells.cellWithFiles("join-into", kCellB, {"there.txt"});
    // Collapses b first, so the node that joins it must end up hidden.
    b->reduceNode(false);
    XHexagon* node = a->getRootNode()->getBorderNode(1);
    QVERIFY(node);
    XHexagon* rootB = b->getRootNode();

    // Drops next to b's root, at the centre of its side-4 neighbour place.
    const QByteArray log = logDuring([&] { dropMember(node, rootB->neighbourCenterOfAnchor(4)); });
    QVERIFY(b->hasNode(node));
    // In a collapsed cell the new member is gone from view and sits on the root's position.
    QCOMPARE(node->getShowType(), int(XHexagon::ShowType_GONE));
    QCOMPARE(node->getHeartpos(), rootB->getHeartpos());
    QVERIFY(!b->isExpand());
    QCOMPARE(node->getFullPath(), cellDir("join-into") + "/goes.txt");
    // The file moved along with the node, from the source cell's folder into the target cell's
    // folder.
    QVERIFY(QFileInfo::exists(cellDir("join-into") + "/goes.txt"));
    QVERIFY(!QFileInfo::exists(cellDir("join-from") + "/goes.txt"));
    QCOMPARE(releaseSaves(log), 1);
}

void TestPointer::failedMoveKeepsNodeAsOwnCell()
{
    XHexagonTree* a = m_cells.cellWithFiles("fail-from", kCellA, {"kept.txt", "other.txt"});
    XHexagonTree* b = m_cells.cellWithFiles("fail-into", kCellB, {});
    XHexagon* node = a->getRootNode()->getBorderNode(1);
    QVERIFY(node);
    QCOMPARE(node->getText(), QString("kept.txt"));
    // The target cell's folder has become a plain file: nothing can move in.
    QVERIFY(QDir(cellDir("fail-into")).removeRecursively());
    QVERIFY(writeFile(cellDir("fail-into"), "not a folder"));
    // Removes any earlier recycleDir, so the file found there below can only come from this drop.
    QDir(cellDir("recycleDir")).removeRecursively();
    const QPointF beside = b->getRootNode()->neighbourCenterOfAnchor(4);

    const QByteArray log = logDuring([&] { dropMember(node, beside); });
    QVERIFY(log.contains(logLine("Warning", "MyLog Widget::mouseReleaseEvent attachNode "
                                            "moveToMoveAppDir Error! addNodeToNode is Not Run!")));
    // Not lost: a cell of its own at the drop point, its file with it, saved.
    QVERIFY(!a->hasNode(node));
    QVERIFY(!b->hasNode(node));
    // The node becomes a cell of its own at the front of the list.
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().first()->getRootNode(), node);
    QCOMPARE(node->getShowType(), int(XHexagon::ShowType_VISIBLE));
    // Compared with a tolerance, because the drop point was rounded to whole pixels on the way in.
    QVERIFY((node->getHeartpos() - beside).manhattanLength() < 1);
    QCOMPARE(node->getFullPath(), cellDir("recycleDir") + "/kept.txt");
    QCOMPARE(readFile(node->getFullPath()), QByteArray("kept.txt"));
    QCOMPARE(releaseSaves(log), 1);
    // Removes the plain file that stood in for the target cell's folder.
    QFile::remove(cellDir("fail-into"));
}

void TestPointer::lostReleaseShowsSourceAndDropsClone()
{
    XHexagonTree* tree = m_cells.cellWithFiles("lost", kCellA, {"lost.txt"});
    XHexagon* node = tree->getRootNode()->getBorderNode(1);
    QVERIFY(node);
    const QPointF at = node->getHeartpos();
    press(at);
    // A press on a member hands the drag a clone and hides the original.
    XHexagon* clone = WidgetState(*m_window).pLBPressedHitNode();
    QVERIFY(clone && clone->isClone());
    QCOMPARE(node->getShowType(), int(XHexagon::ShowType_GONE));

    // The toolkit never delivers that release; the next press comes.
    const QByteArray log = logDuring([&] {
        // Sent straight to the widget with no release between the two presses.
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at.toPoint());
        waitIdle();
    });
    // The second press is logged as a lost release.
    QVERIFY(log.contains(
        logLine("Critical", "MyLog Widget::mousePressEvent:  lost mouseReleaseEvent :1")));
    // The original is visible again and the press state is cleared. The clone, which carries the
    // original's name, is queued for deletion, and the original is still on side 1.
    QCOMPARE(node->getShowType(), int(XHexagon::ShowType_VISIBLE));
    QVERIFY(!WidgetState(*m_window).pLBPressedHitNode());
    QVERIFY(!WidgetState(*m_window).bLBPressed());
    QVERIFY(log.contains(logLine("Normal", "MyLog Widget::tdSafeDeleteNode() node Name:lost.txt")));
    QCOMPARE(tree->getRootNode()->getBorderNode(1), node);

    // Its own release ends nothing more.
    const QByteArray after = logDuring([&] {
        // The late release is treated as the end of a double click, so it ends nothing and saves
        // nothing.
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at.toPoint());
        QTest::qWait(450);
        waitIdle();
    });
    QVERIFY(after.contains(logLine("Normal", "MyLog Widget::mouseReleaseEvent is double click!")));
    QCOMPARE(releaseSaves(after), 0);
    QCOMPARE(node->getShowType(), int(XHexagon::ShowType_VISIBLE));
}

void TestPointer::nodeGoneDuringItsDragEndsTheDrag_data()
{
    // Where the release goes, and which node's cut file is pasted elsewhere
    // meanwhile: during the drag itself, or inside the in-use box that the
    // release shows for a file another program holds.
    QTest::addColumn<QString>("box");
    // When targetGoes is set, the swap target's file is the one pasted away; otherwise it is the
    // dragged node's file.
    QTest::addColumn<bool>("targetGoes");
    QTest::newRow("dragged node, during the drag") << "" << false;
    QTest::newRow("dragged node, in the box of a move") << "move" << false;
    QTest::newRow("dragged node, in the box of a swap") << "swap" << false;
    QTest::newRow("swap target, in the box of the swap") << "swap" << true;
}

void TestPointer::nodeGoneDuringItsDragEndsTheDrag()
{
    QFETCH(QString, box);
    QFETCH(bool, targetGoes);
    XHexagonTree* a = m_cells.cellWithFiles("gone-from", kCellA, {"dragged.txt", "stays.txt"});
    // A second cell exists only for the swap rows.
    XHexagonTree* b =
        box == "swap" ? m_cells.cellWithFiles("gone-onto", kCellB, {"target.txt"}) : nullptr;
    const QPointer<XHexagon> source = memberNamed(a, "dragged.txt");
    const QPointer<XHexagon> target = b ? memberNamed(b, "target.txt") : nullptr;
    QVERIFY(source && (!b || target));
    // goes is the node whose file leaves. stays is the other node, which is null in the rows with
    // no swap target.
    const QPointer<XHexagon> goes = targetGoes ? target : source;
    XHexagon* const stays = targetGoes ? source.data() : target.data();
    const QString stored = goes->getFullPath();
    const QString staysFile = stays ? stays->getFullPath() : QString();
    // The check below shows that this call sets the cut path to the file of goes.
    m_window->copyOrCutToClipboard(goes, false);
    QCOMPARE(WidgetState(*m_window).strCutFilePath(), stored);
    const QString away =
        TestEnv::instance().makeScratchDir(QString("pasted ") + QTest::currentDataTag()) + "/" +
        goes->getText();
    const auto pasteElsewhere = [&] {
        // Moving the file stands in for a paste elsewhere. The node is then deleted, which the
        // QPointer shows by turning null within 10 s.
        QVERIFY(QFile::rename(stored, away));
        QTRY_VERIFY_WITH_TIMEOUT(goes.isNull(), 10000);
    };
    // The release's box asks about the file of the swap's target, or of
    // the node moved.
    FileHolder holder;
    if (!box.isEmpty()) {
        // Holding the file open makes the release show the in-use box for it.
        QVERIFY(holder.start(box == "swap" ? target->getFullPath() : source->getFullPath()));
    }
    // The number of cells before the drag, which must be the same after it.
    const int cells = WidgetState(*m_window).xHexagonTreeList().size();
    // A swap drops on its target; a move drops on a free point in the window.
    const QPointF to = box == "swap" ? target->getHeartpos() : QPointF(900, 600);

    drag(source->getHeartpos(), to);
    // The drag is carried by a clone whose source is the dragged node.
    XHexagon* const clone = WidgetState(*m_window).pLBPressedHitNode();
    QVERIFY(clone && clone->getCloneSrc() == source);
    bool boxShown = false;
    const QByteArray log = logDuring([&] {
        if (box.isEmpty()) {
            pasteElsewhere();
            // The copy no longer names the deleted node.
            QVERIFY(!clone->getCloneSrc());
            // One more move while the drag's node is already gone.
            QTest::mouseMove(window(), (to + QPointF(20, 10)).toPoint());
        } else {
            onModal([&](QWidget* modal) {
                boxShown = true;
                pasteElsewhere();
                QVERIFY(holder.release());
                for (QPushButton* button : modal->findChildren<QPushButton*>()) {
                    // Presses the box's visible button with this text, once the file has been
                    // pasted away and let go, so the release carries on after the box.
                    if (button->isVisible() && button->text() == QStringLiteral("重试")) {
                        QTest::mouseClick(button, Qt::LeftButton);
                    }
                }
            });
        }
        release(to + QPointF(20, 10));
        QTest::qWait(450);
        waitIdle();
    });
    // The box appears exactly in the rows that ask for one.
    QCOMPARE(boxShown, !box.isEmpty());
    QVERIFY(goes.isNull());
    // The drag ended with its copy, which nothing was saved for; the node
    // that stays is as it was, and the file that went is where it was put.
    QVERIFY(!WidgetState(*m_window).pLBPressedHitNode());
    QVERIFY(!WidgetState(*m_window).bLBPressed());
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().size(), cells);
    QCOMPARE(releaseSaves(log), 0);
    QVERIFY(QFileInfo::exists(away));
    // In the swap rows, the node that stays keeps its file, its place and its cell.
    if (stays) {
        QCOMPARE(stays->getShowType(), int(XHexagon::ShowType_VISIBLE));
        QCOMPARE(stays->getFullPath(), staysFile);
        QVERIFY(QFileInfo::exists(staysFile));
        QVERIFY((targetGoes ? a : b)->hasNode(stays));
    }
}

// A double click on a root that has members shows the third status widget; the cell stays expanded
// and nothing is saved.
void TestPointer::doubleClickRootShowsCarousel()
{
    XHexagonTree* tree = m_cells.cellWithFiles("carousel", kCellA, {"one.txt", "two.txt"});
    XHexagon* member = memberNamed(tree, "one.txt");
    const QPointF root = tree->getRootNode()->getHeartpos();
    const QByteArray log = logDuring([&] {
        QTest::mouseDClick(window(), Qt::LeftButton, {}, root.toPoint());
        QTest::qWait(450);
        waitIdle();
    });
    QVERIFY(WidgetState(*m_window).pThirdStatusWidget()->isVisible());
    QVERIFY(tree->isExpand());
    QCOMPARE(countOf(log, kSaveJob), 0);

    // While it is shown, the cells behind it take no pointer input.
    const QByteArray behind = logDuring([&] {
        press(member->getHeartpos());
        QTest::mouseMove(window(), (member->getHeartpos() + QPointF(80, 80)).toPoint());
        release(member->getHeartpos() + QPointF(80, 80));
        QTest::qWait(450);
        waitIdle();
    });
    // While the widget is shown, a press on a cell behind it never reaches the window's press
    // handler.
    QVERIFY(!behind.contains("MyLog Widget::mousePressEvent"));
    QCOMPARE(member->getShowType(), int(XHexagon::ShowType_VISIBLE));
    QVERIFY(tree->hasNode(member));
    QVERIFY(tree->isExpand());
    // Hiding the widget again, as cleanup also does.
    m_window->xShowRootNode(true);
    QVERIFY(!WidgetState(*m_window).pThirdStatusWidget()->isVisible());
}

// A root with no members: a double click shows nothing.
void TestPointer::doubleClickLoneRootShowsNothing()
{
    XHexagonTree* tree = m_cells.cellWithFiles("lone", kCellA, {});
    QTest::mouseDClick(window(), Qt::LeftButton, {}, tree->getRootNode()->getHeartpos().toPoint());
    QTest::qWait(450);
    QVERIFY(!WidgetState(*m_window).pThirdStatusWidget()->isVisible());
    QVERIFY(tree->isExpand());
}

void TestPointer::doubleClickStoredFileRunsOpener_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("opened") << 0;
    QTest::newRow("opener fails") << 4;
}

void TestPointer::doubleClickStoredFileRunsOpener()
{
    QFETCH(int, status);
    StandInOpener opener(TestEnv::instance().makeScratchDir(QString("opener%1").arg(status)));
    opener.setExitStatus(status);
    // The opener runs on, as one does that runs the program itself, until
    // the window has handled an event that came after the double click.
    opener.hold();
    XHexagonTree* tree = m_cells.cellWithFiles("open", kCellA, {"open me.txt"});
    XHexagon* member = memberNamed(tree, "open me.txt");
    QVERIFY(member);
    const QString stored = cellDir("open") + "/open me.txt";
    const QString handled = "test: the window handled a timer while the opener ran";
    const QByteArray outcome =
        status == 0 ? logLine("Normal", "MyLog double click success:" + stored)
                    : logLine("Fatal", "MyLog double click failed:" + stored + ":lastError:4");
    const QByteArray log = logDuring([&] {
        // Queued before the double click, so it runs on a later turn of the event loop, while the
        // opener is still held.
        QTimer::singleShot(0, window(), [&] {
            writeLog(handled, LogLevel_Normal);
            opener.release();
        });
        QTest::mouseDClick(window(), Qt::LeftButton, {}, member->getHeartpos().toPoint());
        // The opener ran exactly once within 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(opener.ended(), 1, 15000);
        QVERIFY(waitForLog(QString::fromUtf8(outcome.trimmed())));
        QTest::qWait(450);
        waitIdle();
    });
    // The opener received exactly the stored file's full path.
    QCOMPARE(opener.opened(), QStringList{stored});
    QVERIFY(log.contains(logLine("Normal", "doubleClick filepath: " + stored)));
    // The outcome came from the opener's end, after the window went on.
    QVERIFY(log.indexOf(logLine("Normal", handled)) >= 0);
    // The outcome line is logged after the timer's line, so the window went on handling events
    // while the opener ran.
    QVERIFY(log.indexOf(outcome) > log.indexOf(logLine("Normal", handled)));
    // The double click moved nothing.
    QVERIFY(tree->hasNode(member));
    QCOMPARE(member->getShowType(), int(XHexagon::ShowType_VISIBLE));
    QVERIFY(QFileInfo::exists(stored));
}

FENROT_TEST_MAIN(TestPointer)
#include "tst_pointer.moc"
