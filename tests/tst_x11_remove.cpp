// Releasing stored files and dissolving cells on a shown main window, under a
// real X server, with real files, the real file engine and the real trash.

#include "support/cellfixture.h"
#include "support/copydatapayload.h"
#include "support/logreader.h"
#include "support/rawnames.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "platform/platformcopydatareceiver.h"
#include "window/widget.h"
#include "window/xconfigdocument.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QReadLocker>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace fenrot::test;

namespace {

QString trashDir()
{
    return TestEnv::instance().home() + "/.local/share/Trash";
}

QStringList backups(const QString& dir = logsDir())
{
    return QDir(dir).entryList({"config*.json"}, QDir::Files, QDir::Name);
}

QString minuteText()
{
    return QDateTime::currentDateTime().toString("yyyy_MM_dd__HH_mm");
}

// Until the file engine is idle and stays idle once the saves that the
// finished jobs asked for have been queued and written.
bool settle()
{
    for (int round = 0; round < 3; ++round) {
        if (!QTest::qWaitFor([] { return !XNodeFileManager::isBusy(); }, 20000)) {
            return false;
        }
        QTest::qWait(30);
    }
    return !XNodeFileManager::isBusy();
}

// Answers the next modal box with the button of that caption and collects
// its message. It looks from a timer of its own, so a box opened from deep
// inside another wait is answered as well.
class BoxAnswer : public QObject
{
public:
    explicit BoxAnswer(QString caption) : m_caption(std::move(caption))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(10);
    }
    bool answered() const { return m_bAnswered; }
    QString text() const { return m_text; }

private:
    void answer()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (m_bAnswered || !box || !box->isVisible()) {
            return;
        }
        m_bAnswered = true;
        m_timer.stop();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            m_text += label->text();
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == m_caption) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        QTest::keyClick(box, Qt::Key_Escape);
    }

    QString m_caption;
    QTimer m_timer;
    bool m_bAnswered = false;
    QString m_text;
};

// Lines of trash-list, the trash's own listing program.
QString trashList()
{
    QProcess process;
    process.start(QStringLiteral("trash-list"), QStringList());
    if (!process.waitForFinished(20000)) {
        return QStringLiteral("(trash-list did not finish)");
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int saveCount(const QByteArray& log)
{
    return log.count(logLine("Normal", "MyLog XNodeFileManager::appendItem:OType_SaveConfigJson"));
}

} // namespace

class TestX11Remove : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void releaseDesktopFileTakesFreeName();
    void releaseFileFromElsewhereLeavesIt();
    void dissolveMembersThenLoneRoot();
    void unknownFileKeepsCell();
    void cancelChangesNothing();
    void folderAlreadyGoneRemovesCell();
    void cutOffPieceStillReleasesToDesktop();
    void oddNamesGoBackToTheDesktop();
    void lastCellEndsProcess();

private:
    // A desktop file stored in the cell next to dest (side 0: the first free
    // place the drop road finds).
    XHexagon* store(XHexagonTree* tree, XHexagon* dest, int side, const QString& name,
                    const QByteArray& content);
    bool inList(XHexagonTree* tree);

    std::unique_ptr<Widget> m_window;
    CellFixture m_cells;
    XHexagonTree* m_anchor = nullptr;
    QList<XHexagon*> m_loose;
};

void TestX11Remove::initTestCase()
{
    QDir().mkpath(logsDir());
    // The backups go beside the test program and never replace a file: a run
    // within the minute of the last one would find its backup names taken.
    for (const QString& name : backups()) {
        QFile::remove(logsDir() + "/" + name);
    }
    m_window = std::make_unique<Widget>(false, 0);
    m_cells = CellFixture(m_window.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Stays for the whole run: a window left without cells ends the file
    // engine (the last-cell case runs in a process of its own).
    m_anchor = m_cells.cell("anchor", QPoint(1500, 900));
}

void TestX11Remove::cleanup()
{
    QVERIFY(settle());
    {
        QWriteLocker locker(&WidgetState(*m_window).rwLock());
        WidgetState(*m_window).xHexagonTreeList().removeAll(m_anchor);
        qDeleteAll(WidgetState(*m_window).xHexagonTreeList());
        WidgetState(*m_window).xHexagonTreeList() = {m_anchor};
    }
    qDeleteAll(m_loose);
    m_loose.clear();
}

void TestX11Remove::cleanupTestCase()
{
    XNodeFileManager::releaseInstance();
    m_window.reset();
}

XHexagon* TestX11Remove::store(XHexagonTree* tree, XHexagon* dest, int side, const QString& name,
                               const QByteArray& content)
{
    const QString path = desktop() + "/" + name;
    if (!writeFile(path, content)) {
        return nullptr;
    }
    if (side == 0) {
        return m_cells.drop(dest, path);
    }
    XHexagon* node = XHexagon::createHexagon(m_window.get(), nullptr, QPointF(0, 0), 37);
    node->setText(name);
    node->setFullPath(path);
    if (!m_window->moveToDir(node->getNodeKey(), path, dest->getRootDirName()) ||
        !m_window->addNodeToNode(tree, dest, node, side)) {
        delete node;
        return nullptr;
    }
    return node;
}

bool TestX11Remove::inList(XHexagonTree* tree)
{
    QReadLocker locker(&WidgetState(*m_window).rwLock());
    return WidgetState(*m_window).xHexagonTreeList().contains(tree);
}

void TestX11Remove::releaseDesktopFileTakesFreeName()
{
    XHexagonTree* tree = m_cells.cell("release", QPoint(300, 300));
    QPointer<XHexagon> member = store(tree, tree->getRootNode(), 0, "note.txt", "stored");
    QVERIFY(member);
    QCOMPARE(namesIn(cellDir("release")), QStringList{"note.txt"});
    // Meanwhile a new file of that name appeared on the desktop.
    QVERIFY(writeFile(desktop() + "/note.txt", "newer"));
    QVERIFY(settle());

    const QByteArray log = logDuring([&] {
        m_window->removeNode(member);
        settle();
    });
    QVERIFY(member.isNull());
    QCOMPARE(readFile(desktop() + "/note.txt"), QByteArray("newer"));
    QCOMPARE(readFile(desktop() + "/note(1).txt"), QByteArray("stored"));
    QVERIFY(namesIn(cellDir("release")).isEmpty());
    QVERIFY(inList(tree));
    QCOMPARE(tree->getRootNode()->getBorderNodeCount(), 0);
    QCOMPARE(saveCount(log), 1);
    const QByteArray saved = readFile(TestEnv::instance().configDir() + "/config.json");
    QVERIFY(saved.contains("\"release\""));
    QVERIFY(!saved.contains("note"));
    QVERIFY(log.contains(logLine("Normal", "MyLog Widget::removeNode:释放到桌面")));
    QFile::remove(desktop() + "/note.txt");
    QFile::remove(desktop() + "/note(1).txt");
}

void TestX11Remove::releaseFileFromElsewhereLeavesIt()
{
    const QString path = TestEnv::instance().documentsDir() + "/report.txt";
    QVERIFY(writeFile(path, "report"));
    XHexagonTree* tree = m_cells.cell("elsewhere", QPoint(300, 300));
    QVERIFY(m_window->addNode(tree->getRootNode(), path));
    QPointer<XHexagon> member = tree->getRootNode()->leftNode();
    QVERIFY(member);
    QVERIFY(settle());

    m_window->removeNode(member);
    QVERIFY(settle());
    QVERIFY(member.isNull());
    QCOMPARE(readFile(path), QByteArray("report"));
    QVERIFY(!QFileInfo::exists(desktop() + "/report.txt"));
    QVERIFY(inList(tree));
}

void TestX11Remove::dissolveMembersThenLoneRoot()
{
    XHexagonTree* tree = m_cells.cell("three", QPoint(400, 400));
    QList<QPointer<XHexagon>> members;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        members.append(store(tree, tree->getRootNode(), 0, name, name));
        QVERIFY(members.last());
    }
    QCOMPARE(namesIn(cellDir("three")), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QVERIFY(settle());

    // With members: they go back to the desktop; root and folder stay; one
    // backup copy.
    const QStringList before = backups();
    const QString minute = minuteText();
    BoxAnswer confirm(QStringLiteral("确定"));
    const QByteArray first = logDuring([&] {
        m_window->removeNode(tree->getRootNode());
        settle();
    });
    for (const QPointer<XHexagon>& member : qAsConst(members)) {
        QVERIFY(member.isNull());
    }
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        QCOMPARE(readFile(desktop() + "/" + name), QByteArray(name));
        QFile::remove(desktop() + "/" + name);
    }
    QVERIFY(inList(tree));
    QCOMPARE(tree->getRootNode()->getBorderNodeCount(), 0);
    QVERIFY(QFileInfo(cellDir("three")).isDir());
    QVERIFY(namesIn(cellDir("three")).isEmpty());
    QStringList added = backups();
    for (const QString& name : before) {
        added.removeAll(name);
    }
    QCOMPARE(added.size(), 1);
    QVERIFY2(added.first() == "config" + minute + ".json" ||
                 added.first() == "config" + minuteText() + ".json",
             qPrintable(added.first()));
    QVERIFY(first.contains(logLine("Normal", "MyLog Widget::removeNode:解散收纳格")));
    QVERIFY(!first.contains("After copy config.json"));
    QCOMPARE(saveCount(first), 3);

    // The lone root: its empty folder goes to the trash, the cell goes, and
    // the second copy is written. Its first copy fails within the minute of
    // the first dissolve, since that name is taken.
    const QString folder = cellDir("three");
    const QStringList beforeSecond = backups();
    const QString secondMinute = minuteText();
    BoxAnswer confirmAgain(QStringLiteral("确定"));
    const QByteArray second = logDuring([&] {
        m_window->removeNode(tree->getRootNode());
        settle();
    });
    QVERIFY(!inList(tree));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFileInfo(trashDir() + "/files/three").isDir());
    const QByteArray info = readFile(trashDir() + "/info/three.trashinfo");
    QVERIFY2(info.contains("Path=" + QUrl::toPercentEncoding(folder, "/")), info.constData());
    QVERIFY2(trashList().contains(folder), qPrintable(trashList()));
    added = backups();
    for (const QString& name : beforeSecond) {
        added.removeAll(name);
    }
    const bool sameMinute = secondMinute == minute;
    QVERIFY2(added.size() == (sameMinute ? 1 : 2), qPrintable(added.join(' ')));
    QVERIFY(QRegularExpression("^config" + secondMinute + "_\\d+\\.json$")
                .match(added.last())
                .hasMatch());
    QCOMPARE(
        second.contains(logLine("Warning", "MyLog Widget::removeNode copy config.json failed")),
        sameMinute);
    QVERIFY(second.contains("===MyLog Widget::removeNode After copy config.json success:"));
    QVERIFY(second.contains("safeDeleteNode rootNode dir remove success! path:" + folder.toUtf8()));
    QCOMPARE(saveCount(second), 1);
}

void TestX11Remove::unknownFileKeepsCell()
{
    XHexagonTree* tree = m_cells.cell("stray", QPoint(300, 300));
    QVERIFY(writeFile(cellDir("stray") + "/unknown.bin", "?"));
    {
        BoxAnswer confirm(QStringLiteral("确定"));
        m_window->removeNode(tree->getRootNode());
        QVERIFY(confirm.answered());
    }
    BoxAnswer notice(QStringLiteral("确定"));
    QVERIFY(settle());
    QTRY_VERIFY(notice.answered());
    QCOMPARE(notice.text(), QStringLiteral("该收纳格中还存在文件，无法删除！"));
    QVERIFY(inList(tree));
    QCOMPARE(tree->getRootNode()->getNodeTree(), tree);
    QCOMPARE(namesIn(cellDir("stray")), QStringList{"unknown.bin"});
    QVERIFY(!QFileInfo::exists(trashDir() + "/files/stray"));
}

void TestX11Remove::cancelChangesNothing()
{
    XHexagonTree* tree = m_cells.cell("cancel", QPoint(300, 300));
    XHexagon* member = store(tree, tree->getRootNode(), 0, "kept.txt", "kept");
    QVERIFY(member);
    QVERIFY(settle());
    const QStringList before = backups();
    BoxAnswer cancel(QStringLiteral("取消"));
    const QByteArray log = logDuring([&] {
        m_window->removeNode(tree->getRootNode());
        settle();
    });
    QCOMPARE(backups(), before);
    QVERIFY(!log.contains("OType_SafeDeleteNode"));
    QVERIFY(!log.contains("MyLog Widget::removeNode:"));
    QCOMPARE(tree->getRootNode()->leftNode(), member);
    QCOMPARE(namesIn(cellDir("cancel")), QStringList{"kept.txt"});
}

void TestX11Remove::folderAlreadyGoneRemovesCell()
{
    XHexagonTree* tree = m_cells.cell("gone", QPoint(300, 300));
    QVERIFY(QDir(cellDir("gone")).removeRecursively());
    BoxAnswer confirm(QStringLiteral("确定"));
    const QByteArray log = logDuring([&] {
        m_window->removeNode(tree->getRootNode());
        settle();
    });
    QVERIFY(!inList(tree));
    QVERIFY(!log.contains("xDeleteFile"));
    QVERIFY(!QFileInfo::exists(trashDir() + "/files/gone"));
}

void TestX11Remove::cutOffPieceStillReleasesToDesktop()
{
    // Root with a member on its left and a piece of two on its right. The
    // root taken out (as a drag of it does) re-roots the cell on the left
    // member and cuts the right piece off: both are cells without a named
    // root now, while their files still lie in the folder "cut".
    XHexagonTree* other = m_cells.cell("other", QPoint(900, 600));
    XHexagonTree* tree = m_cells.cell("cut", QPoint(400, 400));
    XHexagon* root = tree->getRootNode();
    QPointer<XHexagon> left = store(tree, root, 1, "left.txt", "left");
    QPointer<XHexagon> right = store(tree, root, 4, "right.txt", "right");
    QPointer<XHexagon> far = store(tree, right, 4, "far.txt", "far");
    QVERIFY(left && right && far);
    QCOMPARE(namesIn(cellDir("cut")), (QStringList{"far.txt", "left.txt", "right.txt"}));
    QVERIFY(settle());

    XHexagonTree* cell = tree;
    QVERIFY(m_window->detachNode(&cell, &root));
    m_loose.append(root);
    XHexagonTree* piece = WidgetState(*m_window).xHexagonTreeList().first();
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList(),
             (QList<XHexagonTree*>{piece, m_anchor, other, tree}));
    QCOMPARE(piece->getRootNode(), right.data());
    QCOMPARE(far->getNodeTree(), piece);
    QCOMPARE(right->getRootDirName(), QStringLiteral("recycleDir"));

    const QByteArray log = logDuring([&] {
        m_window->removeNode(far);
        m_window->removeNode(right);
        m_window->removeNode(left);
        settle();
    });
    QVERIFY(far.isNull() && right.isNull() && left.isNull());
    for (const char* name : {"left.txt", "right.txt", "far.txt"}) {
        QCOMPARE(readFile(desktop() + "/" + name), QByteArray(name).chopped(4));
        QFile::remove(desktop() + "/" + name);
    }
    QVERIFY(namesIn(cellDir("cut")).isEmpty());
    QVERIFY(!QFileInfo::exists(cellDir("recycleDir")));
    QVERIFY(!log.contains("srcFile is not exists"));
    QCOMPARE(WidgetState(*m_window).xHexagonTreeList(), (QList<XHexagonTree*>{m_anchor, other}));
}

// Names whose bytes are no UTF-8, or hold a backslash: the members go back to
// the desktop under their own bytes, and the emptied folder, whose name is
// no UTF-8 either, goes to the trash.
void TestX11Remove::oddNamesGoBackToTheDesktop()
{
    const QByteArray cellName("odd \xFE");
    const QByteArray folder = QFile::encodeName(TestEnv::instance().configDir()) + "/" + cellName;
    XHexagonTree* tree = m_cells.cell(QFile::decodeName(cellName), QPoint(400, 400));
    QVERIFY(rawEntries(QFile::encodeName(TestEnv::instance().configDir())).contains(cellName));
    // In the byte order a listing is sorted in.
    const QList<QByteArray> names{"a\\b.txt", "bad\xFF.txt", "\xEF\xBB\xBFmark.txt"};
    for (const QByteArray& name : names) {
        QVERIFY(store(tree, tree->getRootNode(), 0, QFile::decodeName(name), name));
    }
    QCOMPARE(rawEntries(folder), names);
    QVERIFY(settle());

    {
        BoxAnswer confirm(QStringLiteral("确定"));
        m_window->removeNode(tree->getRootNode());
        QVERIFY(settle());
        QVERIFY(confirm.answered());
    }
    const QByteArray desk = QFile::encodeName(desktop());
    for (const QByteArray& name : names) {
        QCOMPARE(readRawFile(desk + "/" + name), name);
        QFile::remove(desktop() + "/" + QFile::decodeName(name));
    }
    QVERIFY(rawEntries(folder).isEmpty());
    QVERIFY(inList(tree));

    {
        BoxAnswer confirm(QStringLiteral("确定"));
        m_window->removeNode(tree->getRootNode());
        QVERIFY(confirm.answered());
    }
    BoxAnswer notice(QStringLiteral("确定"));
    QVERIFY(settle());
    QTest::qWait(100);
    QVERIFY2(!notice.answered(), qPrintable(notice.text()));
    QVERIFY(!inList(tree));
    const QByteArray trash = QFile::encodeName(trashDir());
    QVERIFY(rawEntries(trash + "/files").contains(cellName));
    const QByteArray info = readRawFile(trash + "/info/" + cellName + ".trashinfo");
    QVERIFY2(
        info.contains(
            "Path=" + QFile::encodeName(TestEnv::instance().configDir()).toPercentEncoding("/") +
            "/odd%20%FE\n"),
        info.constData());
}

void TestX11Remove::lastCellEndsProcess()
{
    // A data root of its own with one empty cell "last" in config.json.
    const QString scratch = TestEnv::instance().makeScratchDir("lastcell");
    const QString dataRoot = scratch + "/data";
    const QString appDir = scratch + "/app";
    QVERIFY(QDir().mkpath(dataRoot + "/config") && QDir().mkpath(appDir + "/logs"));
    {
        // Makes the folder "last" under the scratch data root.
        const QString saved = g_userFilePath;
        g_userFilePath = dataRoot;
        XHexagonTree one("last", nullptr, QPointF(300, 300), 37, true);
        const QByteArray json = XConfigDocument::toJson({&one});
        g_userFilePath = saved;
        QVERIFY(writeFile(dataRoot + "/config/config.json", json));
    }
    QVERIFY(QFile::copy(binPath("removelastcell"), appDir + "/removelastcell"));

    // This test plays the host.
    QWidget host;
    host.resize(50, 50);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PlatformCopyDataReceiver receiver(host.winId());
    QSignalSpy spy(&receiver, &PlatformCopyDataReceiver::sigCopyData);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(appDir + "/removelastcell",
                {"mainhandle:" + QString::number(host.winId()), dataRoot});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QList<QByteArray> payloads;
    for (const QList<QVariant>& message : qAsConst(spy)) {
        QCOMPARE(message.at(1).value<quintptr>(), quintptr(2));
        payloads.append(message.at(2).toByteArray());
    }
    QCOMPARE(payloads.size(), 2); // the greeting, then the end
    QCOMPARE(payloads.last(), utf16WithZero("removelastcell:0"));

    // The save the last removal asked for ran before the end.
    const QByteArray saved = readFile(dataRoot + "/config/config.json");
    QVERIFY2(!saved.contains("last"), saved.constData());
    QVERIFY(!QFileInfo::exists(dataRoot + "/config/last"));
    QVERIFY(trashList().contains(dataRoot + "/config/last"));
    QCOMPARE(backups(appDir + "/logs").size(), 2);
}

FENROT_TEST_MAIN(TestX11Remove)
#include "tst_x11_remove.moc"
