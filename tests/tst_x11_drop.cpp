// Real drags from another process onto a cell, under a real X server: the
// drag-source program offers the items over XDND, xdotool moves the pointer.

#include "support/boxclick.h"
#include "support/cellfixture.h"
#include "support/dragsource.h"
#include "support/fileholder.h"
#include "support/logreader.h"
#include "support/rawnames.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"
#include "support/xdotool.h"

#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xmsgbox.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QReadLocker>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

using namespace fenrot::test;

namespace {

const QRect kSourceBox(1500, 100, 300, 300);
const QString kInUse = QStringLiteral("拖入文件失败，有文件正在使用中");

// Where the drag reached the main window, as the toolkit reports it.
class DragWatch : public QObject
{
public:
    QPoint lastPos{-1, -1};

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            lastPos = static_cast<QDragMoveEvent*>(event)->pos();
        }
        return false;
    }
};

} // namespace

class TestX11Drop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void desktopFilesMoveOthersStayLinksIgnored();
    void heldFileCancelSkipsOnlyThatFile();
    void heldFileRetryAddsItOnceFree();
    void dropOnEmptySpaceAddsNothing();
    void textOnlyDragIsRefused();
    void collapsedCellExpands();
    void folderUrlEndingInSlash();
    void oddNamesMoveByTheirBytes();

private:
    // How far the drag must be seen to get before the button is let go: to
    // pos, into the window anywhere, or not at all (the window may let the
    // pointer through there).
    enum class Reach
    {
        At,
        Anywhere,
        Maybe
    };
    // Drags the source's items onto the window at pos (window coordinates)
    // and lets go; returns once the source has seen the end of the drag.
    void dragOnto(DragSource& source, QPoint pos, Reach reach = Reach::At);
    QList<XHexagon*> members() const;

    std::unique_ptr<Widget> m_window;
    DragWatch m_watch;
    XHexagonTree* m_tree = nullptr;
    QList<XHexagon*> m_added;
    int m_drops = 0;
    bool m_writerBuilt = false;
};

void TestX11Drop::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing");
    m_window = std::make_unique<Widget>(false, 0);
    m_window->setGeometry(0, 0, 1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->installEventFilter(&m_watch);

    m_tree = CellFixture(m_window.get()).freshCell("drops", QPoint(300, 300));
    connect(m_window.get(), &Widget::sigAddNodeSuccess, this,
            [this](XHexagonTree*, XHexagon* node) { m_added << node; });
    connect(m_window.get(), &Widget::sigDropEvent, this, [this] { ++m_drops; });

    // Whether a save request queues a config.json job yet.
    const QByteArray saveLog = logDuring([this] {
        m_window->xsaveConfig();
        QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
    });
    m_writerBuilt = saveLog.contains("appendItem:OType_SaveConfigJson");
}

void TestX11Drop::init()
{
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
    QCoreApplication::processEvents();
    m_added.clear();
}

void TestX11Drop::cleanupTestCase()
{
    XNodeFileManager::releaseInstance();
    WidgetState(*m_window).xHexagonTreeList().removeAll(m_tree);
    delete m_tree;
    m_window.reset();
}

QList<XHexagon*> TestX11Drop::members() const
{
    // A walk marks the nodes it passes; the worker's save walks them too.
    QReadLocker locker(&WidgetState(*m_window).rwLock());
    QList<XHexagon*> nodes;
    m_tree->getAllNodes(nodes);
    return nodes;
}

void TestX11Drop::dragOnto(DragSource& source, QPoint pos, Reach reach)
{
    // A failed check must not leave the button held for the next test.
    struct Button
    {
        bool down = false;
        ~Button()
        {
            if (down) {
                xdotool({"mouseup", "1"});
            }
        }
    } button;
    const QPoint start = kSourceBox.center();
    const QPoint target = m_window->mapToGlobal(pos);
    m_watch.lastPos = QPoint(-1, -1);
    QVERIFY(movePointer(start));
    button.down = true;
    QVERIFY(xdotool({"mousedown", "1"}));
    QTRY_VERIFY_WITH_TIMEOUT(source.said("dragging"), 10000);
    // A few steps, then wait until the window has the drag where it should:
    // a move that comes before the source's pointer grab is lost, so the
    // pointer is nudged until the drag arrives.
    for (int step = 1; step <= 4; ++step) {
        QVERIFY(movePointer(start + (target - start) * step / 4));
    }
    const auto arrived = [&] {
        return reach == Reach::At ? m_watch.lastPos == pos : m_watch.lastPos != QPoint(-1, -1);
    };
    for (int nudge = 0; nudge < 10 && !arrived(); ++nudge) {
        QVERIFY(movePointer(target + QPoint(1, 1)));
        QVERIFY(movePointer(target));
        if (reach == Reach::Maybe && nudge == 1) {
            break;
        }
        if (QTest::qWaitFor(arrived, 1000)) {
            break;
        }
    }
    if (reach != Reach::Maybe) {
        QVERIFY2(arrived(), "the drag did not reach the window");
    }
    QVERIFY(xdotool({"mouseup", "1"}));
    button.down = false;
    QTRY_VERIFY_WITH_TIMEOUT(source.result() >= 0, 10000);
}

void TestX11Drop::desktopFilesMoveOthersStayLinksIgnored()
{
    const QString stored = desktop() + "/same.txt";
    const QString other = TestEnv::instance().makeScratchDir("x11-elsewhere") + "/other.txt";
    QVERIFY(writeFile(cellDir("drops") + "/same.txt", "stored before"));
    QVERIFY(writeFile(stored, "from the desktop"));
    QVERIFY(writeFile(other, "from elsewhere"));
    QSignalSpy saves(m_window.get(), &Widget::sigSaveConfig);

    DragSource source;
    QVERIFY(source.start(kSourceBox, "urls", {stored, other, "https://example.org/page"}));
    const QByteArray log = logDuring([&] {
        dragOnto(source, m_tree->getRootNode()->getHeartpos().toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(m_added.size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
        // The save requests reach the GUI thread after the adds.
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
    });
    if (QTest::currentTestFailed()) {
        return;
    }
    // The drop is never accepted: the source must leave its items alone.
    QTRY_VERIFY_WITH_TIMEOUT(source.accepted() >= 0, 10000);
    QCOMPARE(source.accepted(), 0);

    XHexagon* desk = m_added.at(0);
    XHexagon* kept = m_added.at(1);
    QCOMPARE(desk->getText(), QString("same.txt"));
    QVERIFY(!QFileInfo::exists(stored));
    QCOMPARE(QFileInfo(desk->getFullPath()).absolutePath(), cellDir("drops"));
    QVERIFY(desk->getFullPath() != cellDir("drops") + "/same.txt");
    QCOMPARE(readFile(desk->getFullPath()), QByteArray("from the desktop"));
    QCOMPARE(readFile(cellDir("drops") + "/same.txt"), QByteArray("stored before"));
    QCOMPARE(kept->getFullPath(), other);
    QCOMPARE(readFile(other), QByteArray("from elsewhere"));

    // One job per file, in the order of the URLs; the web link makes none.
    QCOMPARE(countOf(log, "MyLog XNodeFileManager::appendItem:OType_DropAddNode"), 2);
    const int first = log.indexOf(logLine("Normal", "dropAddNode srcFullPath!" + stored));
    const int second = log.indexOf(logLine("Normal", "dropAddNode srcFullPath!" + other));
    QVERIFY(first >= 0 && second > first);
    QVERIFY(!log.contains("example.org"));
    // One save of config.json per added file.
    QCOMPARE(saves.count(), 2);
    if (m_writerBuilt) {
        QCOMPARE(countOf(log, "MyLog XNodeFileManager::appendItem:OType_SaveConfigJson"), 2);
    } else {
        qInfo("config.json writer not built yet: the save requests are counted, not the jobs");
    }
}

void TestX11Drop::heldFileCancelSkipsOnlyThatFile()
{
    // A free file before the held one and one after it: both are added, in
    // the order dropped.
    const QString before = desktop() + "/free-before-cancel.txt";
    const QString held = desktop() + "/held-cancel.txt";
    const QString free = desktop() + "/free-cancel.txt";
    QVERIFY(writeFile(before));
    QVERIFY(writeFile(held));
    QVERIFY(writeFile(free));
    FileHolder holder;
    QVERIFY(holder.start(held));
    if (QTest::currentTestFailed()) {
        return;
    }
    BoxClick answer(QStringLiteral("取消"));

    DragSource source;
    QVERIFY(source.start(kSourceBox, "urls", {before, held, free}));
    dragOnto(source, m_tree->getRootNode()->getHeartpos().toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(m_added.size(), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);

    QCOMPARE(answer.count, 1);
    QVERIFY(answer.texts.contains(kInUse));
    QCOMPARE(m_added.at(0)->getText(), QString("free-before-cancel.txt"));
    QCOMPARE(m_added.at(1)->getText(), QString("free-cancel.txt"));
    QVERIFY(QFileInfo::exists(cellDir("drops") + "/free-cancel.txt"));
    QVERIFY(QFileInfo::exists(held));
    for (XHexagon* node : members()) {
        QVERIFY(node->getText() != "held-cancel.txt");
    }
}

void TestX11Drop::heldFileRetryAddsItOnceFree()
{
    const QString held = desktop() + "/held-retry.txt";
    QVERIFY(writeFile(held, "held"));
    FileHolder holder;
    QVERIFY(holder.start(held));
    if (QTest::currentTestFailed()) {
        return;
    }
    // The other program closes the file while the box is up, then Retry.
    BoxClick answer(QStringLiteral("重试"), [&holder] { holder.release(); });

    DragSource source;
    QVERIFY(source.start(kSourceBox, "urls", {held}));
    dragOnto(source, m_tree->getRootNode()->getHeartpos().toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(m_added.size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);

    QCOMPARE(answer.count, 1);
    QCOMPARE(m_added.at(0)->getText(), QString("held-retry.txt"));
    QCOMPARE(readFile(cellDir("drops") + "/held-retry.txt"), QByteArray("held"));
    QVERIFY(!QFileInfo::exists(held));
}

void TestX11Drop::dropOnEmptySpaceAddsNothing()
{
    const QString file = desktop() + "/nowhere.txt";
    QVERIFY(writeFile(file));
    const int before = members().size();
    const int drops = m_drops;

    DragSource source;
    QVERIFY(source.start(kSourceBox, "urls", {file}));
    // Where the window lets clicks through its empty space the drop goes
    // to whatever lies below; either way nothing may be added.
    const QByteArray log = logDuring([&] {
        dragOnto(source, QPoint(900, 600), Reach::Maybe);
        if (m_drops > drops) {
            QTRY_VERIFY_WITH_TIMEOUT(logContent().contains("MyLog Widget::xdropEvent-----"), 10000);
        }
        QCoreApplication::processEvents();
    });
    QVERIFY(!log.contains("appendItem:OType_DropAddNode"));
    QVERIFY(!XNodeFileManager::isBusy());
    QCOMPARE(members().size(), before);
    QVERIFY(QFileInfo::exists(file));
}

void TestX11Drop::textOnlyDragIsRefused()
{
    const int drops = m_drops;
    DragSource source;
    QVERIFY(source.start(kSourceBox, "text", {"just", "words"}));
    const QByteArray log = logDuring(
        [&] { dragOnto(source, m_tree->getRootNode()->getHeartpos().toPoint(), Reach::Anywhere); });
    QVERIFY(log.contains(logLine("Warning", "dragFormat failed: text/plain")));
    QCOMPARE(source.result(), int(Qt::IgnoreAction));
    QCOMPARE(m_drops, drops);
    QVERIFY(!XNodeFileManager::isBusy());
}

void TestX11Drop::collapsedCellExpands()
{
    const QString file = desktop() + "/into-collapsed.txt";
    QVERIFY(writeFile(file));
    m_tree->reduceNode(false);
    QVERIFY(!m_tree->isExpand());

    DragSource source;
    QVERIFY(source.start(kSourceBox, "urls", {file}));
    dragOnto(source, m_tree->getRootNode()->getHeartpos().toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(m_added.size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->isExpand(), 10000);
    for (XHexagon* node : members()) {
        QCOMPARE(node->getShowType(), int(XHexagon::ShowType_VISIBLE));
        // The members fly out from the root to their places.
        QTRY_COMPARE_WITH_TIMEOUT(node->getHeartpos(), node->getAnchorPos(), 10000);
    }
    QVERIFY(QFileInfo::exists(cellDir("drops") + "/into-collapsed.txt"));
}

void TestX11Drop::folderUrlEndingInSlash()
{
    // Some drag sources send a folder as file:///.../proj/.
    const QString folder = desktop() + "/proj";
    QVERIFY(writeFile(folder + "/inside.txt", "kept"));
    DragSource source;
    QVERIFY(source.start(kSourceBox, "urls", {folder + "/"}));
    const QByteArray log = logDuring([&] {
        dragOnto(source, m_tree->getRootNode()->getHeartpos().toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(m_added.size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
    });
    if (QTest::currentTestFailed()) {
        return;
    }
    // Stored as the folder's path without the slash.
    XHexagon* node = m_added.at(0);
    const QString stored = cellDir("drops") + "/proj";
    QCOMPARE(node->getText(), QString("proj"));
    QCOMPARE(node->getFullPath(), stored);
    QCOMPARE(getNodeRealName(node->getNodeKey()), QString("proj"));
    QCOMPARE(readFile(stored + "/inside.txt"), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(log.contains(logLine("Normal", "dropAddNode srcFullPath!" + folder)));
    QVERIFY2(!log.contains("need rename"), log.constData());
}

// The file manager's URIs carry a name's bytes percent-encoded, UTF-8 or not.
void TestX11Drop::oddNamesMoveByTheirBytes()
{
    const QByteArray desk = QFile::encodeName(desktop());
    const QList<QByteArray> names{"drop\xFF.txt", "drop \\ back.txt", "\xEF\xBB\xBFpicked.txt"};
    QStringList uris;
    for (const QByteArray& name : names) {
        QVERIFY(writeRawFile(desk + "/" + name, "dropped " + name));
        uris << QString::fromLatin1("file://" + desk + "/" +
                                    name.toPercentEncoding("/!$&'()*+,;=:@[]"));
    }

    DragSource source;
    QVERIFY(source.start(kSourceBox, "urls", uris));
    dragOnto(source, m_tree->getRootNode()->getHeartpos().toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(m_added.size(), names.size(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
    const QByteArray cell = QFile::encodeName(cellDir("drops"));
    const QList<QByteArray> stored = rawEntries(cell);
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY2(stored.contains(names.at(i)), names.at(i).toPercentEncoding().constData());
        QVERIFY(!rawEntries(desk).contains(names.at(i)));
        QCOMPARE(readRawFile(QFile::encodeName(m_added.at(i)->getFullPath())),
                 "dropped " + names.at(i));
    }
}

FENROT_TEST_MAIN(TestX11Drop)
#include "tst_x11_drop.moc"
