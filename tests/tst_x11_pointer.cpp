// The main window's pointer input end to end under a real X server: xdotool
// presses, moves and releases the pointer as a user would, and the cells,
// their folders and the saves are looked at afterwards.

#include "support/cellfixture.h"
#include "support/logreader.h"
#include "support/pointersupport.h"
#include "support/sharedrows.h"
#include "support/standinopener.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"
#include "support/xdotool.h"

#include "carousel/xthirdstatuswidget.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QReadLocker>
#include <QStandardPaths>

#include <atomic>
#include <memory>
#include <thread>

using namespace fenrot::test;

namespace {

// Lists the files and subfolders of dir by name, without "." and "..", so that folder contents can
// be compared before and after a pointer action.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestX11Pointer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void clickCollapsesThenExpandsAndSaves();
    void wiggleOfSixIsNoClick();
    void dragCellByRoot_data();
    void dragCellByRoot();
    void memberDroppedBackIsUnchanged();
    void memberOnOtherCellsMemberSwapsFiles();
    void memberBesideFreeSideJoins();
    void memberOnEmptySpaceBecomesCell();
    void pressWhileFileJobRunsStartsNothing();
    void doubleClickOnRootOpensCarousel();
    void doubleClickOpensStoredFileAndFolder();

private:
    XHexagonTree* makeCell(const QString& name, QPoint centre, const QStringList& files);
    // Maps a point in window coordinates, rounded to whole pixels, to the screen coordinates that
    // xdotool needs.
    QPoint global(QPointF pos) const { return m_window->mapToGlobal(pos.toPoint()); }
    // Presses at from, moves there in steps to to, lets go.
    void dragPointer(QPointF from, QPointF to, int steps = 8);

    std::unique_ptr<Widget> m_window;
    CellFixture m_cells;
};

void TestX11Pointer::initTestCase()
{
    // Stops the whole run early if xdotool is not installed, because every test here drives the
    // pointer with it.
    QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing");
    m_window = std::make_unique<Widget>(false, 0);
    m_cells = CellFixture(m_window.get());
    m_window->setGeometry(0, 0, 1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestX11Pointer::init()
{
    // Calls waitIdle before each test, so a test does not start while work from the previous one
    // is still pending.
    waitIdle();
}

void TestX11Pointer::cleanup()
{
    // Calls xShowRootNode(true) and releases button 1 in case a test failed in the middle of a
    // drag. The pointer then moves to (1500, 1000), outside the 1200×800 window, so the next test
    // starts with no hover.
    m_window->xShowRootNode(true);
    xdotool({"mouseup", "1"});
    movePointer(QPoint(1500, 1000));
    QTest::qWait(400);
    waitIdle();
    // qDeleteAll does not empty the list, so the list is cleared next. The hover map is cleared
    // too, because it could still refer to nodes that were just deleted.
    qDeleteAll(WidgetState(*m_window).xHexagonTreeList());
    WidgetState(*m_window).xHexagonTreeList().clear();
    WidgetState(*m_window).hoverNodeMap().clear();
    m_window->update();
    QCoreApplication::processEvents();
}

void TestX11Pointer::cleanupTestCase()
{
    // The file manager is released before the window is destroyed.
    XNodeFileManager::releaseInstance();
    m_window.reset();
}

XHexagonTree* TestX11Pointer::makeCell(const QString& name, QPoint centre, const QStringList& files)
{
    XHexagonTree* tree = m_cells.cellWithFiles(name, centre, files);
    // The input region follows the cells before the pointer comes.
    m_window->update();
    // The 100 ms pause gives the repaint time to update the input region before xdotool moves the
    // pointer over the new cell.
    QTest::qWait(100);
    return tree;
}

void TestX11Pointer::dragPointer(QPointF from, QPointF to, int steps)
{
    QVERIFY(movePointer(global(from)));
    QVERIFY(xdotool({"mousedown", "1"}));
    for (int i = 1; i <= steps; ++i) {
        // Each step moves one steps-th of the way. For example, (100, 100) to (180, 140) in 8
        // steps passes (110, 105), (120, 110) and so on, with the last step landing exactly on to.
        QVERIFY(movePointer(global(from + (to - from) * i / steps)));
    }
    QVERIFY(xdotool({"mouseup", "1"}));
    QCoreApplication::processEvents();
}

void TestX11Pointer::clickCollapsesThenExpandsAndSaves()
{
    XHexagonTree* tree = makeCell("x-click", kCellA, {"c1.txt", "c2.txt"});
    const QPointF root = tree->getRootNode()->getHeartpos();
    QVERIFY(movePointer(global(root)));

    // logDuring returns the log written while the lambda runs, so the counts below cover only this
    // click.
    const QByteArray log = logDuring([&] {
        QVERIFY(xdotool({"click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(!tree->isExpand(), 5000);
        waitIdle();
    });
    // One click that collapses the cell must queue exactly one save job.
    QCOMPARE(countOf(log, kSaveJob), 1);
    QList<XHexagon*> nodes;
    {
        // Collects the nodes under the window's read lock.
        QReadLocker locker(&WidgetState(*m_window).rwLock());
        tree->getAllNodes(nodes);
    }
    for (XHexagon* node : qAsConst(nodes)) {
        if (!node->isRootNode()) {
            // After collapsing, every node except the root must reach ShowType_GONE within 5 s.
            QTRY_COMPARE_WITH_TIMEOUT(node->getShowType(), int(XHexagon::ShowType_GONE), 5000);
        }
    }

    // The 400 ms pause keeps the second click apart from the first, so the two do not arrive as a
    // double click.
    QTest::qWait(400);
    const QByteArray again = logDuring([&] {
        QVERIFY(xdotool({"click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(tree->isExpand(), 5000);
        waitIdle();
    });
    QCOMPARE(countOf(again, kSaveJob), 1);
}

void TestX11Pointer::wiggleOfSixIsNoClick()
{
    XHexagonTree* tree = makeCell("x-wiggle", kCellA, {"w1.txt"});
    // Locking movement means that a press and a tiny move can neither shift the cell nor be
    // treated as a drag.
    tree->setLockmove(true);
    const QPointF root = tree->getRootNode()->getHeartpos();
    const QByteArray log = logDuring([&] {
        // A single step of (3, 3) moves the pointer 6 px in Manhattan length between press and
        // release. The test expects this to count as neither a click nor a change that is saved.
        dragPointer(root, root + QPointF(3, 3), 1);
        QTest::qWait(500);
        waitIdle();
    });
    QVERIFY(tree->isExpand());
    QVERIFY(!log.contains("MyLog Widget::mouseClick()"));
    QCOMPARE(countOf(log, kSaveJob), 0);
}

void TestX11Pointer::dragCellByRoot_data()
{
    // addPinnedRows supplies the rows with the bool column "pinned" that the test fetches.
    addPinnedRows();
}

void TestX11Pointer::dragCellByRoot()
{
    QFETCH(bool, pinned);
    XHexagonTree* tree = makeCell("x-drag", kCellA, {"d1.txt", "d2.txt"});
    tree->setLockmove(pinned);
    XHexagon* root = tree->getRootNode();
    XHexagon* member = root->getBorderNode(1);
    QVERIFY(member);
    const QPointF from = root->getHeartpos();
    const QPointF memberFrom = member->getHeartpos();
    const QPointF shift(200, 120);

    const QByteArray log = logDuring([&] {
        dragPointer(from, from + shift);
        QTest::qWait(450);
        waitIdle();
    });
    // A pinned cell must stay where it is, with no save. An unpinned one moves, root and member
    // alike, by exactly the drag offset and is saved once.
    const QPointF moved = pinned ? QPointF() : shift;
    QCOMPARE(root->getHeartpos(), from + moved);
    QCOMPARE(member->getHeartpos(), memberFrom + moved);
    QCOMPARE(countOf(log, kSaveJob), pinned ? 0 : 1);
    // A drag must never also be taken as a click.
    QVERIFY(!log.contains("MyLog Widget::mouseClick()"));
}

void TestX11Pointer::memberDroppedBackIsUnchanged()
{
    XHexagonTree* cell = makeCell("x-back", kCellA, {"r1.txt", "r2.txt"});
    XHexagon* node = cell->getRootNode()->getBorderNode(1);
    QVERIFY(node);
    const QPointF at = node->getHeartpos();
    const QString path = node->getFullPath();
    const QString text = node->getText();
    const QStringList folder = filesIn(cellDir("x-back"));
    const QByteArray log = logDuring([&] {
        QVERIFY(movePointer(global(at)));
        QVERIFY(xdotool({"mousedown", "1"}));
        // Moves out 25 px and back to a point near the start before the release, so the member is
        // dropped beside its own place.
        QVERIFY(movePointer(global(at + QPointF(25, 10))));
        QVERIFY(movePointer(global(at + QPointF(12, 5))));
        QVERIFY(xdotool({"mouseup", "1"}));
        QTest::qWait(450);
        waitIdle();
    });
    QCOMPARE(cell->getRootNode()->getBorderNode(1), node);
    QCOMPARE(node->getHeartpos(), at);
    QCOMPARE(node->getShowType(), int(XHexagon::ShowType_VISIBLE));
    QCOMPARE(node->getFullPath(), path);
    QCOMPARE(node->getText(), text);
    QCOMPARE(filesIn(cellDir("x-back")), folder);
    // releaseSaves counts the saves that the release queued. Dropping the member back must save
    // nothing.
    QCOMPARE(releaseSaves(log), 0);
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().size(), 1);
    // Once the button is released, the press must no longer be recorded on any node.
    QVERIFY(!WidgetState(*m_window).pLBPressedHitNode());
}

void TestX11Pointer::memberOnOtherCellsMemberSwapsFiles()
{
    XHexagonTree* a = makeCell("x-swap-a", kCellA, {"from-a.txt"});
    XHexagonTree* b = makeCell("x-swap-b", kCellB, {"from-b.txt"});
    XHexagon* nodeA = a->getRootNode()->getBorderNode(1);
    XHexagon* nodeB = b->getRootNode()->getBorderNode(1);
    QVERIFY(nodeA && nodeB);

    const QByteArray log = logDuring([&] {
        // Drags from the centre of a's member to the centre of b's member.
        dragPointer(nodeA->getHeartpos(), nodeB->getHeartpos());
        QTest::qWait(450);
        waitIdle();
    });
    // The node objects keep their places and trade what they stand for.
    QCOMPARE(a->getRootNode()->getBorderNode(1), nodeA);
    QCOMPARE(b->getRootNode()->getBorderNode(1), nodeB);
    QCOMPARE(nodeA->getText(), QString("from-b.txt"));
    QCOMPARE(nodeB->getText(), QString("from-a.txt"));
    QCOMPARE(filesIn(cellDir("x-swap-a")), QStringList{"from-b.txt"});
    QCOMPARE(filesIn(cellDir("x-swap-b")), QStringList{"from-a.txt"});
    // Each file keeps its contents as it moves, so the file now at nodeB's path is the one that
    // came from a.
    QCOMPARE(readFile(nodeB->getFullPath()), QByteArray("from-a.txt"));
    QCOMPARE(readFile(nodeA->getFullPath()), QByteArray("from-b.txt"));
    QCOMPARE(releaseSaves(log), 1);
}

void TestX11Pointer::memberBesideFreeSideJoins()
{
    XHexagonTree* a = makeCell("x-join-a", kCellA, {"joiner.txt", "stays.txt"});
    XHexagonTree* b = makeCell("x-join-b", kCellB, {});
    XHexagon* node = a->getRootNode()->getBorderNode(1);
    QVERIFY(node);
    QCOMPARE(node->getText(), QString("joiner.txt"));
    // Right beside b's root, at its free side 4.
    const QPointF beside = b->getRootNode()->neighbourCenterOfAnchor(4);

    const QByteArray log = logDuring([&] {
        dragPointer(node->getHeartpos(), beside);
        QTest::qWait(450);
        waitIdle();
    });
    // The member leaves a and joins b at side 4 of b's root, and its file moves into b's folder.
    QVERIFY(b->hasNode(node));
    QVERIFY(!a->hasNode(node));
    QCOMPARE(b->getRootNode()->getBorderNode(4), node);
    QCOMPARE(filesIn(cellDir("x-join-b")), QStringList{"joiner.txt"});
    QCOMPARE(filesIn(cellDir("x-join-a")), QStringList{"stays.txt"});
    QCOMPARE(node->getFullPath(), cellDir("x-join-b") + "/joiner.txt");
    QCOMPARE(releaseSaves(log), 1);
}

void TestX11Pointer::memberOnEmptySpaceBecomesCell()
{
    XHexagonTree* a = makeCell("x-alone", kCellA, {"alone.txt", "other.txt"});
    XHexagon* node = a->getRootNode()->getBorderNode(1);
    QVERIFY(node);
    // recycleDir is removed first, so the listing below holds only the file of the new cell.
    QDir(cellDir("recycleDir")).removeRecursively();
    // A point inside the 1200×800 window that the test expects to be free of cells.
    const QPointF empty(900, 600);

    const QByteArray log = logDuring([&] {
        dragPointer(node->getHeartpos(), empty);
        QTest::qWait(450);
        waitIdle();
    });
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList().size(), 2);
    // The new cell is expected first in the window's list of trees, with the dragged member as its
    // root.
    XHexagonTree* front = WidgetState(*m_window).xHexagonTreeList().first();
    QCOMPARE(front->getRootNode(), node);
    QVERIFY(!a->hasNode(node));
    // The new root must end up within 1 px (Manhattan length) of the drop point.
    QVERIFY((node->getHeartpos() - empty).manhattanLength() < 1);
    QCOMPARE(filesIn(cellDir("recycleDir")), QStringList{"alone.txt"});
    QCOMPARE(node->getFullPath(), cellDir("recycleDir") + "/alone.txt");
    QCOMPARE(releaseSaves(log), 1);
}

void TestX11Pointer::pressWhileFileJobRunsStartsNothing()
{
    XHexagonTree* a = makeCell("x-busy", kCellA, {"busy1.txt"});
    XHexagonTree* b = makeCell("x-busy-target", kCellB, {});
    XHexagon* root = a->getRootNode();
    const QPointF from = root->getHeartpos();

    // A real drop job, held up inside its file move while the pointer works:
    // another thread holds the key maps' lock, which the job needs next.
    const QString dropped = TestEnv::instance().desktopDir() + "/slow.txt";
    QVERIFY(writeFile(dropped));
    std::atomic<bool> holding{false};
    std::atomic<bool> letGo{false};
    // The holder thread keeps g_nodeMapMutex locked until letGo is set, polling every 5 ms.
    std::thread holder([&] {
        QMutexLocker locker(&g_nodeMapMutex);
        holding = true;
        while (!letGo) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // The destructor sets letGo and joins, so the thread is also joined when a QVERIFY returns
    // early. Destroying a joinable std::thread would call std::terminate.
    struct Release
    {
        std::atomic<bool>& letGo;
        std::thread& holder;
        ~Release()
        {
            letGo = true;
            holder.join();
        }
    } release{letGo, holder};
    // The job is queued only once the lock is known to be held, so it is sure to block and the
    // engine stays busy.
    QTRY_VERIFY(holding);
    auto* item = new XFileThreadItem(m_window.get(), OType_DropAddNode);
    item->srcFullPath = dropped;
    item->hitNode = b->getRootNode();
    XNodeFileManager::appendItem(item);
    // The file manager must report busy while the job is blocked on the lock.
    QVERIFY(XNodeFileManager::isBusy());
    QTest::qWait(50);

    const QByteArray log = logDuring([&] {
        // The drag happens while the job is blocked, and the widget is expected to turn the press
        // away.
        dragPointer(from, from + QPointF(150, 100));
        QTest::qWait(450);
    });
    // Lets go of the lock so that the blocked drop job can finish before waitIdle.
    letGo = true;
    waitIdle();
    // The widget must log that it refused the press because it was busy. The root must not have
    // moved and no click may be logged.
    QVERIFY(log.contains(logLine("Normal", "mousePressEvent is Busy!")));
    QCOMPARE(root->getHeartpos(), from);
    QVERIFY(!log.contains("MyLog Widget::mouseClick()"));
    QVERIFY(!WidgetState(*m_window).bLBPressed());
    // Once the lock is freed, the queued drop still completes and leaves a member at side 1 of b's
    // root.
    QVERIFY(b->hasNode(b->getRootNode()->getBorderNode(1)));
}

void TestX11Pointer::doubleClickOnRootOpensCarousel()
{
    XHexagonTree* tree = makeCell("x-carousel", kCellA, {"k1.txt", "k2.txt"});
    const QPointF root = tree->getRootNode()->getHeartpos();
    QVERIFY(movePointer(global(root)));
    const QByteArray log = logDuring([&] {
        // Two clicks 60 ms apart make up the double click.
        QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(WidgetState(*m_window).pThirdStatusWidget()->isVisible(), 5000);
        QTest::qWait(500);
        waitIdle();
    });
    QVERIFY(tree->isExpand());
    // The match includes the "--->" suffix.
    QVERIFY(!log.contains("MyLog Widget::mouseClick()--->"));
    // Opening the carousel must neither collapse the cell nor queue a save.
    QCOMPARE(countOf(log, kSaveJob), 0);
}

void TestX11Pointer::doubleClickOpensStoredFileAndFolder()
{
    // StandInOpener records the paths and URLs that the window asks to open, so nothing real is
    // opened.
    StandInOpener opener(TestEnv::instance().makeScratchDir("x-opener"));
    const QString folder = TestEnv::instance().desktopDir() + "/a folder";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/inside.txt"));
    XHexagonTree* tree = makeCell("x-open", kCellA, {"stored file.txt"});
    XHexagon* file = tree->getRootNode()->getBorderNode(1);
    QVERIFY(file);
    // The folder is added as a member through addNode, and the test waits until it is stored.
    QVERIFY(m_window->addNode(tree->getRootNode(), folder));
    QCoreApplication::processEvents();
    waitIdle();
    XHexagon* dir = memberNamed(tree, "a folder");
    QVERIFY(dir);
    m_window->update();
    QTest::qWait(100);

    const QString storedFile = cellDir("x-open") + "/stored file.txt";
    const QString storedFolder = cellDir("x-open") + "/a folder";
    QVERIFY(movePointer(global(file->getHeartpos())));
    QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
    // A double click opens the copy stored in the cell's folder, not the desktop original.
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened(), QStringList{storedFile}, 10000);
    QTest::qWait(450);
    waitIdle();

    QVERIFY(movePointer(global(dir->getHeartpos())));
    QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
    // The folder is opened as a file URL with a trailing slash. The URLs are compared as QUrl
    // objects, not as text.
    const QString url = QUrl::fromLocalFile(storedFolder + "/").toString();
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened().size(), 2, 10000);
    QCOMPARE(QUrl(opener.opened().at(1)), QUrl(url));
    QTest::qWait(450);
    waitIdle();
    // Opening members must neither collapse the cell nor remove the members from it.
    QVERIFY(tree->isExpand());
    QVERIFY(tree->hasNode(file) && tree->hasNode(dir));
}

FENROT_TEST_MAIN(TestX11Pointer)
#include "tst_x11_pointer.moc"
