// Copy and cut of stored files through the real X clipboard: another
// process (xclip) reads what the window offers, other programs take or empty
// the clipboard, and the cut file is moved, changed or replaced by other
// processes while the window watches it.

#include "support/cellfixture.h"
#include "support/gateitem.h"
#include "support/logreader.h"
#include "support/queuedjobs.h"
#include "support/rawnames.h"
#include "support/runtoend.h"
#include "support/sharedrows.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"

#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xqmenu.h"
#include "engine/xfilesystemwatcher.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QWidgetAction>
#include <QWriteLocker>
#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using namespace fenrot::test;

namespace {

// Every case stores its files in this one cell, made once in initTestCase. cellDir(kCell) is the
// folder where they land, so names must differ from case to case.
const char kCell[] = "clips";

// What the clipboard gives another program for one target.
QByteArray clipboardAs(const QString& target)
{
    // xclip prints the selection's content for the asked target to its output, and runToEnd
    // collects it here.
    QByteArray out;
    if (!runToEnd("xclip", {"-selection", "clipboard", "-o", "-t", target}, &out)) {
        // A marker that no expected content equals, so a failed read makes the comparison fail
        // visibly instead of matching an empty value.
        return "<xclip failed>";
    }
    return out;
}

// The targets the clipboard offers another program, without the four every
// owner adds for the protocol itself.
QStringList clipboardTargets()
{
    // xclip lists one target per line. SkipEmptyParts drops the empty entry that the trailing
    // newline would leave.
    QStringList targets =
        QString::fromLatin1(clipboardAs("TARGETS")).split('\n', Qt::SkipEmptyParts);
    // removeAll does nothing when a protocol target is absent, so owners that add fewer of them
    // still compare equal.
    for (const char* protocol : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"}) {
        targets.removeAll(QString::fromLatin1(protocol));
    }
    // Sorted, so the comparison with the sorted expected list does not depend on the order the
    // owner offers.
    targets.sort();
    return targets;
}

// Asks the X server directly which window owns CLIPBOARD. This bypasses QClipboard, which only
// learns of a change through events this process may not have handled yet.
xcb_window_t clipboardOwner()
{
    xcb_connection_t* connection = QX11Info::connection();
    // sizeof(name) - 1 leaves out the terminating zero, so the atom is interned from exactly the 9
    // characters of the name.
    const char name[] = "CLIPBOARD";
    // xcb replies are malloc'd and the caller frees them, hence the unique_ptr with std::free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name),
                              nullptr),
        &std::free);
    // A failed intern or a null reply gives XCB_NONE, the same value as "nobody owns it".
    if (!atom) {
        return XCB_NONE;
    }
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner ? owner->owner : XCB_NONE;
}

// Four bytes with the value first and three zero bytes after: dropEffect(2) is 02 00 00 00. Copies
// expect 1 and cuts expect 2.
QByteArray dropEffect(char value)
{
    return QByteArray(1, value) + QByteArray(3, '\0');
}

} // namespace

// All cases share one window and one cell created in initTestCase, so stored files pile up across
// cases. m_stored keeps their names distinct.
class TestX11Clipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void anotherProcessReadsTheWrite_data();
    void anotherProcessReadsTheWrite();
    void menuRowsCopyAndCutTheMenusNode_data();
    void menuRowsCopyAndCutTheMenusNode();
    void anotherProgramsWriteEndsTheWatch();
    void emptiedClipboardKeepsTheWatch();
    void copyKeepsThePendingCut();
    void missingFileLeavesTheClipboard();
    void refusedWriteStartsNoWatch();
    void cutGoneLeavesItsCell_data();
    void cutGoneLeavesItsCell();
    void cutFileStillThereStays_data();
    void cutFileStillThereStays();
    void cutRenamedInItsFolderKeepsItsNode_data();
    void cutRenamedInItsFolderKeepsItsNode();
    void clipboardAndCutFollowARenamedCell_data();
    void clipboardAndCutFollowARenamedCell();
    void releaseUnderWayIsNotQueuedAgain_data();
    void releaseUnderWayIsNotQueuedAgain();

private:
    // A file (or folder) put on the desktop and dropped into the cell.
    XHexagon* store(const QString& name, bool folder = false);
    // True while the cell's tree still holds this node pointer; it turns false once the window
    // takes the node out.
    bool inCell(XHexagon* node) const;
    // Empty when no cut is pending.
    QString cutPath() const { return WidgetState(*m_window).strCutFilePath(); }
    // The file the window watches for the pending cut; empty when nothing is watched.
    QString watched() const { return WidgetState(*m_window).pFileWatcher()->watchFile(); }
    // Another program takes the clipboard with a text and keeps it.
    bool otherProgramWrites(const QByteArray& text);

    // Created once for the whole run and destroyed last in cleanupTestCase.
    std::unique_ptr<Widget> m_window;
    CellFixture m_cells;
    // The tree of kCell, the root every store() drops into.
    XHexagonTree* m_tree = nullptr;
    // A running xclip that holds the clipboard for another program. It is killed in cleanup so no
    // case inherits a foreign owner.
    std::unique_ptr<QProcess> m_otherOwner;
    // Counts successful drops. Names built from it stay unique across data rows: with 4 stored,
    // "kept-4.txt".
    int m_stored = 0;
    // Bumped on every QClipboard::changed, whatever the mode. Waits compare it with a value taken
    // before acting.
    int m_clipboardChanges = 0;
};

void TestX11Clipboard::initTestCase()
{
    // Without xclip no case can read the clipboard from another process, so the whole run stops
    // here.
    QVERIFY2(!QStandardPaths::findExecutable("xclip").isEmpty(), "xclip is missing");
    QVERIFY(QX11Info::isPlatformX11());
    // Connected before any case runs, so every change during the run is counted.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
            [this] { ++m_clipboardChanges; });
    m_window = std::make_unique<Widget>(false, 0);
    m_cells = CellFixture(m_window.get());
    m_tree = m_cells.freshCell(kCell, QPoint(300, 300));
    // Cases read the watcher through WidgetState; it must exist and belong to the window.
    QVERIFY(WidgetState(*m_window).pFileWatcher());
    QVERIFY(WidgetState(*m_window).pFileWatcher()->parent() == m_window.get());
}

void TestX11Clipboard::init()
{
    // Every case starts with no cut pending and this process owning nothing.
    WidgetState(*m_window).pFileWatcher()->clearWatchFile();
    // Clears the cut path left by the previous case, so its cut cannot satisfy this case's checks.
    WidgetState(*m_window).strCutFilePath().clear();
}

void TestX11Clipboard::cleanup()
{
    // Only set after otherProgramWrites or refusedWriteStartsNoWatch started an xclip.
    if (m_otherOwner) {
        m_otherOwner->kill();
        // Waits up to 5 s so the process is gone before the pointer is dropped.
        m_otherOwner->waitForFinished(5000);
        m_otherOwner.reset();
    }
}

void TestX11Clipboard::cleanupTestCase()
{
    // Ends any foreign clipboard owner first, then releases the file manager singleton, and
    // destroys the window last.
    cleanup();
    XNodeFileManager::releaseInstance();
    m_window.reset();
}

XHexagon* TestX11Clipboard::store(const QString& name, bool folder)
{
    const QString source = desktop() + "/" + name;
    // A folder gets one file inside, inner.txt; a file gets the text "content". Either write
    // failing yields nullptr.
    if (folder ? !writeFile(source + "/inner.txt") : !writeFile(source, "content")) {
        return nullptr;
    }
    XHexagon* node = m_cells.drop(m_tree->getRootNode(), source);
    if (!node) {
        return nullptr;
    }
    ++m_stored;
    // Counted even when the path check fails. A node that landed under any other name than
    // cellDir/name is treated as a failed store.
    return node->getFullPath() == cellDir(kCell) + "/" + name ? node : nullptr;
}

bool TestX11Clipboard::inCell(XHexagon* node) const
{
    return m_tree->hasNode(node);
}

bool TestX11Clipboard::otherProgramWrites(const QByteArray& text)
{
    // Ends the previous xclip first, so exactly one foreign owner is running.
    cleanup();
    const int changes = m_clipboardChanges;
    m_otherOwner = std::make_unique<QProcess>();
    // In the foreground, so that it is this test's to end.
    m_otherOwner->start("xclip", {"-quiet", "-selection", "clipboard", "-i"});
    if (!m_otherOwner->waitForStarted(10000)) {
        return false;
    }
    m_otherOwner->write(text);
    m_otherOwner->waitForBytesWritten(5000);
    // Closing standard input ends the text; only then does xclip take the clipboard.
    m_otherOwner->closeWriteChannel();
    QElapsedTimer timer;
    timer.start();
    // qWait processes events, so the changed signal can reach m_clipboardChanges. It gives up
    // after 10 s.
    while (m_clipboardChanges == changes && timer.elapsed() < 10000) {
        QTest::qWait(10);
    }
    // True only if this process saw the clipboard change, which means the other owner really took
    // it.
    return m_clipboardChanges != changes;
}

void TestX11Clipboard::anotherProcessReadsTheWrite_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    // The name as the URI carries it; empty: as the toolkit encodes it.
    QTest::addColumn<QByteArray>("uriName");
    QTest::newRow("copy of a file") << true << "plain.txt" << false << QByteArray();
    QTest::newRow("cut of a file") << false << "cut.txt" << false << QByteArray();
    QTest::newRow("copy, Chinese and accented name")
        << true << "报告 café #1.txt" << false << QByteArray();
    QTest::newRow("cut, Chinese and accented name")
        << false << "年度 naïve%20.txt" << false << QByteArray();
    QTest::newRow("cut of a folder") << false << "照片 folder" << true << QByteArray();
    // Names that are no UTF-8 go as their bytes; a backslash is a character.
    QTest::newRow("copy, a 0xFF byte")
        << true << QFile::decodeName("bad\xFF.txt") << false << QByteArray("bad%FF.txt");
    QTest::newRow("cut of a folder, Latin-1")
        << false << QFile::decodeName("caf\xE9") << true << QByteArray("caf%E9");
    // The backslash stays part of the name and is percent-encoded as %5C, not read as a path
    // separator.
    QTest::newRow("copy, a backslash") << true << "a\\b.txt" << false << QByteArray("a%5Cb.txt");
}

void TestX11Clipboard::anotherProcessReadsTheWrite()
{
    QFETCH(bool, copy);
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QByteArray, uriName);
    XHexagon* node = store(name, folder);
    QVERIFY(node);
    const QString path = cellDir(kCell) + "/" + name;

    // copy true copies and false cuts; the target list below is the same either way.
    m_window->copyOrCutToClipboard(node, copy);

    QStringList expected = {"text/uri-list", "x-special/gnome-copied-files",
                            "x-special/mate-copied-files", "application/x-kde-cutselection",
                            "application/x-qt-windows-mime;value=\"Preferred DropEffect\"",
                            "application/x-qt-windows-mime;value=\"tavnQX DropEffect\"",
                            // The toolkit offers the URI list under two more names.
                            "text/plain", "text/x-moz-url"};
    expected.sort();
    // Only these eight formats may remain once the four protocol targets are removed.
    QCOMPARE(clipboardTargets(), expected);

    const QByteArray uri = uriName.isEmpty()
                               ? QUrl::fromLocalFile(path).toEncoded()
                               : "file://" + QFile::encodeName(cellDir(kCell)) + "/" + uriName;
    if (uriName.isEmpty()) {
        // The toolkit's encoding must decode back to the stored path.
        QCOMPARE(QUrl::fromEncoded(uri).toLocalFile(), path);
    } else {
        // The URI names the stored file, byte for byte.
        QVERIFY(rawEntries(QFile::encodeName(cellDir(kCell)))
                    .contains(QByteArray::fromPercentEncoding(uriName)));
    }
    // The URI list ends each line with CR LF.
    QCOMPARE(clipboardAs("text/uri-list"), uri + "\r\n");
    // These formats put the word copy or cut on the first line, then the URI with no trailing
    // newline.
    const QByteArray copied = (copy ? "copy\n" : "cut\n") + uri;
    QCOMPARE(clipboardAs("x-special/gnome-copied-files"), copied);
    QCOMPARE(clipboardAs("x-special/mate-copied-files"), copied);
    // "1" marks a cut and "0" a copy.
    QCOMPARE(clipboardAs("application/x-kde-cutselection"), QByteArray(copy ? "0" : "1"));
    const QByteArray effect = dropEffect(copy ? 1 : 2);
    QCOMPARE(clipboardAs("application/x-qt-windows-mime;value=\"Preferred DropEffect\""), effect);
    QCOMPARE(clipboardAs("application/x-qt-windows-mime;value=\"tavnQX DropEffect\""), effect);

    // Reading the clipboard back is no other program's write.
    QCOMPARE(cutPath(), copy ? QString() : path);
    QCOMPARE(watched(), copy ? QString() : path);
    // A cut only marks the file; it stays in the cell and on disk until something else moves it.
    QVERIFY(inCell(node));
    QVERIFY(QFileInfo::exists(path));
}

void TestX11Clipboard::menuRowsCopyAndCutTheMenusNode_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("menuOnNode");
    QTest::newRow("copy row") << true << true;
    QTest::newRow("cut row") << false << true;
    QTest::newRow("copy row, menu on no node") << true << false;
    QTest::newRow("cut row, menu on no node") << false << false;
}

void TestX11Clipboard::menuRowsCopyAndCutTheMenusNode()
{
    QFETCH(bool, copy);
    QFETCH(bool, menuOnNode);
    // store increments m_stored, so with m_stored 4 the names are before-4.txt and menu-5.txt.
    XHexagon* before = store(QString("before-%1.txt").arg(m_stored));
    XHexagon* node = store(QString("menu-%1.txt").arg(m_stored));
    QVERIFY(before && node);
    // Puts a known copy on the clipboard. A row triggered with no hit tree must leave it as it is.
    m_window->copyOrCutToClipboard(before, true);
    const QByteArray held = clipboardAs("x-special/gnome-copied-files");

    // Sets the window's menu hit as if the context menu had been opened on node; a null tree means
    // the menu opened on no node.
    WidgetState(*m_window).pMenuHitNode() = node;
    WidgetState(*m_window).pMenuHitTree() = menuOnNode ? m_tree : nullptr;
    QWidgetAction* row = copy ? WidgetState(*m_window).pMenu()->m_pCopyFileAction
                              : WidgetState(*m_window).pMenu()->m_pCutFileAction;
    row->trigger();
    // Reset at once so later cases never see a menu hit on this node.
    WidgetState(*m_window).pMenuHitNode() = nullptr;
    WidgetState(*m_window).pMenuHitTree() = nullptr;

    if (!menuOnNode) {
        QCOMPARE(clipboardAs("x-special/gnome-copied-files"), held);
        QVERIFY(cutPath().isEmpty());
        return;
    }
    QCOMPARE(clipboardAs("x-special/gnome-copied-files"),
             (copy ? "copy\n" : "cut\n") + QUrl::fromLocalFile(node->getFullPath()).toEncoded());
    QCOMPARE(cutPath(), copy ? QString() : node->getFullPath());
}

void TestX11Clipboard::anotherProgramsWriteEndsTheWatch()
{
    XHexagon* node = store("taken.txt");
    QVERIFY(node);
    m_window->copyOrCutToClipboard(node, false);
    QCOMPARE(watched(), cellDir(kCell) + "/taken.txt");

    QVERIFY(otherProgramWrites("some text"));
    // Losing the clipboard reaches the window as an event, hence the retrying check.
    QTRY_VERIFY(cutPath().isEmpty());
    QVERIFY(watched().isEmpty());
    // The other program's text is what the clipboard now serves.
    QCOMPARE(clipboardAs("UTF8_STRING"), QByteArray("some text"));
}

void TestX11Clipboard::emptiedClipboardKeepsTheWatch()
{
    XHexagon* node = store("emptied.txt");
    QVERIFY(node);
    m_window->copyOrCutToClipboard(node, false);
    const QString path = cellDir(kCell) + "/emptied.txt";
    QCOMPARE(watched(), path);

    const int changes = m_clipboardChanges;
    // After clipboardclear, no window owns the clipboard, as the owner check below confirms.
    QVERIFY(runToEnd(binPath("clipboardclear"), {}));
    QTRY_VERIFY(m_clipboardChanges != changes);
    // Nobody owns the clipboard. Unlike another program's write, this leaves the cut pending and
    // watched.
    QCOMPARE(clipboardOwner(), xcb_window_t(XCB_NONE));
    QCOMPARE(cutPath(), path);
    QCOMPARE(watched(), path);
}

void TestX11Clipboard::copyKeepsThePendingCut()
{
    XHexagon* cut = store("first-cut.txt");
    XHexagon* copied = store("then-copied.txt");
    QVERIFY(cut && copied);
    m_window->copyOrCutToClipboard(cut, false);
    // The copy replaces what the clipboard offers, but not the pending cut or its watch.
    m_window->copyOrCutToClipboard(copied, true);

    const QString cutFile = cellDir(kCell) + "/first-cut.txt";
    QCOMPARE(cutPath(), cutFile);
    QCOMPARE(watched(), cutFile);
    QCOMPARE(clipboardAs("x-special/gnome-copied-files"),
             "copy\n" + QUrl::fromLocalFile(cellDir(kCell) + "/then-copied.txt").toEncoded());
}

void TestX11Clipboard::missingFileLeavesTheClipboard()
{
    XHexagon* cut = store("cut-before.txt");
    XHexagon* gone = store("vanished.txt");
    QVERIFY(cut && gone);
    m_window->copyOrCutToClipboard(cut, false);
    // The node stays in the cell while its file is gone from disk.
    QVERIFY(QFile::remove(cellDir(kCell) + "/vanished.txt"));

    const QByteArray log = logDuring([&] {
        // Both the copy and the cut of the missing file must refuse; each is checked through its
        // own warning.
        m_window->copyOrCutToClipboard(gone, true);
        m_window->copyOrCutToClipboard(gone, false);
    });
    QVERIFY(log.contains(logLine("Warning", "copy node file is not exists! return false break!")));
    QVERIFY(log.contains(logLine("Warning", "cut node file is not exist! return false break!")));
    const QString cutFile = cellDir(kCell) + "/cut-before.txt";
    // Neither refused call touched the clipboard, the cut path or the watch.
    QCOMPARE(clipboardAs("x-special/gnome-copied-files"),
             "cut\n" + QUrl::fromLocalFile(cutFile).toEncoded());
    QCOMPARE(cutPath(), cutFile);
    QCOMPARE(watched(), cutFile);
}

void TestX11Clipboard::refusedWriteStartsNoWatch()
{
    XHexagon* node = store("refused.txt");
    QVERIFY(node);
    const QString path = cellDir(kCell) + "/refused.txt";

    // The request that asks for the cut happened now; another program takes
    // the clipboard right after it, before this process hears of that.
    QX11Info::setAppTime(QX11Info::getTimestamp());
    // Makes xclip's own request carry a later server time than the stamp above.
    QThread::msleep(20);
    const xcb_window_t before = clipboardOwner();
    m_otherOwner = std::make_unique<QProcess>();
    m_otherOwner->start("xclip", {"-quiet", "-selection", "clipboard", "-i"});
    QVERIFY(m_otherOwner->waitForStarted(10000));
    m_otherOwner->write("later text");
    QVERIFY(m_otherOwner->waitForBytesWritten(5000));
    m_otherOwner->closeWriteChannel();
    QElapsedTimer timer;
    timer.start();
    // QThread::msleep processes no events, so this process hears nothing of the new owner before
    // its cut runs.
    while ((clipboardOwner() == before || clipboardOwner() == XCB_NONE) &&
           timer.elapsed() < 10000) {
        QThread::msleep(10);
    }
    // Fails if xclip never became the owner within 10 s.
    QVERIFY(clipboardOwner() != before && clipboardOwner() != XCB_NONE);

    // X ignores a selection request stamped earlier than the owner's last change, so the window's
    // request fails and it must notice this.
    const QByteArray log = logDuring([&] { m_window->copyOrCutToClipboard(node, false); });
    QVERIFY2(log.contains(
                 logLine("Warning", "MyLog setClipboardFile: the clipboard refused the write, it "
                                    "keeps what it held: " +
                                        path)),
             log.constData());
    QVERIFY(cutPath().isEmpty());
    QVERIFY(watched().isEmpty());
    // The window's refused write left xclip's text in place.
    QCOMPARE(clipboardAs("UTF8_STRING"), QByteArray("later text"));
}

void TestX11Clipboard::cutGoneLeavesItsCell_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("how");
    QTest::newRow("file moved away") << false << "move";
    QTest::newRow("file deleted") << false << "delete";
    QTest::newRow("folder moved away") << true << "move";
}

void TestX11Clipboard::cutGoneLeavesItsCell()
{
    QFETCH(bool, folder);
    QFETCH(QString, how);
    // The Chinese characters exercise non-ASCII names. m_stored keeps each row's name new, e.g.
    // "gone 7 报告".
    const QString name = QString("gone %1 报告").arg(m_stored);
    XHexagon* node = store(name, folder);
    // Its name extends the cut node's name by " menu". The config check relies on this.
    XHexagon* menuNode = store(name + " menu");
    QVERIFY(node && menuNode);
    const QString path = cellDir(kCell) + "/" + name;
    m_window->copyOrCutToClipboard(node, false);
    // The menu was opened on another node meanwhile; that one stays.
    WidgetState(*m_window).pMenuHitNode() = menuNode;
    WidgetState(*m_window).pMenuHitTree() = m_tree;
    // The cut's own work on the worker must be finished before the file vanishes.
    QTRY_VERIFY(!XNodeFileManager::isBusy());

    const QString away = TestEnv::instance().makeScratchDir("gone" + QString::number(m_stored));
    QStringList command;
    if (how == "move") {
        command = QStringList{"mv", path, away + "/" + name};
    } else {
        command = QStringList{"rm", "-r", path};
    }
    // takeFirst splits the program, mv or rm, from its arguments.
    QVERIFY(runToEnd(command.takeFirst(), command));
    QTRY_VERIFY(!inCell(node));
    QVERIFY(inCell(menuNode));
    // Taking out the cut node must not clear a menu hit pointing at another node.
    QCOMPARE(WidgetState(*m_window).pMenuHitNode(), menuNode);
    QVERIFY(cutPath().isEmpty());
    QVERIFY(watched().isEmpty());
    WidgetState(*m_window).pMenuHitNode() = nullptr;
    WidgetState(*m_window).pMenuHitTree() = nullptr;

    // The cell is saved without the node, and nothing came back to the desktop.
    const QString config = TestEnv::instance().configDir() + "/config.json";
    // The closing quote tells the names apart: "gone 7 报告\"" must be gone, while "gone 7 报告 menu"
    // stays.
    QTRY_VERIFY(!readFile(config).isEmpty() &&
                !QString::fromUtf8(readFile(config)).contains(name + "\"") &&
                QString::fromUtf8(readFile(config)).contains(name + " menu"));
    // The file that vanished was not put back on the desktop it was first stored from.
    QVERIFY(!QFileInfo::exists(TestEnv::instance().desktopDir() + "/" + name));
}

void TestX11Clipboard::cutFileStillThereStays_data()
{
    QTest::addColumn<QString>("script");
    // sh -c script sh path makes "sh" the $0 and the file path $1.
    QTest::newRow("written to") << "printf more >> \"$1\"";
    QTest::newRow("replaced by an editor's rename")
        << "printf new > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"";
}

void TestX11Clipboard::cutFileStillThereStays()
{
    QFETCH(QString, script);
    const QString name = QString("kept-%1.txt").arg(m_stored);
    XHexagon* node = store(name);
    QVERIFY(node);
    const QString path = cellDir(kCell) + "/" + name;
    m_window->copyOrCutToClipboard(node, false);

    // The watcher is a QFileSystemWatcher, so the spy sees its raw change signal before the window
    // reacts.
    QSignalSpy raw(WidgetState(*m_window).pFileWatcher(), &QFileSystemWatcher::fileChanged);
    QVERIFY(runToEnd("sh", {"-c", script, "sh", path}));
    QTRY_VERIFY(!raw.isEmpty());
    // Gives the window's handling of the change time to run before the checks.
    QTest::qWait(100);
    QVERIFY(inCell(node));
    QCOMPARE(cutPath(), path);
    QCOMPARE(watched(), path);
    // The watcher's own list still holds the path, so even a replaced file stays watched.
    QVERIFY(WidgetState(*m_window).pFileWatcher()->files().contains(path));
}

void TestX11Clipboard::cutRenamedInItsFolderKeepsItsNode_data()
{
    // Rows with a folder column, fetched below.
    addFileOrFolderRows();
}

void TestX11Clipboard::cutRenamedInItsFolderKeepsItsNode()
{
    QFETCH(bool, folder);
    const QString name = QString("before %1 报告").arg(m_stored);
    const QString renamed = QString("after %1 名字").arg(m_stored);
    XHexagon* node = store(name, folder);
    QVERIFY(node);
    const QString path = cellDir(kCell) + "/" + name;
    const QString newPath = cellDir(kCell) + "/" + renamed;
    m_window->copyOrCutToClipboard(node, false);
    // The cut's own work on the worker must be finished before the rename.
    QTRY_VERIFY(!XNodeFileManager::isBusy());

    // Another program gives it another name where it lies.
    QVERIFY(runToEnd("mv", {path, newPath}));
    // The window notices the rename asynchronously; once the path matches, the node was kept and
    // updated.
    QTRY_COMPARE(node->getFullPath(), newPath);
    QVERIFY(inCell(node));
    QCOMPARE(node->getText(), renamed);
    // The real name kept for the node's key follows the rename too.
    QCOMPARE(getNodeRealName(node->getNodeKey()), renamed);
    // The cut goes on, watched and offered under the new name.
    QCOMPARE(cutPath(), newPath);
    QCOMPARE(watched(), newPath);
    QCOMPARE(clipboardAs("x-special/gnome-copied-files"),
             "cut\n" + QUrl::fromLocalFile(newPath).toEncoded());
    // Saved so: the next start finds the file as this node's.
    const QString config = TestEnv::instance().configDir() + "/config.json";
    QTRY_VERIFY(QString::fromUtf8(readFile(config)).contains("\"" + renamed + "\""));
    // The old name must be gone entirely, not kept beside the new one.
    QVERIFY(!QString::fromUtf8(readFile(config)).contains(name));

    // Pasted elsewhere from there, it leaves the cell.
    const QString away = TestEnv::instance().makeScratchDir("renamed" + QString::number(m_stored));
    QVERIFY(runToEnd("mv", {newPath, away + "/" + renamed}));
    // The watch now follows the new path, so moving it away still takes the node out.
    QTRY_VERIFY(!inCell(node));
    QVERIFY(cutPath().isEmpty());
    QVERIFY(watched().isEmpty());
}

void TestX11Clipboard::clipboardAndCutFollowARenamedCell_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("copy");
    QTest::newRow("cut file") << false << false;
    QTest::newRow("cut folder") << true << false;
    QTest::newRow("copied file") << false << true;
}

void TestX11Clipboard::clipboardAndCutFollowARenamedCell()
{
    QFETCH(bool, folder);
    QFETCH(bool, copy);
    const QString oldName = QString("Work %1").arg(m_stored);
    const QString newName = QString("Projects %1").arg(m_stored);
    ++m_stored;
    const QString config = TestEnv::instance().configDir();
    // A second cell built directly, not through freshCell. Prepending it makes the window see it
    // among its cells.
    auto* tree = new XHexagonTree(oldName, m_window.get(), QPointF(700, 300));
    WidgetState(*m_window).xHexagonTreeList().prepend(tree);
    // Runs on every return, including failed checks. It takes the tree out under the write lock
    // and then deletes it.
    const auto dropCell = qScopeGuard([&] {
        // The rename's save may still walk the cells on the worker.
        QWriteLocker locker(&WidgetState(*m_window).rwLock());
        WidgetState(*m_window).xHexagonTreeList().removeAll(tree);
        delete tree;
    });
    const QString name = "stored 文件";
    const QString source = TestEnv::instance().desktopDir() + "/" + name;
    QVERIFY(folder ? writeFile(source + "/inner.txt") : writeFile(source));
    QVERIFY(m_window->addNode(tree->getRootNode(), source));
    // The node addNode placed, read as border node 1 of the cell's root.
    XHexagon* node = tree->getRootNode()->getBorderNode(1);
    QVERIFY(node);
    m_window->copyOrCutToClipboard(node, copy);
    QTRY_VERIFY(!XNodeFileManager::isBusy());

    // Renamed as the rename field's end renames it.
    XHexagon* root = tree->getRootNode();
    // renameDir moves the cell's folder. setText then gives the root the new label, in the same
    // order the rename field's end uses.
    QVERIFY(m_window->renameDir(root->getNodeKey(), root->getFullPath(), oldName, newName));
    root->setText(newName);
    // The cell's folder lies under the config directory, so the stored file now sits at
    // config/newName/name.
    const QString moved = config + "/" + newName + "/" + name;
    QCOMPARE(node->getFullPath(), moved);
    const QByteArray uri = QUrl::fromLocalFile(moved).toEncoded();
    QCOMPARE(clipboardAs("text/uri-list"), uri + "\r\n");
    // The clipboard's content follows the move, for copies and cuts alike.
    QCOMPARE(clipboardAs("x-special/gnome-copied-files"), (copy ? "copy\n" : "cut\n") + uri);
    QCOMPARE(cutPath(), copy ? QString() : moved);
    QCOMPARE(watched(), copy ? QString() : moved);
    // A copy sets no cut or watch, so there is nothing more to follow.
    if (copy) {
        return;
    }
    // A Paste elsewhere finds it there, and its node leaves the cell.
    const QString away = TestEnv::instance().makeScratchDir("cell" + QString::number(m_stored));
    QVERIFY(runToEnd("mv", {moved, away + "/" + name}));
    QTRY_VERIFY(!tree->hasNode(node));
    QVERIFY(cutPath().isEmpty());
    // Waits for the worker and runs queued events before the guard deletes the tree they might
    // still use.
    QTRY_VERIFY(!XNodeFileManager::isBusy());
    QCoreApplication::processEvents();
}

void TestX11Clipboard::releaseUnderWayIsNotQueuedAgain_data()
{
    QTest::addColumn<bool>("inHand");
    QTest::newRow("release queued") << false;
    QTest::newRow("release in hand") << true;
}

void TestX11Clipboard::releaseUnderWayIsNotQueuedAgain()
{
    QFETCH(bool, inHand);
    const QString name = QString("released-%1.txt").arg(m_stored);
    XHexagon* node = store(name);
    QVERIFY(node);
    const QString path = cellDir(kCell) + "/" + name;
    m_window->copyOrCutToClipboard(node, false);
    QCOMPARE(watched(), path);

    // The menu's release of the node, held by the worker before it takes the
    // node out; in hand, it has moved the file away already.
    QSemaphore started;
    QSemaphore gate;
    if (inHand) {
        // Here the gate item itself holds the node.
        XNodeFileManager::appendItem(new GateItem(&started, &gate, node));
    } else {
        XNodeFileManager::appendItem(new GateItem(&started, &gate, nullptr));
        // A queued SafeDeleteNode job for the node waits behind the gate.
        auto* release = new XFileThreadItem(m_window.get(), OType_SafeDeleteNode);
        release->hitNode = node;
        // Not run: the gate keeps the worker until the check is done, and the
        // job is taken off the queue before the gate opens.
        XNodeFileManager::appendItem(release);
    }
    // The worker is now held in the gate item; 10 s at most.
    QVERIFY(started.tryAcquire(1, 10000));
    // One release job is queued in the queued row, none in the in-hand row.
    QCOMPARE(queuedJobs(node, OType_SafeDeleteNode), inHand ? 0 : 1);

    const QString away = TestEnv::instance().makeScratchDir("away") + "/" + name;
    // The retry runs inside logDuring, so the window's reaction to the move is captured.
    const QByteArray log = logDuring([&] {
        QVERIFY(runToEnd("mv", {path, away}));
        QTRY_VERIFY(cutPath().isEmpty());
    });
    // The window found the node's removal already under way and logged it instead of queuing
    // another.
    QVERIFY2(log.contains(logLine("Normal", "MyLog Widget::tdSafeDeleteNode the node's removal "
                                            "is queued already:" +
                                                name)),
             log.constData());
    // The count is unchanged, so no second SafeDeleteNode job was added.
    QCOMPARE(queuedJobs(node, OType_SafeDeleteNode), inHand ? 0 : 1);
    if (!inHand) {
        // The worker's queue is shared, so it is edited under its mutex. Walking backwards keeps
        // takeAt from skipping an entry.
        QMutexLocker locker(&g_fileThreadMutex);
        for (int i = g_fileThreadItemList.size() - 1; i >= 0; --i) {
            if (g_fileThreadItemList.at(i)->hitNode == node) {
                delete g_fileThreadItemList.takeAt(i);
            }
        }
    }
    // Lets the worker go. The queued job was taken off before, so nothing removes the node.
    gate.release();
    QTRY_VERIFY(!XNodeFileManager::isBusy());
    // The node stays in the cell because no queued release ran on it.
    QVERIFY(inCell(node));
}

FENROT_TEST_MAIN(TestX11Clipboard)
#include "tst_x11_clipboard.moc"
