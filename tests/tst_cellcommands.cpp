#include "support/cellfixture.h"
#include "support/logreader.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"

#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/cwidgetaction.h"
#include "dialogs/xlineedit.h"
#include "dialogs/xmsgbox.h"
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
#include <QPushButton>
#include <QReadLocker>
#include <QSemaphore>
#include <QTimer>
#include <QWidgetAction>
#include <QWindow>
#include <QWriteLocker>

#include <functional>
#include <memory>

using namespace fenrot::test;

namespace {

// What a menu showed: its visible rows' texts, top to bottom, and the
// opacity row's percentage when shown.
struct MenuView
{
    bool shown = false;
    QStringList rows;
    QString opacity;
};

MenuView viewOf(XQMenu* menu)
{
    MenuView view;
    view.shown = menu->isVisible();
    const QList<CWidgetAction*> rows = {menu->m_pNewNodeWidget,    menu->m_pOpacityWidget,
                                        menu->m_pRenameNodeWidget, menu->m_pLockMoveNodeTreeWidget,
                                        menu->m_pRemoveNodeWidget, menu->m_pCopyFileWidget,
                                        menu->m_pCutFileWidget};
    for (CWidgetAction* row : rows) {
        if (!row->isVisible()) {
            continue;
        }
        QLabel* text = nullptr;
        for (QLabel* label : row->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                text = label;
                break;
            }
        }
        view.rows.append(text ? text->text() : QString());
        if (row == menu->m_pOpacityWidget) {
            view.opacity = row->findChildren<QLabel*>().value(1)->text();
        }
    }
    return view;
}

class CellWindow
{
public:
    CellWindow() : widget(false, 0)
    {
        // The offscreen platform activates every window it shows: a busy
        // prompt an earlier case's save left queued would show after this
        // window and keep the activation. Shown first, it hands it on.
        QCoreApplication::sendPostedEvents();
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
        // The rename field takes the keyboard only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&widget));
    }
    ~CellWindow()
    {
        QTRY_VERIFY(!XNodeFileManager::isBusy());
        WidgetState(widget).pEditNode() = nullptr;
        qDeleteAll(WidgetState(widget).xHexagonTreeList());
    }
    // A right-click at the node's centre, through the window as the platform
    // delivers it; act runs while the menu is open (the menu is closed after
    // it when still open). False when no menu showed.
    MenuView rightClick(QPointF at, const std::function<void(XQMenu*)>& act = {})
    {
        MenuView view;
        XQMenu* menu = WidgetState(widget).pMenu();
        QTimer::singleShot(0, [&] {
            // Acted on once the popup is the active window, as it is for a user.
            if (!QTest::qWaitFor(
                    [&] {
                        return menu->isVisible() &&
                               QGuiApplication::focusWindow() == menu->windowHandle();
                    },
                    2000)) {
                return;
            }
            view = viewOf(menu);
            if (act) {
                act(menu);
            }
            if (menu->isVisible()) {
                menu->hide();
            }
        });
        const QPoint local = at.toPoint();
        QCursor::setPos(widget.mapToGlobal(local));
        QTest::mouseClick(widget.windowHandle(), Qt::RightButton, Qt::NoModifier, local);
        // Whatever the menu ran, its queued saves are written.
        QTest::qWait(50);
        return view;
    }
    // A click on a row of the open menu, on its text.
    static void clickRow(XQMenu* menu, QWidget* row)
    {
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          row->mapTo(menu, QPoint(50, 17)));
    }
    // Types name into the open rename field and ends the edit as Return does.
    void typeName(const QString& name)
    {
        QTRY_VERIFY(WidgetState(widget).pNodeEdit()->hasFocus());
        WidgetState(widget).pNodeEdit()->setText(name);
        QTest::keyClick(WidgetState(widget).pNodeEdit(), Qt::Key_Return);
    }
    QJsonArray savedCells()
    {
        // The saves asked for so far are queued, then written.
        QCoreApplication::processEvents();
        (void)QTest::qWaitFor([] { return !XNodeFileManager::isBusy(); }, 10000);
        return QJsonDocument::fromJson(readFile(configPath())).array();
    }

    Widget widget;
    CellFixture cells{&widget};
};

// A job that keeps the engine busy until the test lets it end.
class HeldJob : public XFileThreadItem
{
public:
    HeldJob(Widget* window, QSemaphore* release)
        : XFileThreadItem(window, OType_None), m_pRelease(release)
    {
    }
    void run() override { m_pRelease->acquire(); }

private:
    QSemaphore* m_pRelease;
};

// Closes every message box that opens while it lives and records the text of
// the last.
class BoxAnswer
{
public:
    BoxAnswer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<XMsgBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            ++count;
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    text = label->text();
                }
            }
            box->done(0);
        });
        m_timer.start();
    }
    QString text;
    int count = 0;

private:
    QTimer m_timer;
};

} // namespace

class TestCellCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void menuRowsPerNodeKind();
    void menuRefusedWhileBusy();
    void menuRaisesTheHitCell();
    void newCellsAreNumberedAndOpenTheirName();
    void nameCleaning_data();
    void nameCleaning();
    void refusedNames_data();
    void refusedNames();
    void secondEndOfEditOnlyLogs();
    void renameDirOnRealFolders();
    void pinToggles();
    void opacityChangesTheWholeCellAndSaves();
};

void TestCellCommands::init()
{
    QDir(TestEnv::instance().configDir()).removeRecursively();
    QVERIFY(QDir().mkpath(TestEnv::instance().configDir()));
}

void TestCellCommands::menuRowsPerNodeKind()
{
    CellWindow w;
    const QString newCell = QString::fromUtf8("新建收纳格");
    XHexagonTree* work = w.cells.cell("Work", QPoint(200, 200));
    XHexagon* file = w.cells.member(work, 4, "a.txt");
    work->getRootNode()->setBackgroundOpacity(0.7);

    MenuView root = w.rightClick(work->getRootNode()->getHeartpos());
    QVERIFY(root.shown);
    QCOMPARE(root.rows,
             (QStringList{newCell, QString::fromUtf8("透明度"), QString::fromUtf8("重命名"),
                          QString::fromUtf8("固定于此"), QString::fromUtf8("解散收纳格")}));
    QCOMPARE(root.opacity, QString("70%"));
    QCOMPARE(WidgetState(w.widget).pMenuHitNode(), work->getRootNode());
    QCOMPARE(WidgetState(w.widget).pMenuHitTree(), work);

    MenuView member = w.rightClick(file->getHeartpos());
    QCOMPARE(member.rows, (QStringList{newCell, QString::fromUtf8("释放到桌面"),
                                       QString::fromUtf8("复制"), QString::fromUtf8("剪切")}));
    QCOMPARE(WidgetState(w.widget).pMenuHitNode(), file);

    // A cell whose root names no folder shows the opacity of the node.
    XHexagon* bare = XHexagon::createHexagon(&w.widget, nullptr, QPointF(600, 400), 37);
    bare->setRootNode(false);
    bare->setBackgroundOpacity(0.4);
    auto* rootless = new XHexagonTree(&w.widget, bare);
    {
        QWriteLocker locker(&WidgetState(w.widget).rwLock());
        WidgetState(w.widget).xHexagonTreeList().append(rootless);
    }
    MenuView loose = w.rightClick(bare->getHeartpos());
    QCOMPARE(loose.rows,
             (QStringList{newCell, QString::fromUtf8("透明度"), QString::fromUtf8("释放到桌面"),
                          QString::fromUtf8("复制"), QString::fromUtf8("剪切")}));
    QCOMPARE(loose.opacity, QString("40%"));

    // Collapsed, a hidden member is not hit: no menu, and the menu members
    // are reset.
    work->reduceNode(false);
    MenuView hidden = w.rightClick(file->getHeartpos());
    QVERIFY(!hidden.shown);
    QCOMPARE(WidgetState(w.widget).pMenuHitNode(), nullptr);
    QCOMPARE(WidgetState(w.widget).pMenuHitTree(), nullptr);
    QVERIFY(!w.rightClick(QPointF(700, 500)).shown);
}

void TestCellCommands::menuRefusedWhileBusy()
{
    CellWindow w;
    XHexagonTree* work = w.cells.cell("Work", QPoint(200, 200));
    WidgetState(w.widget).pMenuHitNode() = work->getRootNode();
    WidgetState(w.widget).pMenuHitTree() = work;
    // The engine busy with a job that waits for the test.
    QSemaphore release;
    XNodeFileManager::appendItem(new HeldJob(&w.widget, &release));
    QVERIFY(XNodeFileManager::isBusy());
    bool shown = true;
    const QByteArray log =
        logDuring([&] { shown = w.rightClick(work->getRootNode()->getHeartpos()).shown; });
    release.release();
    QVERIFY(!shown);
    QVERIFY(log.contains(logLine("Normal", "contextMenuEvent is busy!")));
    // Refused before anything: the last menu's node stays.
    QCOMPARE(WidgetState(w.widget).pMenuHitNode(), work->getRootNode());
    QCOMPARE(WidgetState(w.widget).pMenuHitTree(), work);
    QTRY_VERIFY(!XNodeFileManager::isBusy());
    QVERIFY(w.rightClick(work->getRootNode()->getHeartpos()).shown);
}

void TestCellCommands::menuRaisesTheHitCell()
{
    CellWindow w;
    XHexagonTree* a = w.cells.cell("A", QPoint(200, 200));
    XHexagonTree* b = w.cells.cell("B", QPoint(500, 200));
    QCOMPARE(WidgetState(w.widget).xHexagonTreeList(), (QList<XHexagonTree*>{a, b}));
    w.rightClick(b->getRootNode()->getHeartpos());
    QCOMPARE(WidgetState(w.widget).xHexagonTreeList(), (QList<XHexagonTree*>{b, a}));
}

void TestCellCommands::newCellsAreNumberedAndOpenTheirName()
{
    CellWindow w;
    XHexagonTree* work = w.cells.cell("Work", QPoint(200, 200));
    const QPointF at = work->getRootNode()->getHeartpos();
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        w.rightClick(at, [&](XQMenu* menu) { CellWindow::clickRow(menu, menu->m_pNewNodeWidget); });
        // The new cell is in front, centred where the row was clicked, and
        // its name is open for editing over the root.
        XHexagonTree* front = WidgetState(w.widget).xHexagonTreeList().first();
        QVERIFY(front != work);
        XHexagon* root = front->getRootNode();
        names << root->getText();
        QCOMPARE(WidgetState(w.widget).pMenuHitNode(), root);
        QVERIFY(WidgetState(w.widget).pMenuHitTree() &&
                WidgetState(w.widget).pMenuHitTree() != front);
        // Whether the field keeps the keyboard afterwards is the platform's
        // matter (the X test); it was opened with the name.
        QCOMPARE(WidgetState(w.widget).pNodeEdit()->text(), root->getText());
        const QRect field = WidgetState(w.widget).pNodeEdit()->geometry();
        QCOMPARE(field.height(), 20);
        QCOMPARE(field.left(), root->getInnerRect().toRect().left() + 2);
        QCOMPARE(field.right(), root->getInnerRect().toRect().right() - 2);
        QVERIFY(QFileInfo(cellDir(root->getText())).isDir());
        WidgetState(w.widget).pNodeEdit()->hide();
    }
    QCOMPARE(names, (QStringList{QString::fromUtf8("新分类"), QString::fromUtf8("新分类(1)")}));
    QCOMPARE(WidgetState(w.widget).xHexagonTreeList().size(), 3);
    QTRY_COMPARE(w.savedCells().size(), 3);
}

void TestCellCommands::nameCleaning_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::newRow("characters dropped") << "a/b:c"
                                        << "abc";
    QTest::newRow("all eleven") << "W\\/:*?\"<>|\r\nk"
                                << "Wk";
    QTest::newRow("blanks around") << "  Work  "
                                   << "Work";
    QTest::newRow("two dots") << "Work.."
                              << "Work";
    QTest::newRow("dot, blank") << "Work. "
                                << "Work";
    QTest::newRow("blank, dot") << "Work ."
                                << "Work ";
    QTest::newRow("dots inside stay") << "v1.2"
                                      << "v1.2";
    QTest::newRow("Chinese") << QString::fromUtf8("照片") << QString::fromUtf8("照片");
    // Refused silently: the name stays.
    QTest::newRow("only blanks") << "   "
                                 << "Old";
    QTest::newRow("empty") << ""
                           << "Old";
    QTest::newRow("only dots") << "..."
                               << "Old";
    QTest::newRow("blanks and dots") << " .. "
                                     << "Old";
    QTest::newRow("the same") << "Old"
                              << "Old";
    QTest::newRow("dropped to the same") << "O/ld"
                                         << "Old";
}

void TestCellCommands::nameCleaning()
{
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    CellWindow w;
    XHexagonTree* tree = w.cells.cell("Old", QPoint(200, 200));
    XHexagon* root = tree->getRootNode();
    QVERIFY(writeFile(cellDir("Old") + "/kept.txt"));
    w.widget.renameNode(root);
    QCOMPARE(WidgetState(w.widget).pEditNode(), root);
    w.typeName(typed);
    QCOMPARE(root->getText(), folder);
    QVERIFY(QFileInfo(cellDir(folder) + "/kept.txt").isFile());
    QCOMPARE(QDir(TestEnv::instance().configDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{folder});
    QCOMPARE(getNodeFullPath(root->getNodeKey()), cellDir(folder));
    QVERIFY(!WidgetState(w.widget).pNodeEdit()->isVisible());
    // A refused name keeps the edit's node until the field loses the focus.
    QCOMPARE(WidgetState(w.widget).pEditNode(), folder == QLatin1String("Old") ? root : nullptr);
    if (folder != QLatin1String("Old")) {
        const QJsonArray saved = w.savedCells();
        QCOMPARE(saved.first().toObject().value("rootNode").toObject().value("viewText").toString(),
                 folder);
    }
}

void TestCellCommands::refusedNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("boxed");
    QTest::newRow("another cell's name") << "Other" << QString() << true;
    QTest::newRow("own name with a blank") << " Work" << QString() << true;
    QTest::newRow("a folder no cell uses") << "Leftover"
                                           << "Leftover" << true;
    QTest::newRow("the recycle folder") << "recycleDir" << QString() << true;
    QTest::newRow("the recycle folder, present") << "recycleDir"
                                                 << "recycleDir" << true;
    QTest::newRow("the configuration file") << "config.json" << QString() << true;
    QTest::newRow("256 bytes") << QString(86, QChar(0x4e2d)).left(85) + "a" << QString() << true;
    QTest::newRow("a file of that name") << "plain" << QString() << false;
}

void TestCellCommands::refusedNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(bool, boxed);
    CellWindow w;
    XHexagonTree* tree = w.cells.cell("Work", QPoint(200, 200));
    w.cells.cell("Other", QPoint(500, 200));
    QVERIFY(writeFile(cellDir("Work") + "/kept.txt"));
    if (!existing.isEmpty()) {
        QVERIFY(QDir().mkpath(cellDir(existing)));
    }
    QVERIFY(writeFile(cellDir("plain")));
    QVERIFY(writeFile(configPath(), "[]"));
    XHexagon* root = tree->getRootNode();
    w.widget.renameNode(root);
    // The field keeps 60 characters; a longer name must still be refused.
    WidgetState(w.widget).pNodeEdit()->setMaxLength(300);
    BoxAnswer box;
    w.typeName(typed);
    QCOMPARE(box.count, boxed ? 1 : 0);
    QCOMPARE(box.text, boxed ? QString::fromUtf8("同名节点己存在！") : QString());
    QCOMPARE(root->getText(), QString("Work"));
    QCOMPARE(getNodeFullPath(root->getNodeKey()), cellDir("Work"));
    QVERIFY(QFileInfo(cellDir("Work") + "/kept.txt").isFile());
    // Nothing made, nothing moved.
    QStringList folders = {"Other", "Work"};
    if (!existing.isEmpty()) {
        folders << existing;
    }
    folders.sort();
    QStringList present =
        QDir(TestEnv::instance().configDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    present.sort();
    QCOMPARE(present, folders);
    QVERIFY(QFileInfo(cellDir("plain")).isFile());
}

void TestCellCommands::secondEndOfEditOnlyLogs()
{
    CellWindow w;
    XHexagonTree* tree = w.cells.cell("Work", QPoint(200, 200));
    w.widget.renameNode(tree->getRootNode());
    w.typeName("Done");
    QCOMPARE(tree->getRootNodeName(), QString("Done"));
    const QByteArray log = logDuring([&] { w.widget.nodeEditEditingFinished(); });
    QVERIFY(log.contains(logLine("Warning", "MyLog editingFinished editCtrl is NULL!")));
    QCOMPARE(tree->getRootNodeName(), QString("Done"));
    QVERIFY(QFileInfo(cellDir("Done")).isDir());
}

void TestCellCommands::renameDirOnRealFolders()
{
    CellWindow w;
    XHexagonTree* tree = w.cells.cell("Src", QPoint(200, 200));
    const QString key = tree->getRootNode()->getNodeKey();
    QVERIFY(writeFile(cellDir("Src") + "/inner/file.txt"));

    // Renamed with its contents; the maps follow.
    QVERIFY(w.widget.renameDir(key, cellDir("Src"), "Src", "Dst"));
    QVERIFY(!QFileInfo::exists(cellDir("Src")));
    QVERIFY(QFileInfo(cellDir("Dst") + "/inner/file.txt").isFile());
    QCOMPARE(getNodeRealName(key), QString("Dst"));
    QCOMPARE(getNodeFullPath(key), cellDir("Dst"));

    // The same name: nothing to do.
    QVERIFY(w.widget.renameDir(key, cellDir("Dst"), "Dst", "Dst"));
    // A folder of the new name is never replaced.
    QVERIFY(QDir().mkpath(cellDir("Taken")));
    QVERIFY(!w.widget.renameDir(key, cellDir("Dst"), "Dst", "Taken"));
    QVERIFY(QFileInfo(cellDir("Dst") + "/inner/file.txt").isFile());
    // The old folder gone: false, and no new folder is left behind.
    QVERIFY(!w.widget.renameDir(key, cellDir("Gone"), "Gone", "Fresh"));
    QVERIFY(!QFileInfo::exists(cellDir("Fresh")));
    // The old name a file, not a folder.
    QVERIFY(writeFile(cellDir("afile")));
    QVERIFY(!w.widget.renameDir(key, cellDir("afile"), "afile", "Fresh"));
    QVERIFY(!QFileInfo::exists(cellDir("Fresh")));
}

void TestCellCommands::pinToggles()
{
    CellWindow w;
    XHexagonTree* tree = w.cells.cell("Work", QPoint(200, 200));
    const QPointF at = tree->getRootNode()->getHeartpos();
    const QStringList expected = {QString::fromUtf8("解除固定"), QString::fromUtf8("固定于此"),
                                  QString::fromUtf8("解除固定")};
    for (int i = 0; i < 3; ++i) {
        w.rightClick(
            at, [](XQMenu* menu) { CellWindow::clickRow(menu, menu->m_pLockMoveNodeTreeWidget); });
        QCOMPARE(tree->isLockmove(), i % 2 == 0);
        QTRY_COMPARE(w.savedCells()
                         .first()
                         .toObject()
                         .value("rootNode")
                         .toObject()
                         .value("isLockmove")
                         .toBool(),
                     i % 2 == 0);
        MenuView view = w.rightClick(at);
        QCOMPARE(view.rows.value(3), expected.at(i));
    }
}

void TestCellCommands::opacityChangesTheWholeCellAndSaves()
{
    CellWindow w;
    XHexagonTree* tree = w.cells.cell("Work", QPoint(300, 300));
    QList<XHexagon*> members = {w.cells.member(tree, 4, "a.txt"), w.cells.member(tree, 1, "b.txt")};
    tree->reduceNode(false);
    QTRY_VERIFY(!XNodeFileManager::isBusy());
    // Each step saves at once: the file is written while the menu is open.
    const QByteArray log = logDuring([&] {
        w.rightClick(tree->getRootNode()->getHeartpos(), [&](XQMenu* menu) {
            QPushButton* minus = menu->m_pOpacityWidget->findChildren<QPushButton*>().value(0);
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  minus->mapTo(menu, QPoint(12, 12)));
            }
            QVERIFY(menu->isVisible());
            QTRY_VERIFY(!XNodeFileManager::isBusy());
        });
    });
    for (XHexagon* node : QList<XHexagon*>{tree->getRootNode()} + members) {
        QVERIFY(qFuzzyCompare(node->getBackgroundOpacity(), 0.7));
    }
    const QJsonObject cell = w.savedCells().first().toObject();
    QVERIFY(qFuzzyCompare(cell.value("rootNode").toObject().value("nodeopacity").toDouble(), 0.7));
    for (const QJsonValue& member : cell.value("treeMember").toArray()) {
        QVERIFY(qFuzzyCompare(member.toObject().value("nodeopacity").toDouble(), 0.7));
    }
    // One save asked for a step, none through the queued signal.
    QCOMPARE(log.count("appendItem:OType_SaveConfigJson"), 3);
    QCOMPARE(log.count("xsaveConfig() saveConfig"), 0);
}

FENROT_TEST_MAIN(TestCellCommands)
#include "tst_cellcommands.moc"
