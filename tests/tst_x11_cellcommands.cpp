#include "support/testenv.h"
#include "support/x11shape.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/cwidgetaction.h"
#include "dialogs/xlineedit.h"
#include "dialogs/xqmenu.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWriteLocker>
#include <QX11Info>

#include <functional>

using namespace fenrot::test;

namespace {

QString cellDir(const QString& name)
{
    return TestEnv::instance().configDir() + "/" + name;
}

bool xdotool(const QStringList& args)
{
    return QProcess::execute("xdotool", args) == 0;
}

bool clickAt(QPoint global, int button = 1)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click",
                    QString::number(button)});
}

// Another program's window that takes the keyboard when clicked, as the
// desktop does under a window manager.
class OtherWindow : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        ++presses;
        activateWindow();
    }
};

class CellWindow
{
public:
    CellWindow() : widget(false, 0) {}
    ~CellWindow()
    {
        QTRY_VERIFY(!XNodeFileManager::isBusy());
        widget.m_pEditNode = nullptr;
        qDeleteAll(widget.m_xHexagonTreeList);
    }
    bool show()
    {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }
    XHexagonTree* cell(const QString& name, QPoint centre)
    {
        return widget.createTree(name, centre, true);
    }
    XHexagon* member(XHexagonTree* tree, int side, const QString& name)
    {
        XHexagon* node = XHexagon::createHexagon(&widget, nullptr, QPointF(0, 0), 37);
        node->setText(name);
        node->setFullPath(cellDir(tree->getRootNodeName()) + "/" + name);
        QWriteLocker locker(&widget.m_rwLock);
        tree->addNodeToNode(tree->getRootNode(), node, side);
        return node;
    }
    // Until the window takes presses at the node's centre.
    bool takesInputAt(XHexagon* node)
    {
        const QPoint at = node->getHeartpos().toPoint();
        return QTest::qWaitFor([&] { return inputShape(widget.winId()).contains(at); }, 5000);
    }
    QPoint global(XHexagon* node) const
    {
        return widget.mapToGlobal(node->getHeartpos().toPoint());
    }
    // A real right-click at global; act runs inside the open menu's event
    // loop, and the menu is closed after it when still open. False when no
    // menu opened.
    bool rightClick(QPoint at, const std::function<void(XQMenu*)>& act = {})
    {
        XQMenu* menu = widget.m_pMenu;
        bool opened = false;
        bool done = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!menu->isVisible()) {
                return;
            }
            poll.stop();
            opened = true;
            if (act) {
                act(menu);
            }
            if (menu->isVisible()) {
                menu->hide();
            }
            done = true;
        });
        poll.start();
        if (!clickAt(at, 3)) {
            return false;
        }
        // The menu opens on the press; without one, give up after a while.
        (void)QTest::qWaitFor([&] { return done; }, 3000);
        return opened;
    }
    static QPoint rowPoint(QWidget* row, QPoint inRow = QPoint(50, 17))
    {
        return row->mapToGlobal(inRow);
    }
    QJsonArray saved()
    {
        QCoreApplication::processEvents();
        (void)QTest::qWaitFor([] { return !XNodeFileManager::isBusy(); }, 10000);
        QFile file(TestEnv::instance().configDir() + "/config.json");
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    Widget widget;
};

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
    void pinRowToggles();
    void opacityButtonsKeepTheMenuOpen();
};

void TestX11CellCommands::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
}

void TestX11CellCommands::init()
{
    QDir(TestEnv::instance().configDir()).removeRecursively();
    QVERIFY(QDir().mkpath(TestEnv::instance().configDir()));
}

void TestX11CellCommands::menuAtTheCursorWithTheNodesRows()
{
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cell("Work", QPoint(400, 300));
    XHexagon* file = w.member(work, 4, "a.txt");
    QVERIFY(w.takesInputAt(file));

    QPoint shownAt;
    QStringList rows;
    QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
        shownAt = menu->pos();
        rows = visibleRows(menu);
    }));
    QCOMPARE(shownAt, w.global(work->getRootNode()));
    QCOMPARE(rows, (QStringList{"new", "opacity", "rename", "pin", "remove"}));

    QVERIFY(w.rightClick(w.global(file), [&](XQMenu* menu) {
        shownAt = menu->pos();
        rows = visibleRows(menu);
    }));
    QCOMPARE(shownAt, w.global(file));
    QCOMPARE(rows, (QStringList{"new", "remove", "copy", "cut"}));
    QCOMPARE(w.widget.m_pMenuHitNode, file);

    // Over empty space the press reaches the desktop; no menu.
    QVERIFY(!w.rightClick(QPoint(1500, 900)));
}

void TestX11CellCommands::newCellsThenTypedName()
{
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cell("Work", QPoint(400, 300));
    QVERIFY(w.takesInputAt(work->getRootNode()));
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        QPoint rowAt;
        QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
            rowAt = CellWindow::rowPoint(menu->m_pNewNodeWidget);
            QVERIFY(clickAt(rowAt));
            QTRY_VERIFY(!menu->isVisible());
        }));
        XHexagon* root = w.widget.m_xHexagonTreeList.first()->getRootNode();
        // Centred where the row was clicked, with its name open for editing.
        QCOMPARE(w.widget.mapToGlobal(root->getHeartpos().toPoint()), rowAt);
        QTRY_VERIFY(w.widget.m_pNodeEdit->hasFocus());
        QCOMPARE(w.widget.m_pNodeEdit->text(), root->getText());
        names << root->getText();
        if (i == 0) {
            // Leave the first one as it is: Return with the name unchanged.
            QVERIFY(xdotool({"key", "Return"}));
            QTRY_VERIFY(!w.widget.m_pNodeEdit->isVisible());
        }
    }
    QCOMPARE(names, (QStringList{QString::fromUtf8("新分类"), QString::fromUtf8("新分类(1)")}));

    // The second one's name typed over the selected text, then Return.
    XHexagonTree* fresh = w.widget.m_xHexagonTreeList.first();
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(xdotool({"type", "--delay", "20", "Photos"}));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_COMPARE(fresh->getRootNodeName(), QString("Photos"));
    QVERIFY(QFileInfo(cellDir("Photos")).isDir());
    QVERIFY(!QFileInfo::exists(cellDir(QString::fromUtf8("新分类(1)"))));
    QTRY_VERIFY(!w.widget.m_pNodeEdit->isVisible());
    QCOMPARE(w.widget.m_pEditNode, nullptr);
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
    other.setGeometry(1400, 700, 300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    CellWindow w;
    QVERIFY(w.show());
    w.widget.raise();
    XHexagonTree* work = w.cell("Work", QPoint(400, 300));
    QVERIFY(w.takesInputAt(work->getRootNode()));
    QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
        QVERIFY(clickAt(CellWindow::rowPoint(menu->m_pRenameNodeWidget)));
        QTRY_VERIFY(!menu->isVisible());
    }));
    QTRY_VERIFY(w.widget.m_pNodeEdit->hasFocus());
    QCOMPARE(w.widget.m_pEditNode, work->getRootNode());
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(xdotool({"type", "--delay", "20", "Later"}));
    QTRY_COMPARE(w.widget.m_pNodeEdit->text(), QString("Later"));

    // Escape is no key of the field's: the edit stays open, nothing renamed.
    QVERIFY(xdotool({"key", "Escape"}));
    QTest::qWait(200);
    QVERIFY(w.widget.m_pNodeEdit->isVisible());
    QCOMPARE(work->getRootNodeName(), QString("Work"));

    // Another window takes the keyboard: the typed name is applied and the
    // field closes.
    QVERIFY(clickAt(QPoint(1550, 800)));
    QTRY_COMPARE(other.presses, 1);
    QTRY_COMPARE(work->getRootNodeName(), QString("Later"));
    QVERIFY(QFileInfo(cellDir("Later")).isDir());
    QTRY_VERIFY(!w.widget.m_pNodeEdit->isVisible());
    QCOMPARE(w.widget.m_pEditNode, nullptr);
}

void TestX11CellCommands::pinRowToggles()
{
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cell("Work", QPoint(400, 300));
    QVERIFY(w.takesInputAt(work->getRootNode()));
    const QStringList texts = {QString::fromUtf8("固定于此"), QString::fromUtf8("解除固定"),
                               QString::fromUtf8("固定于此")};
    for (int i = 0; i < 3; ++i) {
        QString text;
        QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
            QLabel* label = menu->m_pLockMoveNodeTreeWidget->findChild<QLabel*>();
            text = label->text();
            QVERIFY(clickAt(CellWindow::rowPoint(menu->m_pLockMoveNodeTreeWidget)));
            QTRY_VERIFY(!menu->isVisible());
        }));
        QCOMPARE(text, texts.at(i));
        QCOMPARE(work->isLockmove(), i % 2 == 0);
        QTRY_COMPARE(
            w.saved().first().toObject().value("rootNode").toObject().value("isLockmove").toBool(),
            i % 2 == 0);
    }
}

void TestX11CellCommands::opacityButtonsKeepTheMenuOpen()
{
    CellWindow w;
    QVERIFY(w.show());
    XHexagonTree* work = w.cell("Work", QPoint(400, 300));
    QList<XHexagon*> nodes = {work->getRootNode(), w.member(work, 4, "a.txt"),
                              w.member(work, 1, "b.txt")};
    QVERIFY(w.takesInputAt(work->getRootNode()));
    QVERIFY(w.rightClick(w.global(work->getRootNode()), [&](XQMenu* menu) {
        const QList<QPushButton*> buttons = menu->m_pOpacityWidget->findChildren<QPushButton*>();
        const QPoint minus = buttons.value(0)->mapToGlobal(QPoint(12, 12));
        const QPoint plus = buttons.value(1)->mapToGlobal(QPoint(12, 12));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(clickAt(minus));
        }
        QVERIFY(clickAt(plus));
        QTRY_COMPARE(menu->opacityPercent(), 80.0);
        QTest::qWait(100);
        QVERIFY(menu->isVisible());
        for (XHexagon* node : nodes) {
            QVERIFY(qFuzzyCompare(node->getBackgroundOpacity(), 0.8));
        }
        // Saved while the menu is still open.
        const QJsonObject cell = w.saved().first().toObject();
        QVERIFY(
            qFuzzyCompare(cell.value("rootNode").toObject().value("nodeopacity").toDouble(), 0.8));
        for (const QJsonValue& member : cell.value("treeMember").toArray()) {
            QVERIFY(qFuzzyCompare(member.toObject().value("nodeopacity").toDouble(), 0.8));
        }
    }));
}

FENROT_TEST_MAIN(TestX11CellCommands)
#include "tst_x11_cellcommands.moc"
