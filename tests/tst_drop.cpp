/*
 * Tests the main window's drop path. They cover placing a new node in the hexagon grid by a ring
 * walk, listing dropped files and reading their facts, moving dropped files into a cell folder,
 * and the worker-thread jobs that add nodes and save the config. Tests build cells either with the
 * GridCell fixture or as a real XHexagonTree, then call Widget methods directly or queue
 * XFileThreadItem jobs with XNodeFileManager::appendItem. They check results through
 * sigAddNodeSuccess and sigSaveConfig spies, the log captured by logDuring, the files on disk, and
 * the global key maps guarded by g_nodeMapMutex. One Widget and one AnimationClock, made in
 * initTestCase, are shared by every slot, so tests that queue work wait for the engine to go idle
 * before they end.
 */
#include "support/animationclock.h"
#include "support/fileholder.h"
#include "support/gateitem.h"
#include "support/hexagongrid.h"
#include "support/hostileicons.h"
#include "support/logreader.h"
#include "support/offscreenquiet.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"

#include "cells/nodekeymaps.h"
#include "dialogs/xmsgbox.h"
#include "engine/bigicon.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

#include <sys/stat.h>

// Lets QSignalSpy keep the tree argument of sigAddNodeSuccess in a QVariant, so
// value<XHexagonTree*>() can read it back.
Q_DECLARE_METATYPE(XHexagonTree*)

using namespace fenrot::test;

namespace {

// Every full path the key map holds.
QStringList mappedPaths()
{
    // The lock is held while the values are copied out, so a drop job on the worker cannot change
    // the map during the copy.
    QMutexLocker locker(&g_nodeMapMutex);
    return g_nodeFullPathMap.values();
}

// fullFortyRingsPutTheFileBack takes this count before and after a refused drop, to show that no
// real-name entry was left behind.
int realNameCount()
{
    QMutexLocker locker(&g_nodeMapMutex);
    return g_nodeRealNameMap.size();
}

// Takes a node that joined a fixture cell out of it again and deletes it
// alone, leaving the fixture's own nodes to the fixture.
void unlinkAndDelete(XHexagon* node)
{
    // Sides run from 1 to 6, as getBorderNode numbers them. Each link is cleared from both ends,
    // so no fixture neighbour keeps a pointer to the deleted node.
    for (int side = 1; side <= 6; ++side) {
        if (XHexagon* other = node->getBorderNode(side)) {
            other->setBorderNode(XHexagon::oppositeSide(side), nullptr);
            node->setBorderNode(side, nullptr);
        }
    }
    delete node;
}

XFileThreadItem* dropJob(Widget* window, XHexagon* node, const QString& path)
{
    // OType_DropAddNode makes the queued job take the drop-add path: add srcFullPath as a node
    // next to hitNode in the window. Tests also pass a null node or an empty path to reach that
    // path's refusals.
    auto* item = new XFileThreadItem(window, OType_DropAddNode);
    item->hitNode = node;
    item->srcFullPath = path;
    return item;
}

// Answers every in-use box with a click on the button of that caption;
// before runs first (the other program lets go of its file).
class BoxClicker : public QObject
{
public:
    // The timer polls every 10 ms through the event loop, so it keeps working inside the nested
    // loop a modal box runs. It acts only on a visible XMsgBox that is the active modal widget,
    // and only on a visible button whose text equals the caption. It stops when the clicker is
    // destroyed.
    BoxClicker(QString caption, std::function<void()> before = {})
        : m_caption(std::move(caption)), m_before(std::move(before))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<XMsgBox*>(QApplication::activeModalWidget());
            // Between boxes, or while another kind of modal widget is up, the tick does nothing
            // and the next one checks again.
            if (!box || !box->isVisible()) {
                return;
            }
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->text() == m_caption) {
                    // Counted once per box answered. If Retry leads to another box, that box is
                    // clicked and counted too.
                    ++count;
                    if (m_before) {
                        // Runs before the click, so a Retry handler already sees the change made
                        // here, such as a released file.
                        m_before();
                    }
                    // Returning after one click keeps a single tick from pressing two buttons of
                    // one box.
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
        });
        m_timer.start(10);
    }
    // Public, so a test can compare it with the number of boxes it expects.
    int count = 0;

private:
    QString m_caption;
    std::function<void()> m_before;
    QTimer m_timer;
};

// No job queued or running, and no save request left in this thread's queue.
bool engineSettled()
{
    // qWaitFor calls the lambda repeatedly for up to 30 s and returns false on timeout, which is
    // why callers wrap it in QVERIFY.
    return QTest::qWaitFor(
        [] {
            // Events are run before isBusy is read. Otherwise a save request still posted to this
            // thread, and not yet queued, would look like an idle engine.
            QCoreApplication::processEvents();
            return !XNodeFileManager::isBusy();
        },
        30000);
}

// config.json with every node key replaced by the order of its first use:
// keys are fresh for every node, the rest must match.
QByteArray withKeysNumbered(QByteArray text)
{
    // A quoted run of exactly 32 lowercase hex digits is taken as a node key.
    static const QRegularExpression key(QStringLiteral("\"[0-9a-f]{32}\""));
    QHash<QString, int> numbers;
    QString out = QString::fromUtf8(text);
    QRegularExpressionMatch match;
    int from = 0;
    while ((match = key.match(out, from)).hasMatch()) {
        // The call returns the key's existing number, or the next unused one for a new key. Keys
        // A, B, A become "key 0", "key 1", "key 0".
        const int n = numbers.value(match.captured(), numbers.size());
        numbers.insert(match.captured(), n);
        const QString number = "\"key " + QString::number(n) + "\"";
        out.replace(match.capturedStart(), match.capturedLength(), number);
        // The search resumes after the inserted number, because the replacement changes the text
        // length and must not be scanned again.
        from = match.capturedStart() + number.size();
    }
    return out.toUtf8();
}

} // namespace

using Places = QList<QPoint>;

// The slots run in the order declared, sharing one window. Several of them need the engine to be
// idle when they start, and leave it idle when they end.
class TestDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ringWalkFindsFirstFreePlace_data();
    void ringWalkFindsFirstFreePlace();
    void successiveAttachesPlaceAsAFreshWalk();
    void attachRefusesWhatItCannotPlace();
    void fullFortyRingsPutTheFileBack_data();
    void fullFortyRingsPutTheFileBack();
    void fileListLeavesOutHiddenEntries_data();
    void fileListLeavesOutHiddenEntries();
    void fileIsOpenFindsHeldFile_data();
    void fileIsOpenFindsHeldFile();
    void fileInfoOfPath_data();
    void fileInfoOfPath();
    void addNodeMovesOnlyDesktopFiles_data();
    void addNodeMovesOnlyDesktopFiles();
    void dropJobsAddNodesOnTheWorker();
    void launcherIconsWithinBoundsOnTheWorker();
    void droppedFileIconIsReadOnce_data();
    void droppedFileIconIsReadOnce();
    void burstOfDropsSavesAsSingleDrops();
    void nodeFilesHeldRefuseOnCancel_data();
    void nodeFilesHeldRefuseOnCancel();
    void nodeGoneInTheInUseBoxTakesNoMore();
    void dragEnterTakesOnlyUriLists_data();
    void dragEnterTakesOnlyUriLists();
    void dragEnterRefusedWhileBusy();
    void dropStoresUrlsAndNeverAccepts();

private:
    std::unique_ptr<Widget> m_window;
    // finish() is called before the end state of node animations is checked.
    std::unique_ptr<AnimationClock> m_clock;
};

void TestDrop::initTestCase()
{
    fenrot::test::quietOffscreenWindowWarnings();
    makeUserIconFolder();
    m_clock = std::make_unique<AnimationClock>();
    m_window = std::make_unique<Widget>(false, 0);
}

void TestDrop::cleanupTestCase()
{
    // The engine is released before the window, since drop jobs carry the window pointer.
    XNodeFileManager::releaseInstance();
    m_window.reset();
}

void TestDrop::ringWalkFindsFirstFreePlace_data()
{
    QTest::addColumn<Places>("taken");
    QTest::addColumn<QPoint>("destination");
    QTest::addColumn<QPoint>("expected");

    // The root stands at (0, 0); sides 1 to 6 of it, in order.
    const Places ring1{{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
    // One row per side: the sides before it are taken, and the walk must pick this one. For
    // example, the side-3 row takes (-1,0) and (0,-1) and expects (1,-1).
    for (int side = 1; side <= 6; ++side) {
        QTest::addRow("ring 1: side %d after sides before it", side)
            << ring1.mid(0, side - 1) << QPoint(0, 0) << ring1.at(side - 1);
    }
    // With all six neighbours taken, ring 2 is entered at its left corner, (-2,0).
    QTest::newRow("ring 1 full: two places to the left") << ring1 << QPoint(0, 0) << QPoint(-2, 0);
    // With ring 2's left corner taken, the next place is up and to the right of it, (-1,-1).
    QTest::newRow("ring 2: up-right from the left corner")
        << ring1 + Places{{-2, 0}} << QPoint(0, 0) << QPoint(-1, -1);
    QTest::newRow("ring 2: along the top")
        << ring1 + Places{{-2, 0}, {-1, -1}, {0, -2}} << QPoint(0, 0) << QPoint(1, -2);

    // Ring 2 has 12 places. Every one but (-2,1) is taken, so the only free place is the one the
    // walk reaches last, coming back up-left into the corner.
    Places ring2;
    for (int q = -2; q <= 2; ++q) {
        for (int r = -2; r <= 2; ++r) {
            if (hexDistance(QPoint(q, r)) == 2 && QPoint(q, r) != QPoint(-2, 1)) {
                ring2 << QPoint(q, r);
            }
        }
    }
    QTest::newRow("ring 2: last place, up-left into the left corner")
        << ring1 + ring2 << QPoint(0, 0) << QPoint(-2, 1);
    // Around the root side 1 is free; around the member at its right the
    // first free place is the member's upper left.
    QTest::newRow("around the member dropped on")
        << Places{{1, 0}} << QPoint(1, 0) << QPoint(1, -1);
}

void TestDrop::ringWalkFindsFirstFreePlace()
{
    QFETCH(Places, taken);
    QFETCH(QPoint, destination);
    QFETCH(QPoint, expected);

    // The cell's root stands at (0,0). The placed nodes are named only to tell them apart in
    // messages.
    GridCell cell;
    for (const QPoint& place : qAsConst(taken)) {
        cell.put(place, QString("n%1,%2").arg(place.x()).arg(place.y()));
    }
    // A node of no cell, the only kind attachNode places.
    XHexagon* node = cell.loose("new");
    QVERIFY(m_window->attachNode(cell.at(destination), node));
    // On failure the message prints the anchor the node actually got.
    QVERIFY2(samePlace(node->getAnchorPos(), cell.place(expected)),
             qPrintable(QString("new node at %1,%2")
                            .arg(node->getAnchorPos().x())
                            .arg(node->getAnchorPos().y())));
    // Attaching also makes the node a member of the destination's tree.
    QCOMPARE(node->getNodeTree(), cell.tree);
    QCOMPARE(cell.gridProblem(), QString());
}

// A burst of files dropped on one node: every attach must land where a walk
// over a cell built afresh with the same places puts it, also after places
// inside the filled rings have been freed and when the drop moves to
// another node.
void TestDrop::successiveAttachesPlaceAsAFreshWalk()
{
    GridCell cell;
    // The lambda maps an anchor back to axial coordinates by searching -8..8. Rings 1 to 3 hold
    // only 36 places, so 45 nodes reach ring 4 and stay well inside that range. (100,100) means no
    // place matched.
    const auto axialOf = [&cell](const XHexagon* node) {
        for (int q = -8; q <= 8; ++q) {
            for (int r = -8; r <= 8; ++r) {
                if (samePlace(node->getAnchorPos(), cell.place(QPoint(q, r)))) {
                    return qMakePair(q, r);
                }
            }
        }
        return qMakePair(100, 100);
    };
    // Axial place to node for every member still in the cell; each attach target is looked up
    // here.
    QMap<QPair<int, int>, XHexagon*> placed{{qMakePair(0, 0), cell.root}};
    // Unlinked and set aside: the place is free, the object stays the cell's.
    const auto free = [&placed](int q, int r) {
        // Taking the node out of the map makes its place count as free in the steps recorded
        // later.
        XHexagon* node = placed.take(qMakePair(q, r));
        for (int side = 1; side <= 6; ++side) {
            if (XHexagon* other = node->getBorderNode(side)) {
                other->setBorderNode(XHexagon::oppositeSide(side), nullptr);
                node->setBorderNode(side, nullptr);
            }
        }
        // Cleared from the tree and moved far from every grid place, so it counts as neither a
        // member nor a taken place.
        node->setNodeTree(nullptr);
        node->moveToPos(QPointF(5000, 5000), false, true);
    };
    // The burst first, undisturbed: a walk elsewhere would start the next
    // one from the node afresh.
    struct Step
    {
        QList<QPair<int, int>> taken;
        QPair<int, int> destination;
        QPointF landed;
    };
    QVector<Step> steps;
    QPair<int, int> destination(0, 0);
    // Rings 1 and 2 hold 18 places, filled by i = 17. At i = 25 the walk is seven places into ring
    // 3 when a ring-1 place and a ring-2 place are freed.
    for (int i = 0; i < 45; ++i) {
        if (i == 25) {
            // Two places of rings 1 and 2, taken before the walk got to ring 3.
            free(1, 0);
            free(-1, -1);
        }
        // From i = 35 on, the files drop on (1,-1), a member of ring 1, so the walk is centred on
        // that member instead of the root.
        if (i == 35) {
            destination = qMakePair(1, -1);
        }
        XHexagon* node = cell.loose(QString("n%1").arg(i));
        // The step records the places taken before this attach; its landed field is filled in
        // after the attach.
        steps.append({placed.keys(), destination, QPointF()});
        QVERIFY2(m_window->attachNode(placed.value(destination), node),
                 qPrintable(node->getText()));
        QCOMPARE(cell.gridProblem(), QString());
        steps.last().landed = node->getAnchorPos();
        // Recording the new place here lets the next step's snapshot include it.
        placed.insert(axialOf(node), node);
    }
    // Each step is replayed on a new cell holding only its recorded places. A match shows the
    // burst kept no walk state that changed where any file landed.
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        GridCell fresh;
        for (const QPair<int, int>& place : step.taken) {
            // The fresh cell already has its root at (0,0).
            if (place != qMakePair(0, 0)) {
                fresh.put(QPoint(place.first, place.second), QString());
            }
        }
        XHexagon* probe = fresh.loose("probe");
        QVERIFY(m_window->attachNode(
            fresh.at(QPoint(step.destination.first, step.destination.second)), probe));
        QVERIFY2(samePlace(step.landed, probe->getAnchorPos()),
                 qPrintable(QString("file %1 of the burst").arg(i)));
    }
}

void TestDrop::attachRefusesWhatItCannotPlace()
{
    GridCell cell;
    XHexagon* member = cell.put(QPoint(-1, 0), "member");
    XHexagon* lone = cell.loose("lone");
    XHexagon* outside = cell.loose("outside", QPointF(3000, 3000));

    // A null destination, a null node, and a node dropped on itself are all refused.
    QVERIFY(!m_window->attachNode(nullptr, lone));
    QVERIFY(!m_window->attachNode(cell.root, nullptr));
    QVERIFY(!m_window->attachNode(cell.root, cell.root));
    // Only a lone node is placed this way.
    QVERIFY(!m_window->attachNode(cell.root, member));
    // A destination of no cell.
    QVERIFY(!m_window->attachNode(outside, lone));
    // addNodeToNode with a null first argument is refused as well.
    QVERIFY(!m_window->addNodeToNode(nullptr, cell.root, lone, 1));
    // None of the refused calls may leave a link on the lone node.
    QCOMPARE(lone->getBorderNodeCount(), 0);
    QCOMPARE(cell.gridProblem(), QString());
}

void TestDrop::fullFortyRingsPutTheFileBack_data()
{
    QTest::addColumn<bool>("lastPlaceFree");
    QTest::newRow("all 40 rings full") << false;
    QTest::newRow("one place of ring 40 free") << true;
}

void TestDrop::fullFortyRingsPutTheFileBack()
{
    QFETCH(bool, lastPlaceFree);

    // A cell of no name keeps its files in "recycleDir"; a file of the same
    // name there makes the dropped one be renamed on its way in.
    const QString cell = cellDir("recycleDir");
    // Leftovers from an earlier row are removed, so the cell folder holds only the file written
    // next.
    QDir(cell).removeRecursively();
    QVERIFY(writeFile(cell + "/ring.txt", "already stored"));
    const QString source = desktop() + "/ring.txt";
    QVERIFY(writeFile(source, "dropped"));

    // At distance 40: max(|10|, |-40|, |10 + -40|) = 40, so this place is on ring 40.
    const QPoint freePlace(10, -40);
    GridCell grid;
    // Fills every place at distance 1 to 40, which is 3·40·41 = 4920 nodes around the root. When
    // lastPlaceFree is set, only freePlace stays empty.
    for (int q = -40; q <= 40; ++q) {
        for (int r = -40; r <= 40; ++r) {
            const QPoint place(q, r);
            const int distance = hexDistance(place);
            if (distance >= 1 && distance <= 40 && !(lastPlaceFree && place == freePlace)) {
                grid.put(place, QString());
            }
        }
    }
    const int realNames = realNameCount();
    QSignalSpy added(m_window.get(), &Widget::sigAddNodeSuccess);
    QSignalSpy saves(m_window.get(), &Widget::sigSaveConfig);

    bool result = false;
    // logDuring returns the log lines written while the lambda runs.
    const QByteArray log = logDuring([&] { result = m_window->addNode(grid.root, source); });

    if (!lastPlaceFree) {
        QVERIFY(!result);
        QVERIFY(log.contains(logLine("Warning", "over max layout!40")));
        // The file is back where it was dropped from, under its own name,
        // and nothing refers to the cell folder.
        QCOMPARE(readFile(source), QByteArray("dropped"));
        // The drop had renamed the file on its way in, so this check shows the rename was undone
        // as well.
        QCOMPARE(namesIn(cell), QStringList{"ring.txt"});
        QCOMPARE(readFile(cell + "/ring.txt"), QByteArray("already stored"));
        for (const QString& path : mappedPaths()) {
            QVERIFY2(!path.startsWith(cell), qPrintable(path));
        }
        QCOMPARE(realNameCount(), realNames);
        QCOMPARE(added.count(), 0);
        QCOMPARE(saves.count(), 0);
        return;
    }
    QVERIFY(result);
    QCOMPARE(added.count(), 1);
    // The second argument of sigAddNodeSuccess is the new node.
    auto* node = added.at(0).at(1).value<XHexagon*>();
    QVERIFY(samePlace(node->getAnchorPos(), grid.place(freePlace)));
    QVERIFY(!QFileInfo::exists(source));
    // The stored file and the renamed dropped one now sit side by side.
    QCOMPARE(namesIn(cell).size(), 2);
    QCOMPARE(readFile(node->getFullPath()), QByteArray("dropped"));
    // The new node is deleted on its own; the grid fixture still owns and deletes the rest.
    unlinkAndDelete(node);
    QCOMPARE(saves.count(), 1);
}

void TestDrop::fileListLeavesOutHiddenEntries_data()
{
    const QString root = TestEnv::instance().makeScratchDir("filelist");
    QVERIFY(writeFile(root + "/B1.txt"));
    QVERIFY(writeFile(root + "/a2.txt"));
    QVERIFY(writeFile(root + "/.hidden.txt"));
    QVERIFY(writeFile(root + "/.hdir/inner.txt"));
    QVERIFY(writeFile(root + "/sub/c.txt"));
    QVERIFY(writeFile(root + "/sub/deeper/d.txt"));
    QVERIFY(QDir().mkpath(root + "/empty"));
    QVERIFY(writeFile(root + "/onlyhidden/.x"));
    // A link back up: the walk must still end.
    QVERIFY(QFile::link(root, root + "/sub/loop"));

    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    // a2.txt is expected before B1.txt, so names compare without case. No path through sub/loop,
    // the hidden file or the hidden folder may appear.
    QTest::newRow("folder tree") << root
                                 << QStringList{root + "/a2.txt", root + "/B1.txt",
                                                root + "/sub/c.txt", root + "/sub/deeper/d.txt"};
    // A file path gives a list holding just that path.
    QTest::newRow("a file itself") << root + "/B1.txt" << QStringList{root + "/B1.txt"};
    QTest::newRow("empty folder") << root + "/empty" << QStringList();
    QTest::newRow("only hidden files") << root + "/onlyhidden" << QStringList();
    QTest::newRow("nothing there") << root + "/missing" << QStringList();
}

void TestDrop::fileListLeavesOutHiddenEntries()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    // The list is cleared first, so each row compares only what its own call produced.
    WidgetState(*m_window).fileList().clear();
    m_window->getFileList(path);
    QCOMPARE(WidgetState(*m_window).fileList(), expected);
}

void TestDrop::fileIsOpenFindsHeldFile_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("open");
    const QString dir = TestEnv::instance().makeScratchDir("inuse");
    const QString free = dir + "/free.txt";
    const QString held = dir + "/held.txt";
    const QString missing = dir + "/missing.txt";
    QTest::newRow("none held") << QStringList{free, dir + "/other.txt"} << false;
    QTest::newRow("held after a free one") << QStringList{free, held} << true;
    QTest::newRow("held before a missing one") << QStringList{held, missing} << true;
    // The check stops at the first missing path, so the held file after it is never reached.
    QTest::newRow("a missing one ends the test") << QStringList{free, missing, held} << false;
    QTest::newRow("empty list") << QStringList() << false;
}

void TestDrop::fileIsOpenFindsHeldFile()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, open);
    // The same scratch folder the data function made; its files are written again for each row.
    const QString dir = TestEnv::instance().root() + "/scratch/inuse";
    const QString held = dir + "/held.txt";
    QVERIFY(writeFile(dir + "/free.txt"));
    QVERIFY(writeFile(dir + "/other.txt"));
    QVERIFY(writeFile(held));
    FileHolder holder;
    // The holder keeps held.txt open the way another program would, for as long as it lives.
    QVERIFY(holder.start(held));

    // result starts as the opposite of the expected value, so a call that never set it would fail.
    bool result = !open;
    const QByteArray log = logDuring([&] { result = m_window->fileIsOpen(paths); });
    QCOMPARE(result, open);
    // The log names the held file only when it was found held.
    QCOMPARE(log.contains(logLine("Normal", "MyLog Widget::fileIsOpen---file is opened:" + held)),
             open);
}

void TestDrop::fileInfoOfPath_data()
{
    const QString dir = TestEnv::instance().makeScratchDir("fileinfo");
    QVERIFY(writeFile(dir + "/five.txt", "12345"));
    QVERIFY(QDir().mkpath(dir + "/folder"));

    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<qint64>("size");
    // The doubled slash is gone from the filePath that is reported.
    QTest::newRow("file, doubled slashes")
        << dir + "//five.txt" << true << "five.txt" << dir + "/five.txt" << qint64(5);
    // The expected size of a folder is whatever QFileInfo reports for it on this system.
    QTest::newRow("folder") << dir + "/folder" << true << "folder" << dir + "/folder"
                            << QFileInfo(dir + "/folder").size();
    QTest::newRow("nothing there")
        << dir + "/gone.txt" << false << QString() << QString() << qint64(0);
}

void TestDrop::fileInfoOfPath()
{
    QFETCH(QString, path);
    QFETCH(bool, exists);
    QFETCH(QString, name);
    QFETCH(QString, filePath);
    QFETCH(qint64, size);

    XNodeFileInfo info;
    // result starts as the opposite of the expected value, as in fileIsOpenFindsHeldFile.
    bool result = !exists;
    const QByteArray log = logDuring([&] { result = m_window->getFileInfo(path, &info); });
    QCOMPARE(result, exists);
    QCOMPARE(info.fileName, name);
    QCOMPARE(info.filePath, filePath);
    QCOMPARE(info.fileSize, size);
    // Both icons are filled in only for a path that exists.
    QCOMPARE(info.smallIcon.isNull(), !exists);
    QCOMPARE(info.bigIcon.isNull(), !exists);
    if (!exists) {
        QVERIFY(log.contains(logLine("Warning", "getFileInfo fileinfo is not exists!")));
        QVERIFY(log.contains(logLine("Warning", "getFileInfo file is not exists: " + path)));
    }
}

void TestDrop::addNodeMovesOnlyDesktopFiles_data()
{
    QTest::addColumn<bool>("onDesktop");
    QTest::newRow("desktop file, its name taken in the cell") << true;
    QTest::newRow("file from another folder") << false;
}

void TestDrop::addNodeMovesOnlyDesktopFiles()
{
    QFETCH(bool, onDesktop);
    // Each row has its own cell folder, so the two rows do not see each other's files.
    const QString name = onDesktop ? "cell-desk" : "cell-other";
    QDir(cellDir(name)).removeRecursively();
    auto* tree = new XHexagonTree(name, m_window.get(), QPointF(300, 300));
    std::unique_ptr<XHexagonTree> owner(tree);
    XHexagon* root = tree->getRootNode();
    // Set on the root, so the check below can show that a new node takes the root's opacity.
    root->setBackgroundOpacity(0.35);

    const QString source =
        (onDesktop ? desktop() : TestEnv::instance().makeScratchDir("elsewhere")) + "/note.txt";
    QVERIFY(writeFile(source, "note"));
    if (onDesktop) {
        // A file of the same name already in the cell forces the moved desktop file to be renamed.
        QVERIFY(writeFile(cellDir(name) + "/note.txt", "older note"));
    }
    QSignalSpy added(m_window.get(), &Widget::sigAddNodeSuccess);
    QSignalSpy saves(m_window.get(), &Widget::sigSaveConfig);

    QVERIFY(m_window->addNode(root, source));
    QCOMPARE(added.count(), 1);
    QCOMPARE(saves.count(), 1);
    auto* node = added.at(0).at(1).value<XHexagon*>();
    QCOMPARE(added.at(0).at(0).value<XHexagonTree*>(), tree);
    // On a cell holding only the root, the new node goes to side 1.
    QCOMPARE(root->getBorderNode(1), node);
    QCOMPARE(node->getText(), QString("note.txt"));
    QCOMPARE(node->getBackgroundOpacity(), 0.35);

    const QString stored = node->getFullPath();
    QCOMPARE(readFile(stored), QByteArray("note"));
    if (onDesktop) {
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(QFileInfo(stored).absolutePath(), cellDir(name));
        // The file was stored under a new name, and the older file kept its content.
        QVERIFY(stored != cellDir(name) + "/note.txt");
        QCOMPARE(readFile(cellDir(name) + "/note.txt"), QByteArray("older note"));
        // The real-name map keeps the name the file was stored under.
        QCOMPARE(getNodeRealName(node->getNodeKey()), QFileInfo(stored).fileName());
    } else {
        // A file from outside the desktop stays where it is, with no real-name entry.
        QCOMPARE(stored, source);
        QCOMPARE(getNodeRealName(node->getNodeKey()), QString());
    }
    // As removing the node would.
    removeNodeRealName(node->getNodeKey());
    removeNodeFullPath(node->getNodeKey());
}

void TestDrop::dropJobsAddNodesOnTheWorker()
{
    const QString name = "cell-worker";
    QDir(cellDir(name)).removeRecursively();
    auto* tree = new XHexagonTree(name, m_window.get(), QPointF(300, 300));
    std::unique_ptr<XHexagonTree> owner(tree);
    tree->setHovered(true); // the pointer is over the cell after a drop
    // Collapses the cell, so the check near the end can show that the drop opened it again.
    tree->reduceNode(false);
    // The tree is listed with the window like a cell on screen, and taken out again after the jobs
    // finish.
    WidgetState(*m_window).xHexagonTreeList().prepend(tree);
    XHexagon* root = tree->getRootNode();

    const QString one = desktop() + "/worker-one.txt";
    const QString two = desktop() + "/worker-two.txt";
    const QString gone = desktop() + "/worker-gone.txt";
    QVERIFY(writeFile(one));
    QVERIFY(writeFile(two));

    QThread* const gui = QThread::currentThread();
    std::atomic<int> handedOver{0};
    std::atomic<int> emittedOnWorker{0};
    // A direct connection runs in the emitting thread. It counts emissions made off the GUI
    // thread, and how many of those nodes already belong to the GUI thread.
    connect(
        m_window.get(), &Widget::sigAddNodeSuccess, this,
        [&](XHexagonTree*, XHexagon* node) {
            emittedOnWorker += QThread::currentThread() != gui;
            handedOver += node->thread() == gui;
        },
        Qt::DirectConnection);
    int seenOnGui = 0;
    QList<XHexagon*> nodes;
    // A queued connection runs later on the GUI thread, where the nodes are gathered in the order
    // they were added.
    connect(
        m_window.get(), &Widget::sigAddNodeSuccess, this,
        [&](XHexagonTree*, XHexagon* node) {
            seenOnGui += node->thread() == gui;
            nodes << node;
        },
        Qt::QueuedConnection);
    QSignalSpy saves(m_window.get(), &Widget::sigSaveConfig);
    // Save requests made before (the new cell's own among them) are taken
    // before the drops begin.
    QCoreApplication::processEvents();

    const QByteArray log = logDuring([&] {
        // Five jobs are queued: a good file, a missing file, an empty path, a null node, and a
        // second good file. Only the first and the last can add a node.
        XNodeFileManager::appendItem(dropJob(m_window.get(), root, one));
        XNodeFileManager::appendItem(dropJob(m_window.get(), root, gone));
        XNodeFileManager::appendItem(dropJob(m_window.get(), root, QString()));
        XNodeFileManager::appendItem(dropJob(m_window.get(), nullptr, two));
        XNodeFileManager::appendItem(dropJob(m_window.get(), root, two));
        QTRY_COMPARE_WITH_TIMEOUT(nodes.size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
    });
    // Both lambdas are disconnected before the test's locals they capture by reference go out of
    // scope.
    disconnect(m_window.get(), &Widget::sigAddNodeSuccess, this, nullptr);
    WidgetState(*m_window).xHexagonTreeList().removeAll(tree);

    // Both adds were announced from the worker thread, and each node had already been moved to the
    // GUI thread.
    QCOMPARE(emittedOnWorker.load(), 2);
    QCOMPARE(handedOver.load(), 2);
    QCOMPARE(seenOnGui, 2);
    // Two saves, one for each file that was added.
    QCOMPARE(saves.count(), 2);
    QCOMPARE(nodes.at(0)->getText(), QString("worker-one.txt"));
    QCOMPARE(nodes.at(1)->getText(), QString("worker-two.txt"));
    QVERIFY(QFileInfo::exists(cellDir(name) + "/worker-one.txt"));
    QVERIFY(QFileInfo::exists(cellDir(name) + "/worker-two.txt"));

    // The collapsed cell opened, and the new nodes came in with their
    // animations, made on the GUI thread.
    QVERIFY(tree->isExpand());
    m_clock->finish();
    for (XHexagon* node : qAsConst(nodes)) {
        QCOMPARE(node->getShowType(), int(XHexagon::ShowType_VISIBLE));
        QCOMPARE(node->getImgRect(), QRectF(0, 13, 32, 32));
        QCOMPARE(node->getHeartpos(), node->getAnchorPos());
    }

    QVERIFY(log.contains(logLine("Normal", "dropAddNode srcFullPath!" + one)));
    QVERIFY(log.contains(logLine("Warning", "getFileInfo file is not exists: " + gone)));
    QVERIFY(log.contains(logLine("Warning", "dropEvent addNode failed!:" + gone)));
    QVERIFY(log.contains(logLine("Warning", "dropAddNode srcFullPath is empty!")));
    QVERIFY(log.contains(logLine("Critical", "dropAddNode parentWnd or hitNode is null!")));
    // The GUI thread took the save each added file asked for, and none for
    // the failed ones.
    QCOMPARE(log.count("MyLog Widget::xsaveConfig() saveConfig"), 2);
}

void TestDrop::launcherIconsWithinBoundsOnTheWorker()
{
    // One launcher names a FIFO by a name that climbs out of the icon theme,
    // one an SVG that unpacks to 16 MiB.
    const QString dir = TestEnv::instance().makeScratchDir("hostile-icons");
    // mkfifo returns 0 on success. Opening the FIFO for reading would block with no writer, so
    // reading an icon from it would stall the worker.
    QCOMPARE(::mkfifo(QFile::encodeName(dir + "/evil.png").constData(), 0600), 0);
    // 16 << 20 bytes is 16 MiB once unpacked.
    QVERIFY(writeFile(dir + "/bomb.svgz", packedSvg(16 << 20)));
    const QStringList launchers{dir + "/climbing.desktop", dir + "/bomb.desktop"};
    QVERIFY(writeFile(launchers.at(0), launcherText(climbingIconName(dir + "/evil"))));
    QVERIFY(writeFile(launchers.at(1), launcherText(dir + "/bomb.svgz")));
    // A launcher whose icon cannot be found gives the fallback image that the two hostile
    // launchers must match.
    QVERIFY(writeFile(dir + "/plain.desktop", launcherText("no-such-icon-anywhere")));

    const QString name = "cell-icons";
    QDir(cellDir(name)).removeRecursively();
    auto* tree = new XHexagonTree(name, m_window.get(), QPointF(300, 300));
    std::unique_ptr<XHexagonTree> owner(tree);
    WidgetState(*m_window).xHexagonTreeList().prepend(tree);
    QList<XHexagon*> nodes;
    connect(
        m_window.get(), &Widget::sigAddNodeSuccess, this,
        [&](XHexagonTree*, XHexagon* node) { nodes << node; }, Qt::QueuedConnection);
    FifoRelease release(dir + "/evil.png");
    for (const QString& path : launchers) {
        XNodeFileManager::appendItem(dropJob(m_window.get(), tree->getRootNode(), path));
    }
    // Only the two hostile launchers were queued, so two nodes are awaited.
    QTRY_COMPARE_WITH_TIMEOUT(nodes.size(), 2, 60000);
    QVERIFY(engineSettled());
    disconnect(m_window.get(), &Widget::sigAddNodeSuccess, this, nullptr);
    WidgetState(*m_window).xHexagonTreeList().removeAll(tree);
    // stop() reports whether anything opened the FIFO for reading.
    QVERIFY2(!release.stop(), "the worker read an icon from a FIFO");

    // Both show as a launcher without an icon of its own.
    const QImage plain = getBigIcon(dir + "/plain.desktop").toImage();
    for (XHexagon* node : qAsConst(nodes)) {
        QVERIFY2(node->getIcon().pixmap(plain.size()).toImage() == plain,
                 qPrintable(node->getText()));
    }
}

void TestDrop::droppedFileIconIsReadOnce_data()
{
    QTest::addColumn<bool>("nameTaken");
    QTest::addColumn<int>("reads");
    // Under its own name in the cell folder the file gives the icon it gave
    // on the desktop; renamed, its new name is looked at again.
    QTest::newRow("own name") << false << 1;
    QTest::newRow("renamed") << true << 2;
}

void TestDrop::droppedFileIconIsReadOnce()
{
    QFETCH(bool, nameTaken);
    QFETCH(int, reads);
    const QString name = "cell-once";
    QDir(cellDir(name)).removeRecursively();
    auto tree = std::make_unique<XHexagonTree>(name, m_window.get(), QPointF(300, 300));
    // Each look-up of this launcher's icon logs that the icon is not used.
    const QString source = desktop() + "/once.desktop";
    // The same icon name is written into both launchers, so each look-up leaves a line that can be
    // counted.
    QVERIFY(writeFile(source, launcherText("not/plain")));
    if (nameTaken) {
        // A launcher of the same name already in the cell makes the dropped one be stored under a
        // new name.
        QVERIFY(writeFile(cellDir(name) + "/once.desktop", launcherText("not/plain")));
    }
    QSignalSpy added(m_window.get(), &Widget::sigAddNodeSuccess);
    const QByteArray log =
        logDuring([&] { QVERIFY(m_window->addNode(tree->getRootNode(), source)); });
    QCOMPARE(added.count(), 1);
    auto* node = added.at(0).at(1).value<XHexagon*>();
    const QString stored = node->getFullPath();
    QVERIFY(QFileInfo::exists(stored));
    // Counted as the number of times the icon name was looked up: once under its own name, twice
    // when renamed.
    QCOMPARE(log.count("MyLog getBigIcon icon not used: not/plain in "), reads);
    // Both paths are still named, the one dropped and the one stored.
    QVERIFY(log.contains(logLine("Normal", "getFileInfo getBigIcon path: " + source)));
    QVERIFY(log.contains(logLine("Normal", "getFileInfo getBigIcon path: " + stored)));
    const QImage plain = getBigIcon(stored).toImage();
    QVERIFY(node->getIcon().pixmap(plain.size()).toImage() == plain);
    removeNodeRealName(node->getNodeKey());
    removeNodeFullPath(node->getNodeKey());
}

void TestDrop::burstOfDropsSavesAsSingleDrops()
{
    // 200 files per run, both in the one-by-one run and in the burst.
    const int count = 200;
    const QString configPath = TestEnv::instance().configDir() + "/config.json";
    // The same files dropped onto the same empty cell, all at once or one at
    // a time; returns config.json afterwards and the save log lines.
    auto drop = [&](bool burst, QByteArray* log, qint64* ms) {
        const QString name = "cell-burst";
        QDir(cellDir(name)).removeRecursively();
        {
            // A root made at the address of an earlier test's node in the
            // same second gets its key, and would find its stored name.
            QMutexLocker locker(&g_nodeMapMutex);
            g_nodeRealNameMap.clear();
            g_nodeFullPathMap.clear();
        }
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << desktop() + "/burst " + QString::number(i) + ".txt";
            // Each file holds its own index, so every stored file's content is distinct.
            writeFile(paths.last(), QByteArray::number(i));
        }
        auto tree = std::make_unique<XHexagonTree>(name, m_window.get(), QPointF(700, 500));
        WidgetState(*m_window).xHexagonTreeList().prepend(tree.get());
        // The new root's own save request comes through the event loop: it
        // is written before the counted drops begin.
        QCoreApplication::processEvents();
        // QVERIFY returns from the function it is in. Wrapping it in a void lambda lets it be used
        // inside drop, which returns a QByteArray; a failure is still recorded.
        [&] { QVERIFY(engineSettled()); }();
        // Where each new node stands when the GUI thread is told of it, and
        // may paint it: already its place, though the burst lays the cell
        // out only at its end.
        QHash<XHexagon*, QPointF> shownAt;
        connect(
            m_window.get(), &Widget::sigAddNodeSuccess, this,
            [&shownAt](XHexagonTree*, XHexagon* node) {
                shownAt.insert(node, node->getHeartpos());
            },
            Qt::DirectConnection);
        QElapsedTimer took;
        took.start();
        *log = logDuring([&] {
            for (const QString& path : qAsConst(paths)) {
                XNodeFileManager::appendItem(dropJob(m_window.get(), tree->getRootNode(), path));
                // In single mode the engine must settle after every file, so each drop is done and
                // saved before the next is queued.
                if (!burst) {
                    QVERIFY(engineSettled());
                }
            }
            QVERIFY(engineSettled());
        });
        *ms = took.elapsed();
        disconnect(m_window.get(), &Widget::sigAddNodeSuccess, this, nullptr);
        WidgetState(*m_window).xHexagonTreeList().removeAll(tree.get());
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        // Every one of the 200 adds must have been announced.
        [&] { QCOMPARE(shownAt.size(), count); }();
        for (XHexagon* node : qAsConst(nodes)) {
            if (shownAt.contains(node)) {
                // The position at announcement must equal the final position to within 1e-6.
                const QPointF offset = shownAt.value(node) - node->getHeartpos();
                [&] { QVERIFY2(offset.manhattanLength() < 1e-6, qPrintable(node->getText())); }();
            }
        }
        // Keys are removed from the maps, so the second run and later tests see none of them.
        for (XHexagon* node : qAsConst(nodes)) {
            removeNodeRealName(node->getNodeKey());
            removeNodeFullPath(node->getNodeKey());
        }
        // Keys differ between runs, so they are numbered by first use before the two configs are
        // compared.
        return withKeysNumbered(readFile(configPath));
    };

    QByteArray singleLog;
    qint64 singleMs = 0;
    const QByteArray single = drop(false, &singleLog, &singleMs);
    QByteArray burstLog;
    qint64 burstMs = 0;
    const QByteArray burst = drop(true, &burstLog, &burstMs);

    // Each file's path appears twice in the config, so 200 files give 400 matches.
    QCOMPARE(single.count("/config/cell-burst/burst "), 2 * count);
    // Once keys are numbered, the burst's config must equal the one built from single drops byte
    // for byte.
    QCOMPARE(burst, single);
    // Every added file asks for a save; the burst writes the file about once
    // per half second it runs, and once more for the asks that come in while
    // a save is written.
    QCOMPARE(burstLog.count("MyLog XNodeFileManager::appendItem:OType_SaveConfigJson"), count);
    const int burstSaves = burstLog.count("MyLog XThreadEngine::run():OType_SaveConfigJson");
    // For example, a burst that runs 1200 ms may write at most 2·(1200/500 + 1) = 6 saves, and
    // must write at least one.
    QVERIFY2(burstSaves >= 1 && burstSaves <= 2 * (burstMs / 500 + 1),
             qPrintable(QString("%1 saves in %2 ms").arg(burstSaves).arg(burstMs)));
    // Single drops each settle before the next file, so every request is written: 200 saves.
    QCOMPARE(singleLog.count("MyLog XThreadEngine::run():OType_SaveConfigJson"), count);
}

void TestDrop::nodeFilesHeldRefuseOnCancel_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("boxes");
    // A free file raises no box; a held file raises one box, answered with the caption in answer.
    QTest::newRow("member, free") << false << false << "取消" << false << 0;
    QTest::newRow("member, held, Cancel") << false << true << "取消" << true << 1;
    QTest::newRow("member, held, Retry once free") << false << true << "重试" << false << 1;
    // The root stands for its whole cell: a held file in the cell folder.
    QTest::newRow("root, member held, Cancel") << true << true << "取消" << true << 1;
    QTest::newRow("root, all free") << true << false << "取消" << false << 0;
}

void TestDrop::nodeFilesHeldRefuseOnCancel()
{
    QFETCH(bool, root);
    QFETCH(bool, held);
    QFETCH(QString, answer);
    QFETCH(bool, refused);
    QFETCH(int, boxes);

    const QString name = "cell-inuse";
    QDir(cellDir(name)).removeRecursively();
    auto tree = std::make_unique<XHexagonTree>(name, m_window.get(), QPointF(300, 300));
    const QString file = desktop() + "/inuse.txt";
    QVERIFY(writeFile(file));
    // The first node added to the new cell lands on the root's side 1, where member is read from
    // below.
    QVERIFY(m_window->addNode(tree->getRootNode(), file));
    // The add asked for a save: written before the check, it can neither
    // run into the check's boxes nor keep the engine busy for a later test.
    QVERIFY(engineSettled());
    XHexagon* member = tree->getRootNode()->getBorderNode(1);
    QVERIFY(member);

    FileHolder holder;
    // The file is held only in rows that need it, so the free rows raise no box.
    if (held) {
        QVERIFY(holder.start(member->getFullPath()));
    }
    // The holder is released just before the click. Retry then finds the file free and passes;
    // after Cancel the refusal stands.
    BoxClicker clicker(answer, [&holder] { holder.release(); });
    const bool result = m_window->checkNodeFilesUsable(root ? tree->getRootNode() : member,
                                                       QStringLiteral("文件正在使用中"));
    // The call returns true when the user cancelled over a held file.
    QCOMPARE(result, refused);
    QCOMPARE(clicker.count, boxes);
    removeNodeRealName(member->getNodeKey());
    removeNodeFullPath(member->getNodeKey());
}

void TestDrop::nodeGoneInTheInUseBoxTakesNoMore()
{
    const QString name = "cell-drop-gone";
    QDir(cellDir(name)).removeRecursively();
    auto* tree = new XHexagonTree(name, m_window.get(), QPointF(300, 300));
    std::unique_ptr<XHexagonTree> owner(tree);
    WidgetState(*m_window).xHexagonTreeList().prepend(tree);
    const QString stored = desktop() + "/drop-target.txt";
    QVERIFY(writeFile(stored));
    QVERIFY(m_window->addNode(tree->getRootNode(), stored));
    QVERIFY(engineSettled());
    // The QPointer turns null once the node is deleted, which the Retry handler waits for.
    const QPointer<XHexagon> target = tree->getRootNode()->getBorderNode(1);
    QVERIFY(target);
    // false here makes this a cut, as the strCutFilePath check just below shows.
    m_window->copyOrCutToClipboard(target, false);
    const QString cut = target->getFullPath();
    QCOMPARE(WidgetState(*m_window).strCutFilePath(), cut);

    // Dropped onto the cut node: the first file is held by another program.
    const QString held = desktop() + "/drop-held.txt";
    const QString after = desktop() + "/drop-after.txt";
    QVERIFY(writeFile(held));
    QVERIFY(writeFile(after));
    FileHolder holder;
    QVERIFY(holder.start(held));
    // The cursor is put over the target node, so the drop resolves to that node.
    QCursor::setPos(m_window->mapToGlobal(target->getHeartpos().toPoint()));
    // The URLs are set as a drop event would leave them; sigDropEvent then handles them.
    WidgetState(*m_window).dropUrls() = {QUrl::fromLocalFile(held), QUrl::fromLocalFile(after)};
    const QString away = TestEnv::instance().makeScratchDir("drop-pasted") + "/drop-target.txt";
    // In the box, the cut file is pasted elsewhere and the node goes; the
    // other program lets go of its file, and Retry.
    BoxClicker retry(QStringLiteral("重试"), [&] {
        // Moving the cut file away stands for pasting it elsewhere, which removes its node.
        QVERIFY(QFile::rename(cut, away));
        QTRY_VERIFY_WITH_TIMEOUT(target.isNull(), 10000);
        QVERIFY(holder.release());
    });
    const QByteArray log = logDuring([&] {
        emit m_window->sigDropEvent();
        // The stored URLs are emptied once handling ends, even though nothing was added.
        QTRY_VERIFY_WITH_TIMEOUT(WidgetState(*m_window).dropUrls().isEmpty(), 20000);
        QVERIFY(engineSettled());
    });
    WidgetState(*m_window).xHexagonTreeList().removeAll(tree);
    QCOMPARE(retry.count, 1);
    // No file was handed to the worker for the deleted node.
    QVERIFY(!log.contains("appendItem:OType_DropAddNode"));
    QVERIFY2(log.contains(logLine("Warning", "MyLog Widget::xdropEvent the node the files were "
                                             "dropped on is gone, the rest stay where they are: " +
                                                 held)),
             log.constData());
    QVERIFY(QFileInfo::exists(held));
    QVERIFY(QFileInfo::exists(after));
    // All three files stay where they are; nothing was moved or lost.
    QVERIFY(QFileInfo::exists(away));
}

void TestDrop::dragEnterTakesOnlyUriLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("file list") << "urls" << true;
    QTest::newRow("plain text") << "text" << false;
    QTest::newRow("html and text") << "html" << false;
}

void TestDrop::dragEnterTakesOnlyUriLists()
{
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    QMimeData mime;
    if (kind == "urls") {
        mime.setUrls({QUrl::fromLocalFile(desktop() + "/x.txt")});
    } else {
        mime.setText("some text");
        if (kind == "html") {
            mime.setHtml("<b>some</b>");
        }
    }
    // Only the mime formats differ between rows; the event is otherwise the same.
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    const QByteArray log = logDuring([&] { QApplication::sendEvent(m_window.get(), &event); });
    QCOMPARE(event.isAccepted(), accepted);

    // Every offered format is named, in the order the drag offers them.
    int at = 0;
    for (const QString& format : mime.formats()) {
        // Each search starts where the last match was found, so the formats must appear in the
        // order the drag offers them.
        const int found = log.indexOf(logLine("Warning", "dragFormat failed: " + format), at);
        QCOMPARE(found >= 0, !accepted);
        // qMax keeps the position in place when a format is not found (-1), as in the accepted
        // row.
        at = qMax(at, found);
    }
    QCOMPARE(log.contains("dragFormat failed"), !accepted);
}

void TestDrop::dragEnterRefusedWhileBusy()
{
    QSemaphore started;
    QSemaphore gate;
    // The gate item blocks the worker until the gate is released; acquiring started proves it is
    // running.
    XNodeFileManager::appendItem(new GateItem(&started, &gate));
    QVERIFY(started.tryAcquire(1, 10000));
    QVERIFY(XNodeFileManager::isBusy());

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(desktop() + "/x.txt")});
    QDragEnterEvent busy(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    const QByteArray log = logDuring([&] { QApplication::sendEvent(m_window.get(), &busy); });
    // The gate is released only after the event has been handled, so the engine was busy for the
    // whole check.
    gate.release();
    QVERIFY(!busy.isAccepted());
    // The busy refusal comes before the formats are examined, so no format line is logged.
    QVERIFY(!log.contains("dragFormat failed"));

    // Once the engine is idle, the same data is accepted, so the busy state alone caused the
    // refusal.
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 10000);
    QDragEnterEvent idle(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &idle);
    QVERIFY(idle.isAccepted());
}

void TestDrop::dropStoresUrlsAndNeverAccepts()
{
    // The toolkit hands a drop only to the widget that the drag entered.
    const auto dropOnWindow = [this](QMimeData* mime) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                        Qt::NoModifier);
        // The action is accepted before sending, so the checks show that the handler itself left
        // the drop unaccepted, with IgnoreAction.
        drop.acceptProposedAction();
        QApplication::sendEvent(m_window.get(), &drop);
        return std::make_pair(drop.isAccepted(), drop.dropAction());
    };
    // A local file URL and a web URL; both are stored exactly as given.
    const QList<QUrl> urls{QUrl::fromLocalFile(desktop() + "/x.txt"),
                           QUrl("https://example.org/page")};
    QMimeData mime;
    mime.setUrls(urls);
    QSignalSpy dropped(m_window.get(), &Widget::sigDropEvent);
    const auto result = dropOnWindow(&mime);
    QCOMPARE(WidgetState(*m_window).dropUrls(), urls);
    QCOMPARE(dropped.count(), 1);
    QVERIFY(!result.first);
    QCOMPARE(result.second, Qt::IgnoreAction);

    QMimeData empty;
    // An empty URL list sends no signal and leaves the stored URLs empty.
    empty.setUrls({});
    dropOnWindow(&empty);
    QCOMPARE(dropped.count(), 1);
    QVERIFY(WidgetState(*m_window).dropUrls().isEmpty());
}

FENROT_TEST_MAIN(TestDrop)
#include "tst_drop.moc"
