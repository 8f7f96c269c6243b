/*
 * Drives a real cell window under X11 with pointer and key input sent through xdotool, and checks
 * what a cell's right-click menu does: where it opens, which rows it shows, and how its new,
 * rename, pin, remove, cut and opacity rows change the nodes, the folders on disk and the saved
 * JSON config. CellWindow pairs the Widget with a CellFixture. Its rightClick runs a test's
 * callback from a polling timer while the menu is open, so each test acts on the open menu from
 * inside it. init empties the config directory before every test, and saved waits for the file
 * manager to go idle before reading the config back.
 */
#include "support/boxclick.h"
#include "support/cellfixture.h"
#include "support/logreader.h"
#include "support/queuedjobs.h"
#include "support/standinopener.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"
#include "support/x11shape.h"
#include "support/xdotool.h"

#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/cwidgetaction.h"
#include "dialogs/xlineedit.h"
#include "dialogs/xqmenu.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QX11Info>

#include <functional>
#include <optional>

using namespace fenrot::test;

namespace {

// Presses at from, moves in steps to to, lets go.
bool drag(QPoint from, QPoint to)
{
    // The press is sent only once the pointer has reached from, and ok chains every later step so
    // that one failed move skips the rest.
    bool ok = movePointer(from) && xdotool({"mousedown", "1"});
    // Eight equal steps: from (0, 0) to (120, 60), step 4 lands on (480, 240) / 8 = (60, 30) and
    // step 8 lands exactly on to.
    for (int i = 1; ok && i <= 8; ++i) {
        ok = movePointer(from + (to - from) * i / 8);
    }
    // mouseup is sent even after a failed move so the button is not left held for later tests, but
    // a failure is still reported.
    return xdotool({"mouseup", "1"}) && ok;
}

// The text of a command row (its other label holds the icon).
QString rowText(QWidget* row)
{
    QString text;
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        text += label->text();
    }
    return text;
}

// Another program's window that takes the keyboard when clicked, as the
// desktop does under a window manager.
class OtherWindow : public QWidget
{
public:
    // Counts presses that really reached this window; a test compares it to show that a click went
    // past the cell window to the one below.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        ++presses;
        // Taking activation moves keyboard focus away from the cell window, which is how
        // escapeAndClickElsewhere makes the open name field lose focus.
        activateWindow();
    }
};

class CellWindow
{
public:
    CellWindow() : widget(false, 0) {}
    ~CellWindow()
    {
        // Waits for queued file jobs before the trees they act on are deleted below.
        QTRY_VERIFY(!XNodeFileManager::isBusy());
        // The edit-node pointer is cleared first, so the widget keeps no pointer into a tree
        // deleted on the next line.
        WidgetState(widget).pEditNode() = nullptr;
        // Every tree still in the widget's list is deleted here, including cells the menu created
        // during the test.
        qDeleteAll(WidgetState(widget).xHexagonTreeList());
    }
    bool show()
    {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }
    // A file written at path (holding its name) and dropped on the cell as a
    // drop does: a desktop file moves into the cell folder.
    XHexagon* store(XHexagonTree* tree, const QString& path)
    {
        // The file holds its own name, so .../a.txt contains "a.txt"; readFile checks this after a
        // release puts it back. A failed write gives nullptr.
        if (!writeFile(path, getFileNameOfPath(path).toUtf8())) {
            return nullptr;
        }
        XHexagon* node = cells.drop(tree->getRootNode(), path);
        widget.update();
        return node;
    }
    // Until the window takes presses at the node's centre.
    bool takesInputAt(XHexagon* node)
    {
        // The heart position is in widget coordinates, the same frame the window's input shape is
        // checked in.
        const QPoint at = node->getHeartpos().toPoint();
        // Polls up to 5000 ms. Tests call this before real clicks, because a press outside the
        // input shape passes through to whatever lies below.
        return QTest::qWaitFor([&] { return inputShape(widget.winId()).contains(at); }, 5000);
    }
    QPoint global(XHexagon* node) const
    {
        // xdotool works in screen coordinates, so node centres are mapped to global points before
        // clicking.
        return widget.mapToGlobal(node->getHeartpos().toPoint());
    }
    // A real right-click at global; act runs inside the open menu's event
    // loop, and the menu is closed after it when still open. False when no
    // menu opened.
    bool rightClick(QPoint at, const std::function<void(XQMenu*)>& act = {})
    {
        // The menu is fetched before the click, so this relies on the widget showing this same
        // XQMenu object.
        XQMenu* menu = WidgetState(widget).pMenu();
        bool opened = false;
        bool done = false;
        // The timer fires in whatever event loop is spinning, including the menu's own, which is
        // how act reaches the menu while it is open.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!menu->isVisible()) {
                return;
            }
            // Stopped before act runs, since act may spin nested loops through QTRY macros, and
            // the handler must not run a second time.
            poll.stop();
            opened = true;
            if (act) {
                act(menu);
            }
            // act may already have closed the menu by clicking a row; it is hidden here only when
            // still shown.
            if (menu->isVisible()) {
                menu->hide();
            }
            // A failed QVERIFY inside act returns from act alone, so done is still set and the
            // failure is reported by the test afterwards.
            done = true;
        });
        poll.start();
        // Button 3 is the right button in X numbering.
        if (!clickAt(at, 3)) {
            return false;
        }
        // The menu opens on the press; without one, give up after a while.
        (void)QTest::qWaitFor([&] { return done; }, 3000);
        // The wait's result is ignored and opened is returned, so a menu that never shows within
        // 3000 ms yields false, which the empty-space check expects.
        return opened;
    }
    static QPoint rowPoint(QWidget* row, QPoint inRow = QPoint(50, 17))
    {
        return row->mapToGlobal(inRow);
    }
    QJsonArray saved()
    {
        // Pending events are delivered, then the file manager gets up to 10 s to go idle; a
        // timeout is ignored and the file is read as it stands.
        QCoreApplication::processEvents();
        (void)QTest::qWaitFor([] { return !XNodeFileManager::isBusy(); }, 10000);
        QFile file(configPath());
        // A missing or unreadable file gives empty bytes, and fromJson of those gives an empty
        // array, so a test sees no cells rather than an error.
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    // Members are built in declaration order, so the widget exists before cells takes its address,
    // and cells is destroyed first.
    Widget widget;
    CellFixture cells{&widget};
};

// Returns tags for the visible rows in the fixed order of this list, so comparisons depend on that
// order and not on the menu's layout.
QStringList visibleRows(XQMenu* menu)
{
    QStringList names;
    const QList<QPair<QWidget*, QString>> rows = {
        {menu->m_pNewNodeWidget, "new"},       {menu->m_pOpacityWidget, "opacity"},
        {menu->m_pRenameNodeWidget, "rename"}, {menu->m_pLockMoveNodeTreeWidget, "pin"},
        {menu->m_pRemoveNodeWidget, "remove"}, {menu->m_pCopyFileWidget, "copy"},
        {menu->m_pCutFileWidget, "cut"}};
    for (const auto& row : rows) {
        if (row.first->isVisible()) {
            names << row.second;
        }
    }
    return names;
}

} // namespace

class TestX11CellCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void menuAtTheCursorWithTheNodesRows();
    void newCellsThenTypedName();
    void escapeAndClickElsewhere();
    void pinBlocksADragAndTheRowToggles();
    void removeRowReleasesThenDissolves();
    void cutFileGoneWhileTheMenuRunsIsRemovedOnce_data();
    void cutFileGoneWhileTheMenuRunsIsRemovedOnce();
    void membersFollowARenamedFolder();
    void opacityButtonsKeepTheMenuOpen();
};

void TestX11CellCommands::initTestCase()
{
    // Every test needs X11 for input shapes and xdotool events.
    QVERIFY(QX11Info::isPlatformX11());
}

void TestX11CellCommands::init()
{
    // Removing and recreating the config directory means no test loads cells saved by an earlier
    // one, and saved starts from nothing.
    QDir(TestEnv::instance().configDir()).removeRecursively();
    QVERIFY(QDir().mkpath(TestEnv::instance().configDir()));
}

void TestX11CellCommands::menuAtTheCursorWithTheNodesRows()
{
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cells.cell("Work", QPoint(400, 300));
    XHexagon* file = w.cells.member(work, 4, "a.txt");
    QVERIFY(w.takesInputAt(file));

    QPoint shownAt;
    QStringList rows;
    QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
        shownAt = menu->pos();
        rows = visibleRows(menu);
    }));
    // The menu's top-left corner lands on the clicked point itself.
    QCOMPARE(shownAt, w.global(work->getRootNode()));
    // The root's menu has the cell rows; a member's menu, below, swaps opacity, rename and pin for
    // copy and cut.
    QCOMPARE(rows, (QStringList{"new", "opacity", "rename", "pin", "remove"}));

    QVERIFY(w.rightClick(w.global(file), [&](XQMenu* menu) {
        shownAt = menu->pos();
        rows = visibleRows(menu);
    }));
    QCOMPARE(shownAt, w.global(file));
    QCOMPARE(rows, (QStringList{"new", "remove", "copy", "cut"}));
    // The member under the cursor is recorded as the menu's hit node.
    QCOMPARE(WidgetState(w.widget).pMenuHitNode(), file);

    // Over empty space the press reaches the desktop; no menu.
    QVERIFY(!w.rightClick(QPoint(1500, 900)));
}

void TestX11CellCommands::newCellsThenTypedName()
{
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cells.cell("Work", QPoint(400, 300));
    QVERIFY(w.takesInputAt(work->getRootNode()));
    QStringList names;
    // Two rounds, each making a new cell from Work's menu; the first is left with its default
    // name.
    for (int i = 0; i < 2; ++i) {
        QPoint rowAt;
        QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
            rowAt = CellWindow::rowPoint(menu->m_pNewNodeWidget);
            QVERIFY(clickAt(rowAt));
            QTRY_VERIFY(!menu->isVisible());
        }));
        // The newest cell is the first entry of the list, so first() is the tree just made.
        XHexagon* root = WidgetState(w.widget).xHexagonTreeList().first()->getRootNode();
        // Centred where the row was clicked, with its name open for editing.
        QCOMPARE(w.widget.mapToGlobal(root->getHeartpos().toPoint()), rowAt);
        QTRY_VERIFY(WidgetState(w.widget).pNodeEdit()->hasFocus());
        // The field opens holding the cell's current name.
        QCOMPARE(WidgetState(w.widget).pNodeEdit()->text(), root->getText());
        names << root->getText();
        if (i == 0) {
            // Leave the first one as it is: Return with the name unchanged.
            QVERIFY(xdotool({"key", "Return"}));
            QTRY_VERIFY(!WidgetState(w.widget).pNodeEdit()->isVisible());
        }
    }
    // The second default name is the first one with (1) appended, as the first name is already
    // taken.
    QCOMPARE(names, (QStringList{QString::fromUtf8("新分类"), QString::fromUtf8("新分类(1)")}));

    // The second one's name typed over the selected text, then Return.
    XHexagonTree* fresh = WidgetState(w.widget).xHexagonTreeList().first();
    // ctrl+a selects the whole field, so the typed text replaces the default name.
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(xdotool({"type", "--delay", "20", "Photos"}));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_COMPARE(fresh->getRootNodeName(), QString("Photos"));
    // Renaming the root renames the cell's folder; the folder under the old default name no longer
    // exists.
    QVERIFY(QFileInfo(cellDir("Photos")).isDir());
    QVERIFY(!QFileInfo::exists(cellDir(QString::fromUtf8("新分类(1)"))));
    QTRY_VERIFY(!WidgetState(w.widget).pNodeEdit()->isVisible());
    // The edit pointer is cleared once the edit ends.
    QCOMPARE(WidgetState(w.widget).pEditNode(), nullptr);
    QStringList saved;
    for (const QJsonValue& cell : w.saved()) {
        saved << cell.toObject().value("rootNode").toObject().value("viewText").toString();
    }
    // The second right-click brought Work to the front before its new cell.
    QCOMPARE(saved, (QStringList{"Photos", "Work", QString::fromUtf8("新分类")}));
}

void TestX11CellCommands::escapeAndClickElsewhere()
{
    OtherWindow other;
    // (1550, 800), clicked later, lies inside this 300 by 200 window at (1400, 700) and well away
    // from Work at (400, 300).
    other.setGeometry(1400, 700, 300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    CellWindow w;
    QVERIFY(w.show());
    // Even above the other window, the cell window lets the later click through, since that point
    // lies outside its input shape.
    w.widget.raise();
    XHexagonTree* work = w.cells.cell("Work", QPoint(400, 300));
    QVERIFY(w.takesInputAt(work->getRootNode()));
    QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
        QVERIFY(clickAt(CellWindow::rowPoint(menu->m_pRenameNodeWidget)));
        QTRY_VERIFY(!menu->isVisible());
    }));
    QTRY_VERIFY(WidgetState(w.widget).pNodeEdit()->hasFocus());
    QCOMPARE(WidgetState(w.widget).pEditNode(), work->getRootNode());
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(xdotool({"type", "--delay", "20", "Later"}));
    // The typed text reaches the field before Escape is tried.
    QTRY_COMPARE(WidgetState(w.widget).pNodeEdit()->text(), QString("Later"));

    // Escape is no key of the field's: the edit stays open, nothing renamed.
    QVERIFY(xdotool({"key", "Escape"}));
    // Gives Escape time to act before checking that it did nothing.
    QTest::qWait(200);
    QVERIFY(WidgetState(w.widget).pNodeEdit()->isVisible());
    QCOMPARE(work->getRootNodeName(), QString("Work"));

    // Another window takes the keyboard: the typed name is applied and the
    // field closes.
    QVERIFY(clickAt(QPoint(1550, 800)));
    // The other window got exactly one press, so the click did not land on the cell window.
    QTRY_COMPARE(other.presses, 1);
    QTRY_COMPARE(work->getRootNodeName(), QString("Later"));
    QVERIFY(QFileInfo(cellDir("Later")).isDir());
    QTRY_VERIFY(!WidgetState(w.widget).pNodeEdit()->isVisible());
    QCOMPARE(WidgetState(w.widget).pEditNode(), nullptr);
}

void TestX11CellCommands::pinBlocksADragAndTheRowToggles()
{
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cells.cell("Work", QPoint(400, 300));
    XHexagon* root = work->getRootNode();
    QVERIFY(w.takesInputAt(root));
    const QStringList texts = {QString::fromUtf8("固定于此"), QString::fromUtf8("解除固定"),
                               QString::fromUtf8("固定于此")};
    for (int i = 0; i < 3; ++i) {
        QString text;
        QVERIFY(w.rightClick(w.global(root), [&](XQMenu* menu) {
            text = rowText(menu->m_pLockMoveNodeTreeWidget);
            QVERIFY(clickAt(CellWindow::rowPoint(menu->m_pLockMoveNodeTreeWidget)));
            QTRY_VERIFY(!menu->isVisible());
        }));
        // Even rounds pin and odd rounds unpin; texts holds the caption the row shows before each
        // click.
        const bool pinned = i % 2 == 0;
        QCOMPARE(text, texts.at(i));
        QCOMPARE(work->isLockmove(), pinned);
        // The pin state also reaches the saved root entry as isLockmove.
        QTRY_COMPARE(
            w.saved().first().toObject().value("rootNode").toObject().value("isLockmove").toBool(),
            pinned);

        // A drag of the root moves the cell only while it is not pinned.
        QTest::qWait(500); // no double click with the row's click
        // The shift is added to the start position, so a root at (400, 300) would end at (520,
        // 360) unless pinned.
        const QPointF from = root->getHeartpos();
        const QPoint shift(120, 60);
        QVERIFY(drag(w.global(root), w.global(root) + shift));
        QTest::qWait(450);
        QTRY_COMPARE(root->getHeartpos(), pinned ? from : from + shift);
        // The input shape follows the root wherever it ends, so the next round's right-click hits
        // it.
        QVERIFY(w.takesInputAt(root));
    }
}

void TestX11CellCommands::removeRowReleasesThenDissolves()
{
    CellWindow w;
    QVERIFY(w.show());
    // A window left without cells ends the program: this one stays.
    w.cells.cell("Keep", QPoint(1200, 700));
    XHexagonTree* work = w.cells.cell("Work", QPoint(400, 300));
    // A file from the desktop moves into the cell folder, so the desktop copy is gone afterwards.
    QPointer<XHexagon> first = w.store(work, desktop() + "/a.txt");
    QPointer<XHexagon> second = w.store(work, desktop() + "/b.txt");
    QVERIFY(first && second);
    QCOMPARE(namesIn(cellDir("Work")), (QStringList{"a.txt", "b.txt"}));
    QVERIFY(!QFileInfo::exists(desktop() + "/a.txt"));
    QVERIFY(w.takesInputAt(first));
    // Builds one "root:member,member" string per saved cell, as in "Work:b.txt", or "Keep:" for a
    // cell with no members.
    auto savedCells = [&w] {
        QStringList cells;
        for (const QJsonValue& cell : w.saved()) {
            const QJsonObject object = cell.toObject();
            QStringList members;
            for (const QJsonValue& member : object.value("treeMember").toArray()) {
                members << member.toObject().value("viewText").toString();
            }
            cells << object.value("rootNode").toObject().value("viewText").toString() + ":" +
                         members.join(',');
        }
        return cells;
    };
    // Returns a menu action that records the remove row's caption, then clicks it; the caption
    // differs between a member's menu and a root's.
    auto clickRemoveRow = [](QString* text) {
        return [text](XQMenu* menu) {
            *text = rowText(menu->m_pRemoveNodeWidget);
            QVERIFY(clickAt(CellWindow::rowPoint(menu->m_pRemoveNodeWidget)));
            QTRY_VERIFY(!menu->isVisible());
        };
    };

    // A member's row puts its file back on the desktop.
    QString text;
    QVERIFY(w.rightClick(w.global(first), clickRemoveRow(&text)));
    QCOMPARE(text, QString::fromUtf8("释放到桌面"));
    // The QPointer turns null once the node object is deleted.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(readFile(desktop() + "/a.txt"), QByteArray("a.txt"));
    QCOMPARE(namesIn(cellDir("Work")), QStringList{"b.txt"});
    // The released member is gone from Work's saved entry; Keep stays with no members.
    QTRY_COMPARE(savedCells(), (QStringList{"Work:b.txt", "Keep:"}));

    // The root's row, confirmed: the members go back and the empty cell stays.
    QTest::qWait(500);
    {
        // The BoxClick lives only for this block, and its count must be 1 before it goes.
        BoxClick confirm(QStringLiteral("确定"));
        QVERIFY(w.rightClick(w.global(work->getRootNode()), clickRemoveRow(&text)));
        QCOMPARE(text, QString::fromUtf8("解散收纳格"));
        QTRY_VERIFY(second.isNull());
        QCOMPARE(confirm.count, 1);
    }
    QCOMPARE(readFile(desktop() + "/b.txt"), QByteArray("b.txt"));
    QVERIFY(namesIn(cellDir("Work")).isEmpty());
    // Two cells remain: Keep and the emptied Work.
    QCOMPARE(WidgetState(w.widget).xHexagonTreeList().size(), 2);
    QTRY_COMPARE(savedCells(), (QStringList{"Work:", "Keep:"}));

    // Once more on the lone root: its folder goes to the trash, the cell goes.
    QTest::qWait(500);
    {
        BoxClick confirm(QStringLiteral("确定"));
        QVERIFY(w.rightClick(w.global(work->getRootNode()), clickRemoveRow(&text)));
        // Only Keep remains in the list.
        QTRY_COMPARE(WidgetState(w.widget).xHexagonTreeList().size(), 1);
        QCOMPARE(confirm.count, 1);
    }
    QVERIFY(!QFileInfo::exists(cellDir("Work")));
    // The trashed folder lands under the test home's freedesktop trash directory.
    QVERIFY(QFileInfo(TestEnv::instance().home() + "/.local/share/Trash/files/Work").isDir());
    QTRY_COMPARE(savedCells(), QStringList{"Keep:"});
    // Released files are deleted so no later test finds them on the desktop.
    QFile::remove(desktop() + "/a.txt");
    QFile::remove(desktop() + "/b.txt");
}

void TestX11CellCommands::cutFileGoneWhileTheMenuRunsIsRemovedOnce_data()
{
    QTest::addColumn<bool>("dissolve");
    // Removes the cut node through its own release row, or through its cell's dissolve row, which
    // asks for confirmation.
    QTest::newRow("release row on the cut node") << false;
    QTest::newRow("dissolve row on its cell") << true;
}

void TestX11CellCommands::cutFileGoneWhileTheMenuRunsIsRemovedOnce()
{
    QFETCH(bool, dissolve);
    CellWindow w;
    QVERIFY(w.show());
    w.cells.cell("Keep", QPoint(1200, 700));
    XHexagonTree* work = w.cells.cell("Work", QPoint(400, 300));
    QPointer<XHexagon> cut = w.store(work, desktop() + "/cut.txt");
    QPointer<XHexagon> other = w.store(work, desktop() + "/other.txt");
    QVERIFY(cut && other);
    QVERIFY(w.takesInputAt(cut));
    QVERIFY(w.rightClick(w.global(cut), [](XQMenu* menu) {
        QVERIFY(clickAt(CellWindow::rowPoint(menu->m_pCutFileWidget)));
        QTRY_VERIFY(!menu->isVisible());
    }));
    const QString path = cellDir("Work") + "/cut.txt";
    // The cut row records the file's path inside the cell folder.
    QTRY_COMPARE(WidgetState(w.widget).strCutFilePath(), path);
    // A pause so the next right-click is not taken as part of a double click with the row's click.
    QTest::qWait(500);

    std::optional<BoxClick> confirm;
    if (dissolve) {
        // Only the dissolve row opens a confirmation box, so a BoxClick exists only then.
        confirm.emplace(QStringLiteral("确定"));
    }
    // -1 shows that act never ran.
    int pendingAfterRow = -1;
    QVERIFY(w.rightClick(w.global(dissolve ? work->getRootNode() : cut.data()), [&](XQMenu* menu) {
        // Pasted elsewhere while the menu is open: the
        // watch's removal waits for the menu's lock.
        QVERIFY(QFile::remove(path));
        // Waits until the file manager holds a safe-delete job for the cut node, caused by the
        // file's removal.
        QTRY_VERIFY(XNodeFileManager::hasNodeJob(cut, OType_SafeDeleteNode));
        QVERIFY(clickAt(CellWindow::rowPoint(menu->m_pRemoveNodeWidget)));
        QTRY_VERIFY(!menu->isVisible());
        // After the row's click, no further safe-delete job for the node is waiting in the queue.
        pendingAfterRow = queuedJobs(cut, OType_SafeDeleteNode);
    }));
    // The dissolve's releases run on the worker after the cut node's removal.
    waitIdle();
    // The watch's removal is the node's only one.
    QCOMPARE(pendingAfterRow, 0);
    QTRY_VERIFY(cut.isNull());
    // The other member is released only when the whole cell dissolves.
    QCOMPARE(other.isNull(), dissolve);
    if (dissolve) {
        QCOMPARE(confirm->count, 1);
        QCOMPARE(readFile(desktop() + "/other.txt"), QByteArray("other.txt"));
    }
    QVERIFY(!QFileInfo::exists(desktop() + "/cut.txt"));
    // Called for its wait on the file jobs before the desktop file is removed.
    w.saved();
    QFile::remove(desktop() + "/other.txt");
}

void TestX11CellCommands::membersFollowARenamedFolder()
{
    StandInOpener opener(TestEnv::instance().makeScratchDir("opener"));
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cells.cell("Work", QPoint(400, 300));
    // Stored with no file name on record, as an entry of a hand-written
    // config.json can be: only the full path leads to its file.
    XHexagon* unnamed = w.cells.member(work, 1, "notes.txt");
    // The file is written straight into the cell folder, not moved there by a drop.
    QVERIFY(writeFile(cellDir("Work") + "/notes.txt"));
    XHexagon* dropped = w.store(work, desktop() + "/plan.txt");
    // A file that stayed where it was is no file of the folder.
    const QString elsewhere = TestEnv::instance().documentsDir() + "/Work/report.txt";
    // A file outside the desktop stays where it is, so its node keeps that path.
    XHexagon* outside = w.store(work, elsewhere);
    QVERIFY(dropped && outside);
    QVERIFY(w.takesInputAt(work->getRootNode()));

    // Captures the log written while the rename and the following save run.
    const QByteArray log = logDuring([&] {
        QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
            QVERIFY(clickAt(CellWindow::rowPoint(menu->m_pRenameNodeWidget)));
            QTRY_VERIFY(!menu->isVisible());
        }));
        QTRY_VERIFY(WidgetState(w.widget).pNodeEdit()->hasFocus());
        QVERIFY(xdotool({"key", "ctrl+a"}));
        QVERIFY(xdotool({"type", "--delay", "20", "Projects"}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_COMPARE(work->getRootNodeName(), QString("Projects"));
        w.saved();
    });
    // The dropped and the unnamed members now point into the renamed folder; the outside one is
    // unchanged.
    QCOMPARE(dropped->getFullPath(), cellDir("Projects") + "/plan.txt");
    QCOMPARE(unnamed->getFullPath(), cellDir("Projects") + "/notes.txt");
    QCOMPARE(outside->getFullPath(), elsewhere);
    // The save found every file where its node says.
    QVERIFY2(!log.contains("getConfigFullPath file is not exits!"), log.constData());

    // A pause so the double click is not merged with earlier clicks.
    QTest::qWait(500);
    QVERIFY(movePointer(w.global(unnamed)));
    // The double click opens the unnamed member's file under its new folder, seen through the
    // opener.
    QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened(), QStringList{cellDir("Projects") + "/notes.txt"},
                              10000);
}

void TestX11CellCommands::opacityButtonsKeepTheMenuOpen()
{
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cells.cell("Work", QPoint(400, 300));
    // The root and two members, all of which must take the menu's opacity.
    QList<XHexagon*> nodes = {work->getRootNode(), w.cells.member(work, 4, "a.txt"),
                              w.cells.member(work, 1, "b.txt")};
    QVERIFY(w.takesInputAt(work->getRootNode()));
    QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
        const QList<QPushButton*> buttons = menu->m_pOpacityWidget->findChildren<QPushButton*>();
        const QPoint minus = buttons.value(0)->mapToGlobal(QPoint(12, 12));
        const QPoint plus = buttons.value(1)->mapToGlobal(QPoint(12, 12));
        // Three presses of minus and one of plus; the check below expects 80 percent, which the
        // nodes hold as 0.8.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(clickAt(minus));
        }
        QVERIFY(clickAt(plus));
        QTRY_COMPARE(menu->opacityPercent(), 80.0);
        // A short wait shows the button clicks did not close the menu.
        QTest::qWait(100);
        QVERIFY(menu->isVisible());
        for (XHexagon* node : nodes) {
            QVERIFY(qFuzzyCompare(node->getBackgroundOpacity(), 0.8));
        }
        // Saved while the menu is still open.
        const QJsonObject cell = w.saved().first().toObject();
        QVERIFY(
            qFuzzyCompare(cell.value("rootNode").toObject().value("nodeopacity").toDouble(), 0.8));
        // Each saved member carries the same 0.8 as the root.
        for (const QJsonValue& member : cell.value("treeMember").toArray()) {
            QVERIFY(qFuzzyCompare(member.toObject().value("nodeopacity").toDouble(), 0.8));
        }
    }));
}

FENROT_TEST_MAIN(TestX11CellCommands)
#include "tst_x11_cellcommands.moc"
