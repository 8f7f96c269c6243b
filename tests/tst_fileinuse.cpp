#include "support/fileholder.h"
#include "support/testenv.h"

#include "platform/fileinuse.h"

#include <QFile>

#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

using namespace fenrot::test;

namespace {

constexpr int kOtherUser = 65534; // nobody

} // namespace

class TestFileInUse : public QObject
{
    Q_OBJECT

private slots:
    void heldByAnotherProcess_data();
    void heldByAnotherProcess();
    void ownDescriptorsAndLocksDoNotCount();
    void firstHeldOfList();
    void handlerOnTheLeaseBreakSignal();
};

void TestFileInUse::heldByAnotherProcess_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<bool>("held");

    QTest::newRow("descriptor") << "fd" << false << true;
    QTest::newRow("read-only descriptor") << "fdread" << false << true;
    QTest::newRow("memory map only") << "mmap" << false << true;
    // Another user's descriptors stay unseen, so only the lock can tell.
    QTest::newRow("flock of another user") << "flock" << true << true;
    QTest::newRow("posix lock of another user") << "posix" << true << true;
    QTest::newRow("descriptor of another user") << "fd" << true << false;
}

void TestFileInUse::heldByAnotherProcess()
{
    QFETCH(QString, mode);
    QFETCH(bool, otherUser);
    QFETCH(bool, held);
    if (otherUser && ::geteuid() != 0) {
        QSKIP("needs root to run the holder as another user");
    }
    const QString dir = TestEnv::instance().makeScratchDir("held");
    const QString path = dir + "/document.bin";
    QVERIFY(writeFile(path, QByteArray(8192, 'a')));
    QVERIFY(!platformFileHeldOpen(path));

    FileHolder holder;
    QVERIFY(holder.start(path, mode, otherUser ? kOtherUser : -1));
    QCOMPARE(platformFileHeldOpen(path), held);
    // Another file on the same file system is not affected.
    QVERIFY(writeFile(dir + "/other.bin"));
    QVERIFY(!platformFileHeldOpen(dir + "/other.bin"));

    QVERIFY(holder.release());
    QVERIFY(!platformFileHeldOpen(path));
}

void TestFileInUse::ownDescriptorsAndLocksDoNotCount()
{
    const QString path = TestEnv::instance().makeScratchDir("own") + "/mine.txt";
    QVERIFY(writeFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.map(0, 1));
    QCOMPARE(::flock(file.handle(), LOCK_EX), 0);
    QVERIFY(!platformFileHeldOpen(path));
    QVERIFY(!platformFileHeldOpen(path + ".missing"));
    QVERIFY(!platformFileHeldOpen(QString()));
}

void TestFileInUse::firstHeldOfList()
{
    const QString dir = TestEnv::instance().makeScratchDir("list");
    const QStringList paths{dir + "/missing", dir + "/a", dir + "/b", dir + "/c"};
    for (const QString& path : paths.mid(1)) {
        QVERIFY(writeFile(path));
    }
    QVERIFY(platformFirstFileHeldOpen(paths).isEmpty());

    FileHolder holdC;
    FileHolder holdB;
    QVERIFY(holdC.start(paths[3]));
    QCOMPARE(platformFirstFileHeldOpen(paths), paths[3]);
    QVERIFY(holdB.start(paths[2], "mmap"));
    // The list's order decides, not the order of the processes.
    QCOMPARE(platformFirstFileHeldOpen(paths), paths[2]);
    // A hard link is the same file under another name.
    QCOMPARE(::link(QFile::encodeName(paths[3]).constData(),
                    QFile::encodeName(dir + "/hard-c").constData()),
             0);
    QVERIFY(platformFileHeldOpen(dir + "/hard-c"));
    QVERIFY(holdB.release());
    QVERIFY(holdC.release());
    QVERIFY(platformFirstFileHeldOpen(paths).isEmpty());
}

// A free file is told from the lease, whose break would be signalled with
// SIGURG: with a handler of the process's own on it, the test takes no
// lease and looks at the processes alone, with the same answers.
void TestFileInUse::handlerOnTheLeaseBreakSignal()
{
    const QString path = TestEnv::instance().makeScratchDir("handler") + "/doc.txt";
    QVERIFY(writeFile(path));
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = [](int) {};
    QCOMPARE(::sigaction(SIGURG, &action, &previous), 0);
    const bool freeBefore = !platformFileHeldOpen(path);
    FileHolder holder;
    const bool started = holder.start(path, "fdread");
    const bool heldMeanwhile = platformFileHeldOpen(path);
    const bool released = holder.release();
    const bool freeAfter = !platformFileHeldOpen(path);
    ::sigaction(SIGURG, &previous, nullptr);
    QVERIFY(freeBefore);
    QVERIFY(started);
    QVERIFY(heldMeanwhile);
    QVERIFY(released);
    QVERIFY(freeAfter);
}

FENROT_TEST_GUILESS_MAIN(TestFileInUse)
#include "tst_fileinuse.moc"
