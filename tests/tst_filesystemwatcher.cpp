// The watch of a cut file or folder, on real files: it signals once when the
// path is gone and never while the path still names a file or folder. Every
// check that nothing was signalled is followed by a removal that must signal
// exactly once: the notifications arrive in order, so a stray signal for the
// earlier change would show in the count.

#include "support/sharedrows.h"
#include "support/testenv.h"

#include "engine/xfilesystemwatcher.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>

using namespace fenrot::test;

class TestFileSystemWatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingPathIsNotWatched();
    void goneSignalsOnce_data();
    void goneSignalsOnce();
    void renamedInItsFolderIsFollowed_data();
    void renamedInItsFolderIsFollowed();
    void stillThereSignalsNothing_data();
    void stillThereSignalsNothing();
    void secondWatchEndsTheFirst();
    void clearedWatchSignalsNothing();

private:
    QString m_dir;
};

void TestFileSystemWatcher::init()
{
    m_dir = TestEnv::instance().makeScratchDir(QTest::currentTestFunction() +
                                               QString(QTest::currentDataTag()).remove(' '));
}

void TestFileSystemWatcher::missingPathIsNotWatched()
{
    XFileSystemWatcher watcher(nullptr);
    QVERIFY(!watcher.setWatchFile(m_dir + "/missing.txt"));
    QVERIFY(watcher.watchFile().isEmpty());
    QVERIFY(watcher.files().isEmpty());
}

void TestFileSystemWatcher::goneSignalsOnce_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("how");
    QTest::newRow("file deleted") << false << "delete";
    QTest::newRow("file moved away") << false << "move";
    QTest::newRow("folder deleted") << true << "delete";
    QTest::newRow("folder moved away") << true << "move";
}

void TestFileSystemWatcher::goneSignalsOnce()
{
    QFETCH(bool, folder);
    QFETCH(QString, how);
    const QString path = m_dir + "/cell/报告 é";
    if (folder) {
        QVERIFY(writeFile(path + "/inner.txt"));
    } else {
        QVERIFY(writeFile(path));
    }
    QVERIFY(QDir().mkpath(m_dir + "/elsewhere"));

    XFileSystemWatcher watcher(nullptr);
    QSignalSpy gone(&watcher, &XFileSystemWatcher::sigFileChanged);
    QVERIFY(watcher.setWatchFile(path));
    if (how == "delete") {
        QVERIFY(folder ? QDir(path).removeRecursively() : QFile::remove(path));
    } else {
        QVERIFY(QDir().rename(path, m_dir + "/elsewhere/报告 é"));
    }
    QTRY_COMPARE(gone.count(), 1);
    QCOMPARE(gone.at(0).at(0).toString(), path);
    QTest::qWait(200);
    QCOMPARE(gone.count(), 1);
}

void TestFileSystemWatcher::renamedInItsFolderIsFollowed_data()
{
    addFileOrFolderRows();
}

void TestFileSystemWatcher::renamedInItsFolderIsFollowed()
{
    QFETCH(bool, folder);
    const QString path = m_dir + "/cell/报告 é";
    const QString to = m_dir + "/cell/新 name";
    QVERIFY(folder ? writeFile(path + "/inner.txt") : writeFile(path));
    // Another entry of the folder, and one that comes and goes, are no rename.
    QVERIFY(writeFile(m_dir + "/cell/neighbour.txt"));

    XFileSystemWatcher watcher(nullptr);
    QSignalSpy gone(&watcher, &XFileSystemWatcher::sigFileChanged);
    QSignalSpy renamed(&watcher, &XFileSystemWatcher::sigFileRenamed);
    QVERIFY(watcher.setWatchFile(path));
    QVERIFY(QDir().rename(path, to));
    QTRY_COMPARE(renamed.count(), 1);
    QCOMPARE(renamed.at(0), QVariantList({path, to}));
    QCOMPARE(watcher.watchFile(), to);
    QVERIFY(writeFile(m_dir + "/cell/passing.txt"));
    QVERIFY(QFile::remove(m_dir + "/cell/passing.txt"));

    // Watched under its new name: its removal from there is its end.
    QVERIFY(folder ? QDir(to).removeRecursively() : QFile::remove(to));
    QTRY_COMPARE(gone.count(), 1);
    QCOMPARE(gone.at(0).at(0).toString(), to);
    QTest::qWait(200);
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(gone.count(), 1);
}

void TestFileSystemWatcher::stillThereSignalsNothing_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("how");
    // Whether the toolkit reports the change to the watcher at all.
    QTest::addColumn<bool>("reported");
    QTest::newRow("file written to") << false << "write" << true;
    QTest::newRow("file replaced by a rename over it") << false << "replace" << true;
    QTest::newRow("file gets a neighbour") << false << "neighbour" << false;
    QTest::newRow("folder gets a new file") << true << "add" << false;
    QTest::newRow("folder loses a file") << true << "remove" << false;
    QTest::newRow("folder gets a neighbour") << true << "neighbour" << true;
}

void TestFileSystemWatcher::stillThereSignalsNothing()
{
    QFETCH(bool, folder);
    QFETCH(QString, how);
    QFETCH(bool, reported);
    const QString path = m_dir + "/notes.txt";
    if (folder) {
        QVERIFY(writeFile(path + "/inner.txt"));
    } else {
        QVERIFY(writeFile(path, "old"));
    }

    XFileSystemWatcher watcher(nullptr);
    QSignalSpy gone(&watcher, &XFileSystemWatcher::sigFileChanged);
    QSignalSpy raw(&watcher, &QFileSystemWatcher::fileChanged);
    QSignalSpy rawFolder(&watcher, &QFileSystemWatcher::directoryChanged);
    QVERIFY(watcher.setWatchFile(path));
    if (how == "write") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("more") == 4);
    } else if (how == "replace") {
        // An editor's save: the new content goes into a new file, which is
        // then renamed over the old one.
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("new");
        QVERIFY(file.commit());
    } else if (how == "add") {
        QVERIFY(writeFile(path + "/added.txt"));
    } else if (how == "neighbour") {
        QVERIFY(writeFile(m_dir + "/neighbour.txt"));
        QVERIFY(QFile::remove(m_dir + "/neighbour.txt"));
    } else {
        QVERIFY(QFile::remove(path + "/inner.txt"));
    }
    if (reported) {
        // The toolkit has seen the change, and the watcher has answered it.
        QTRY_VERIFY(raw.count() + rawFolder.count() > 0);
    }
    QTest::qWait(100);
    QCOMPARE(gone.count(), 0);
    QCOMPARE(watcher.watchFile(), path);

    // Still watched: the end of what stands there now is seen.
    QVERIFY(folder ? QDir(path).removeRecursively() : QFile::remove(path));
    QTRY_COMPARE(gone.count(), 1);
    QCOMPARE(gone.at(0).at(0).toString(), path);
}

void TestFileSystemWatcher::secondWatchEndsTheFirst()
{
    const QString first = m_dir + "/first.txt";
    const QString second = m_dir + "/second";
    QVERIFY(writeFile(first));
    QVERIFY(QDir().mkpath(second));

    XFileSystemWatcher watcher(nullptr);
    QSignalSpy gone(&watcher, &XFileSystemWatcher::sigFileChanged);
    QVERIFY(watcher.setWatchFile(first));
    QVERIFY(watcher.setWatchFile(second));
    QCOMPARE(watcher.files(), QStringList());
    QVERIFY(QFile::remove(first));
    QVERIFY(QDir(second).removeRecursively());
    QTRY_COMPARE(gone.count(), 1);
    QCOMPARE(gone.at(0).at(0).toString(), second);

    // A failed watch leaves nothing watched.
    QVERIFY(writeFile(first));
    QVERIFY(watcher.setWatchFile(first));
    QVERIFY(!watcher.setWatchFile(m_dir + "/missing"));
    QVERIFY(watcher.watchFile().isEmpty());
    QVERIFY(watcher.files().isEmpty());
}

void TestFileSystemWatcher::clearedWatchSignalsNothing()
{
    const QString path = m_dir + "/cleared.txt";
    const QString marker = m_dir + "/marker.txt";
    QVERIFY(writeFile(path));
    QVERIFY(writeFile(marker));

    XFileSystemWatcher watcher(nullptr);
    QSignalSpy gone(&watcher, &XFileSystemWatcher::sigFileChanged);
    QVERIFY(watcher.setWatchFile(path));
    watcher.clearWatchFile();
    QVERIFY(watcher.watchFile().isEmpty());
    QVERIFY(QFile::remove(path));
    QVERIFY(watcher.setWatchFile(marker));
    QVERIFY(QFile::remove(marker));
    QTRY_COMPARE(gone.count(), 1);
    QCOMPARE(gone.at(0).at(0).toString(), marker);
}

FENROT_TEST_GUILESS_MAIN(TestFileSystemWatcher)
#include "tst_filesystemwatcher.moc"
