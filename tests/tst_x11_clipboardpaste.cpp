// A real file manager pastes what the window put on the clipboard: a
// pcmanfm-qt window, opened on a folder on this test's X server, gets the
// paste key. After a copy the file is there and stays in its cell; after a
// cut it has moved there and its node has left the cell.

#include "support/cellfixture.h"
#include "support/runtoend.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/widgetstate.h"
#include "support/xdotool.h"

#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xfilesystemwatcher.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <csignal>
#include <memory>

using namespace fenrot::test;

namespace {

const char kCell[] = "pasted";

} // namespace

class TestX11ClipboardPaste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copyPastesAndTheFileStays();
    void cutPastesAndTheFileMoves();
    void cutPastesFromWhereItLiesNow_data();
    void cutPastesFromWhereItLiesNow();

private:
    XHexagon* store(const QString& name);
    // Sends the paste key to the file manager's window.
    bool paste();

    std::unique_ptr<Widget> m_window;
    CellFixture m_cells;
    XHexagonTree* m_tree = nullptr;
    QString m_target;
    QProcess m_fileManager;
    QString m_fileManagerWindow;
};

void TestX11ClipboardPaste::initTestCase()
{
    for (const char* program : {"pcmanfm-qt", "dbus-run-session", "xdotool"}) {
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(), program);
    }
    m_window = std::make_unique<Widget>(false, 0);
    m_cells = CellFixture(m_window.get());
    m_tree = m_cells.freshCell(kCell, QPoint(300, 300));

    m_target = TestEnv::instance().makeScratchDir("target");
    // The file manager keeps to one instance per session bus: a bus of its
    // own keeps it apart from any other one.
    m_fileManager.start("dbus-run-session", {"--", "pcmanfm-qt", m_target});
    QVERIFY(m_fileManager.waitForStarted(10000));
    QElapsedTimer timer;
    timer.start();
    while (m_fileManagerWindow.isEmpty() && timer.elapsed() < 30000) {
        QByteArray found;
        xdotool({"search", "--onlyvisible", "--class", "pcmanfm-qt"}, &found);
        m_fileManagerWindow = QString::fromLatin1(found).split('\n', Qt::SkipEmptyParts).value(0);
        QTest::qWait(100);
    }
    QVERIFY2(!m_fileManagerWindow.isEmpty(), "the file manager's window did not show");
}

void TestX11ClipboardPaste::cleanupTestCase()
{
    if (!m_fileManagerWindow.isEmpty()) {
        QByteArray found;
        xdotool({"getwindowpid", m_fileManagerWindow}, &found);
        // The file manager, started by the bus runner, which then ends too.
        const qint64 pid = found.trimmed().toLongLong();
        if (pid > 0) {
            ::kill(pid_t(pid), SIGTERM);
        }
    }
    if (!m_fileManager.waitForFinished(10000)) {
        m_fileManager.kill();
        m_fileManager.waitForFinished(5000);
    }
    XNodeFileManager::releaseInstance();
    m_window.reset();
}

XHexagon* TestX11ClipboardPaste::store(const QString& name)
{
    const QString source = desktop() + "/" + name;
    if (!writeFile(source, "content of " + name.toUtf8())) {
        return nullptr;
    }
    XHexagon* node = m_cells.drop(m_tree->getRootNode(), source);
    return node && node->getFullPath() == cellDir(kCell) + "/" + name ? node : nullptr;
}

bool TestX11ClipboardPaste::paste()
{
    return xdotool({"windowfocus", "--sync", m_fileManagerWindow}) &&
           xdotool({"key", "--clearmodifiers", "ctrl+v"});
}

void TestX11ClipboardPaste::copyPastesAndTheFileStays()
{
    const QString name = "复制 copy é.txt";
    XHexagon* node = store(name);
    QVERIFY(node);
    m_window->copyOrCutToClipboard(node, true);
    QVERIFY(paste());

    const QString pasted = m_target + "/" + name;
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(pasted) && readFile(pasted) == "content of " + name.toUtf8(), 20000);
    QCOMPARE(readFile(cellDir(kCell) + "/" + name), "content of " + name.toUtf8());
    QVERIFY(m_tree->hasNode(node));
    QVERIFY(WidgetState(*m_window).strCutFilePath().isEmpty());
}

void TestX11ClipboardPaste::cutPastesAndTheFileMoves()
{
    const QString name = "剪切 cut ü.txt";
    XHexagon* node = store(name);
    QVERIFY(node);
    m_window->copyOrCutToClipboard(node, false);
    QCOMPARE(WidgetState(*m_window).pFileWatcher()->watchFile(), cellDir(kCell) + "/" + name);
    QVERIFY(paste());

    const QString pasted = m_target + "/" + name;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pasted), 20000);
    QCOMPARE(readFile(pasted), "content of " + name.toUtf8());
    QTRY_VERIFY(!QFileInfo::exists(cellDir(kCell) + "/" + name));
    // The file manager empties the clipboard after pasting a cut; the watch
    // sees the file go all the same.
    QTRY_VERIFY(WidgetState(*m_window).strCutFilePath().isEmpty());
    QVERIFY(WidgetState(*m_window).pFileWatcher()->watchFile().isEmpty());
    QTRY_VERIFY(!m_tree->hasNode(node));
    QCOMPARE(readFile(pasted), "content of " + name.toUtf8());
}

void TestX11ClipboardPaste::cutPastesFromWhereItLiesNow_data()
{
    QTest::addColumn<bool>("cellRenamed");
    QTest::newRow("its cell renamed") << true;
    QTest::newRow("renamed by another program") << false;
}

void TestX11ClipboardPaste::cutPastesFromWhereItLiesNow()
{
    QFETCH(bool, cellRenamed);
    const QString name = cellRenamed ? "格 cell.txt" : "旧 old.txt";
    XHexagon* node = store(name);
    QVERIFY(node);
    m_window->copyOrCutToClipboard(node, false);
    XHexagon* root = m_tree->getRootNode();
    // The later cases want the cell under its own name.
    const auto renameBack = qScopeGuard([&] {
        if (root->getText() != kCell &&
            m_window->renameDir(root->getNodeKey(), root->getFullPath(), root->getText(), kCell)) {
            root->setText(kCell);
        }
    });
    QString now;
    if (cellRenamed) {
        QVERIFY(m_window->renameDir(root->getNodeKey(), root->getFullPath(), kCell, "renamed"));
        root->setText("renamed");
        now = TestEnv::instance().configDir() + "/renamed/" + name;
    } else {
        now = cellDir(kCell) + "/新 new.txt";
        QVERIFY(runToEnd("mv", {cellDir(kCell) + "/" + name, now}));
    }
    QTRY_COMPARE(node->getFullPath(), now);
    QVERIFY(paste());

    const QString pasted = m_target + "/" + getFileNameOfPath(now);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pasted), 20000);
    QCOMPARE(readFile(pasted), "content of " + name.toUtf8());
    QTRY_VERIFY(!m_tree->hasNode(node));
}

FENROT_TEST_MAIN(TestX11ClipboardPaste)
#include "tst_x11_clipboardpaste.moc"
