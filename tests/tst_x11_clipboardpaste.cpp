// A real file manager pastes what the window put on the clipboard: a
// pcmanfm-qt window, opened on a folder on this test's X server, gets the
// paste key. After a copy the file is there and stays in its cell; after a
// cut it has moved there.

#include "support/testenv.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xfilesystemwatcher.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <memory>

using namespace fenrot::test;

namespace {

const char kCell[] = "pasted";

QString cellDir()
{
    return TestEnv::instance().configDir() + "/" + kCell;
}

// Runs a program to its end while this process goes on answering the X
// server (the clipboard's owner must reply to every request); false when it
// did not start, did not end in time or failed.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 15000) {
        QTest::qWait(10);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    if (out) {
        *out = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestX11ClipboardPaste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copyPastesAndTheFileStays();
    void cutPastesAndTheFileMoves();

private:
    XHexagon* store(const QString& name);
    // Sends the paste key to the file manager's window.
    bool paste();

    std::unique_ptr<Widget> m_window;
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
    QDir(cellDir()).removeRecursively();
    m_tree = new XHexagonTree(kCell, m_window.get(), QPointF(300, 300));
    m_window->m_xHexagonTreeList.prepend(m_tree);

    m_target = TestEnv::instance().makeScratchDir("target");
    // The file manager keeps to one instance per session bus: a bus of its
    // own keeps it apart from any other one.
    m_fileManager.start("dbus-run-session", {"--", "pcmanfm-qt", m_target});
    QVERIFY(m_fileManager.waitForStarted(10000));
    QElapsedTimer timer;
    timer.start();
    while (m_fileManagerWindow.isEmpty() && timer.elapsed() < 30000) {
        QByteArray found;
        run("xdotool", {"search", "--onlyvisible", "--class", "pcmanfm-qt"}, &found);
        m_fileManagerWindow = QString::fromLatin1(found).split('\n', Qt::SkipEmptyParts).value(0);
        QTest::qWait(100);
    }
    QVERIFY2(!m_fileManagerWindow.isEmpty(), "the file manager's window did not show");
}

void TestX11ClipboardPaste::cleanupTestCase()
{
    if (!m_fileManagerWindow.isEmpty()) {
        QByteArray found;
        run("xdotool", {"getwindowpid", m_fileManagerWindow}, &found);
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
    const QString source = TestEnv::instance().desktopDir() + "/" + name;
    if (!writeFile(source, "content of " + name.toUtf8()) ||
        !m_window->addNode(m_tree->getRootNode(), source)) {
        return nullptr;
    }
    QList<XHexagon*> nodes;
    m_tree->getAllNodes(nodes);
    for (XHexagon* node : qAsConst(nodes)) {
        if (node->getFullPath() == cellDir() + "/" + name) {
            return node;
        }
    }
    return nullptr;
}

bool TestX11ClipboardPaste::paste()
{
    return run("xdotool", {"windowfocus", "--sync", m_fileManagerWindow}) &&
           run("xdotool", {"key", "--clearmodifiers", "ctrl+v"});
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
    QCOMPARE(readFile(cellDir() + "/" + name), "content of " + name.toUtf8());
    QVERIFY(m_tree->hasNode(node));
    QVERIFY(m_window->m_strCutFilePath.isEmpty());
}

void TestX11ClipboardPaste::cutPastesAndTheFileMoves()
{
    const QString name = "剪切 cut ü.txt";
    XHexagon* node = store(name);
    QVERIFY(node);
    m_window->copyOrCutToClipboard(node, false);
    QCOMPARE(m_window->m_pFileWatcher->watchFile(), cellDir() + "/" + name);
    QVERIFY(paste());

    const QString pasted = m_target + "/" + name;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pasted), 20000);
    QCOMPARE(readFile(pasted), "content of " + name.toUtf8());
    QTRY_VERIFY(!QFileInfo::exists(cellDir() + "/" + name));
    // The file manager empties the clipboard after pasting a cut; the watch
    // sees the file go all the same.
    QTRY_VERIFY(m_window->m_strCutFilePath.isEmpty());
    QVERIFY(m_window->m_pFileWatcher->watchFile().isEmpty());
}

FENROT_TEST_MAIN(TestX11ClipboardPaste)
#include "tst_x11_clipboardpaste.moc"
