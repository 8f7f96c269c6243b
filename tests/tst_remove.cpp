/*
 * Calls Widget::detachNode and Widget::tdSafeDeleteNode directly on a window that is never shown,
 * with cells built by CellFixture. detachNode takes the addresses of a cell pointer and a node
 * pointer, and sets the cell pointer to null when the cell goes away with its last node. Nodes
 * left without a cell go into m_loose, which cleanup deletes, along with the cells, only after the
 * file manager has no job left.
 */
#include "support/cellfixture.h"
#include "support/logreader.h"
#include "support/offscreenquiet.h"
#include "support/testenv.h"
#include "support/widgetstate.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QReadLocker>

#include <atomic>
#include <memory>
#include <thread>

using namespace fenrot::test;

class TestRemove : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void detachRefusesMissingArguments();
    void detachMemberKeepsTheCell();
    void detachLoneRootDropsTheCell();
    void detachNotHeldNodeStillCounts();
    void cutOffPiecesBecomeFrontCells();
    void detachWaitsForReaders();
    void tdSafeDeleteNodeQueuesOneJob();

private:
    std::unique_ptr<Widget> m_window;
    CellFixture m_cells;
    // Nodes taken out of their cells belong to no tree, so the test deletes them itself.
    QList<XHexagon*> m_loose;
};

void TestRemove::initTestCase()
{
    fenrot::test::quietOffscreenWindowWarnings();
    m_window = std::make_unique<Widget>(false, 0);
    m_cells = CellFixture(m_window.get());
}

void TestRemove::cleanup()
{
    // The case's save requests queue their jobs here; the cells go only once
    // no job is left to read them.
    QCoreApplication::processEvents();
    QTRY_VERIFY(!XNodeFileManager::isBusy());
    qDeleteAll(WidgetState(*m_window).xHexagonTreeList());
    WidgetState(*m_window).xHexagonTreeList().clear();
    qDeleteAll(m_loose);
    m_loose.clear();
}

void TestRemove::cleanupTestCase()
{
    XNodeFileManager::releaseInstance();
    m_window.reset();
}

void TestRemove::detachRefusesMissingArguments()
{
    XHexagonTree* tree = m_cells.cell("args", QPoint(200, 200));
    XHexagon* root = tree->getRootNode();
    XHexagonTree* none = nullptr;
    XHexagon* noNode = nullptr;
    // Each missing or null argument is refused, and the cell list and the root's cell stay as they
    // were.
    QVERIFY(!m_window->detachNode(nullptr, &root));
    QVERIFY(!m_window->detachNode(&tree, nullptr));
    QVERIFY(!m_window->detachNode(&none, &root));
    QVERIFY(!m_window->detachNode(&tree, &noNode));
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList(), QList<XHexagonTree*>{tree});
    QCOMPARE(root->getNodeTree(), tree);
}

void TestRemove::detachMemberKeepsTheCell()
{
    XHexagonTree* other = m_cells.cell("other", QPoint(600, 200));
    XHexagonTree* tree = m_cells.cell("keeps", QPoint(200, 200));
    // Side 4 is the root's right side, as detachWaitsForReaders shows through rightNode.
    XHexagon* member = m_cells.member(tree, 4, "member");
    QVERIFY(member);
    m_loose.append(member);

    XHexagonTree* cell = tree;
    const QByteArray log = logDuring([&] { QVERIFY(m_window->detachNode(&cell, &member)); });
    // The cell keeps its root, so the cell pointer is left as it was and the list keeps its order.
    QCOMPARE(cell, tree);
    QCOMPARE(member->getBorderNodeCount(), 0);
    QCOMPARE(member->getNodeTree(), nullptr);
    QCOMPARE(tree->getRootNode()->getBorderNodeCount(), 0);
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList(), (QList<XHexagonTree*>{other, tree}));
    QVERIFY(log.contains(
        logLine("Normal", "MyLog Widget::detachNode NodeTreeName:keeps:nTreeCount:2")));
    // The line with an empty name is logged twice with the count at 2.
    QCOMPARE(log.count(logLine("Normal", "MyLog Widget::detachNode strTreeCount::nTreeCount:2")),
             2);
}

void TestRemove::detachLoneRootDropsTheCell()
{
    XHexagonTree* stays = m_cells.cell("stays", QPoint(600, 200));
    XHexagonTree* tree = m_cells.cell("lone", QPoint(200, 200));
    XHexagon* root = tree->getRootNode();
    m_loose.append(root);

    XHexagonTree* cell = tree;
    const QByteArray log = logDuring([&] { QVERIFY(m_window->detachNode(&cell, &root)); });
    // Taking out the cell's only node removes the cell: the pointer is set to null and the list
    // drops it. The logged count goes from 2 to 1.
    QCOMPARE(cell, nullptr);
    QCOMPARE(root->getNodeTree(), nullptr);
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList(), QList<XHexagonTree*>{stays});
    QVERIFY(
        log.contains(logLine("Normal", "MyLog Widget::detachNode NodeTreeName:lone:nTreeCount:2")));
    QCOMPARE(log.count(logLine("Normal", "MyLog Widget::detachNode strTreeCount::nTreeCount:1")),
             2);
}

void TestRemove::detachNotHeldNodeStillCounts()
{
    // A drag's copy names the cell of its original but is no member of it.
    XHexagonTree* tree = m_cells.cell("held", QPoint(200, 200));
    XHexagon* member = m_cells.member(tree, 1, "member");
    // The clone names the member's cell, but the cell does not hold it.
    XHexagon* copy = member->clone();
    m_loose.append(copy);
    QCOMPARE(copy->getNodeTree(), tree);

    XHexagonTree* cell = tree;
    // The call still succeeds, and the member stays on side 1, the left side.
    QVERIFY(m_window->detachNode(&cell, &copy));
    QCOMPARE(cell, tree);
    QVERIFY(tree->hasNode(member));
    QCOMPARE(tree->getRootNode()->leftNode(), member);
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().size(), 1);
}

void TestRemove::cutOffPiecesBecomeFrontCells()
{
    // Root R with a member on its left and a piece of two on its right. Taking
    // the root out re-roots the cell on the left member (first side); the
    // right piece cannot join a cell without a named root and becomes a cell
    // of its own at the front.
    XHexagonTree* back = m_cells.cell("back", QPoint(900, 500));
    XHexagonTree* tree = m_cells.cell("split", QPoint(400, 400));
    XHexagon* root = tree->getRootNode();
    XHexagon* left = m_cells.member(tree, root, 1, "left");
    XHexagon* right = m_cells.member(tree, root, 4, "right");
    XHexagon* farRight = m_cells.member(tree, right, 4, "far right");
    QVERIFY(left && right && farRight);
    m_loose.append(root);

    XHexagonTree* cell = tree;
    QVERIFY(m_window->detachNode(&cell, &root));
    QCOMPARE(cell, tree);
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().size(), 3);
    // The new piece is put at the front, ahead of the cells that were already there.
    XHexagonTree* piece = WidgetState(*m_window).xHexagonTreeList().first();
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().mid(1), (QList<XHexagonTree*>{back, tree}));
    QCOMPARE(piece->getRootNode(), right);
    // The piece's root does not report itself as a root.
    QVERIFY(!right->isRootNode());
    QCOMPARE(right->getNodeTree(), piece);
    QCOMPARE(farRight->getNodeTree(), piece);
    QVERIFY(piece->hasNode(farRight));
    QCOMPARE(tree->getRootNode(), left);
    QCOMPARE(left->getNodeTree(), tree);
    // The detached root is left with no neighbours.
    QCOMPARE(root->getBorderNodeCount(), 0);
}

void TestRemove::detachWaitsForReaders()
{
    // The context menu holds the lock for reading while its command runs; a
    // detach on the worker waits until the menu has closed.
    XHexagonTree* tree = m_cells.cell("reader", QPoint(200, 200));
    XHexagon* member = m_cells.member(tree, 4, "member");
    m_loose.append(member);

    std::atomic<bool> done{false};
    std::unique_ptr<std::thread> worker;
    {
        // The read lock is held until the end of this block, while the worker's detach waits for
        // the write side.
        QReadLocker reading(&WidgetState(*m_window).rwLock());
        worker = std::make_unique<std::thread>([&] {
            XHexagonTree* cell = tree;
            XHexagon* node = member;
            m_window->detachNode(&cell, &node);
            done = true;
        });
        QTest::qWait(200);
        // After 200 ms the detach has not run: the member is still on the root's right side.
        QVERIFY(!done);
        QCOMPARE(tree->getRootNode()->rightNode(), member);
    }
    // The lock is released when the block ends, so the worker can finish and be joined.
    worker->join();
    QVERIFY(done);
    QCOMPARE(member->getNodeTree(), nullptr);
}

void TestRemove::tdSafeDeleteNodeQueuesOneJob()
{
    XHexagonTree* tree = m_cells.cell("queued", QPoint(200, 200));
    XHexagon* member = m_cells.member(tree, 4, "queued member");
    const QByteArray log = logDuring([&] {
        // A null node is ignored: only the member produces a log line and a job.
        m_window->tdSafeDeleteNode(nullptr);
        m_window->tdSafeDeleteNode(member);
    });
    QCOMPARE(
        log.count(logLine("Normal", "MyLog Widget::tdSafeDeleteNode() node Name:queued member")),
        1);
    QCOMPARE(log.count("MyLog Widget::tdSafeDeleteNode()"), 1);
    QCOMPARE(
        log.count(logLine("Normal", "MyLog XNodeFileManager::appendItem:OType_SafeDeleteNode")), 1);
    // Waits for the queued delete job to finish before cleanup runs.
    QTRY_VERIFY(!XNodeFileManager::isBusy());
}

FENROT_TEST_MAIN(TestRemove)
#include "tst_remove.moc"
