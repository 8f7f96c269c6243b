/*
 * Checks the single-instance lock built on PlatformNamedMutex, both between processes and inside
 * one process. The cross-process cases start the lockholder helper with the shared name kName and
 * read the first line it prints, "held" or "exists". The in-process cases create
 * PlatformNamedMutex objects directly and check what create, isOpen and alreadyExists report. With
 * XDG_RUNTIME_DIR unset, the lock goes in a per-user folder under TMPDIR, or else under
 * HOME/.cache. It must never be placed in a folder that is a planted link, open to others or owned
 * by another user. EnvGuard puts back the changed variables after each data row.
 */
#include "support/childlines.h"
#include "support/childprocess.h"
#include "support/testenv.h"
#include "support/testpaths.h"

#include "platform/platformnamedmutex.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace fenrot::test;

namespace {

// Every case uses this one name, so a lock still held by one step shows as taken to the next. The
// lock file is named from it, as the name plus ".lock".
const char* const kName = "TavnQXAppMgr";

// Starts the lock helper and returns what it printed first.
QString startHolder(QProcess& process)
{
    // Allows 10 seconds for the helper to start and 20 seconds for its first line. A helper that
    // never starts yields the text "not started", which no case expects.
    process.start(binPath("lockholder"), {kName});
    if (!process.waitForStarted(10000)) {
        return "not started";
    }
    return ChildLines(process, 20000).next(QString());
}

// Sets an environment variable for one test case and puts the old value back.
class EnvGuard
{
public:
    // Records whether the variable was set at all, because qgetenv gives the same empty value for
    // an unset variable and for one set to an empty string.
    explicit EnvGuard(const char* name) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
    }
    // Restores the old value, even an empty one, or removes the variable if it was not set before
    // the guard.
    ~EnvGuard()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; every caller passes a string
    // literal.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondProcessRefusedUntilHolderKilled();
    void sameProcessHoldsOnceUntilClosed();
    void invalidNames_data();
    void invalidNames();
    void lockFolderIsOursAlone_data();
    void lockFolderIsOursAlone();
};

void TestSingleInstance::secondProcessRefusedUntilHolderKilled()
{
    QProcess first;
    QCOMPARE(startHolder(first), QString("held"));
    // The lock shows up as a file named after kName in the test environment's runtime folder.
    QVERIFY(QFile::exists(TestEnv::instance().runtimeDir() + "/TavnQXAppMgr.lock"));

    QProcess second;
    // A refused helper reports "exists" and then exits on its own with code 0, so a refusal is a
    // normal exit.
    QCOMPARE(startHolder(second), QString("exists"));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);

    // A holder that dies without cleaning up must not block the next start.
    fenrot::test::signalChild(first, SIGKILL);
    QVERIFY(first.waitForFinished(10000));
    // CrashExit confirms the holder was killed by the signal and so had no chance to release the
    // lock itself.
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    QProcess third;
    QCOMPARE(startHolder(third), QString("held"));
    // Closing the helper's input is how the test ends this holder before waiting for it to finish.
    third.closeWriteChannel();
    QVERIFY(third.waitForFinished(10000));
}

void TestSingleInstance::sameProcessHoldsOnceUntilClosed()
{
    PlatformNamedMutex first;
    // create returns true and alreadyExists is false, which is how this object reports that it got
    // the lock.
    QVERIFY(first.create(kName));
    QVERIFY(!first.alreadyExists());

    PlatformNamedMutex second;
    // create still returns true when the lock is taken, so its result only says the object opened.
    // The refusal shows in alreadyExists.
    QVERIFY(second.create(kName));
    QVERIFY(second.isOpen());
    QVERIFY(second.alreadyExists());
    second.close();
    QVERIFY(!second.isOpen());

    // The refused object closing must not release the holder's lock.
    QProcess other;
    // Even after the refused object closes, a separate process is still refused, so the first
    // object's hold is intact.
    QCOMPARE(startHolder(other), QString("exists"));
    QVERIFY(other.waitForFinished(10000));

    // Only when the holder itself closes can a new object get the lock with alreadyExists false.
    first.close();
    PlatformNamedMutex third;
    QVERIFY(third.create(kName));
    QVERIFY(!third.alreadyExists());
}

void TestSingleInstance::invalidNames_data()
{
    QTest::addColumn<QString>("name");
    // The rows cover an empty name, a name that climbs to a parent folder and a bare "..".
    QTest::newRow("empty") << "";
    QTest::newRow("slash") << "../TavnQXAppMgr";
    QTest::newRow("dot dot") << "..";
}

void TestSingleInstance::invalidNames()
{
    QFETCH(QString, name);
    PlatformNamedMutex mutex;
    // A refused name leaves nothing behind: the object is not open and does not claim the lock
    // already exists.
    QVERIFY(!mutex.create(name));
    QVERIFY(!mutex.isOpen());
    QVERIFY(!mutex.alreadyExists());
}

void TestSingleInstance::lockFolderIsOursAlone_data()
{
    // What stands in the temporary folder's place, and whether the home's
    // place is taken by a planted link too.
    QTest::addColumn<QString>("temp");
    QTest::addColumn<bool>("homeTaken");
    QTest::newRow("a planted link") << "link" << false;
    QTest::newRow("a folder open to others") << "open" << false;
    QTest::newRow("a folder of another user") << "other user" << false;
    QTest::newRow("planted links in both places") << "link" << true;
}

void TestSingleInstance::lockFolderIsOursAlone()
{
    QFETCH(QString, temp);
    QFETCH(bool, homeTaken);
    EnvGuard xdgGuard("XDG_RUNTIME_DIR");
    EnvGuard tmpGuard("TMPDIR");
    EnvGuard homeGuard("HOME");
    // Each data row gets its own scratch folder, named by its tag, so links and folders planted in
    // one row do not carry into the next.
    const QString scratch = TestEnv::instance().makeScratchDir(QTest::currentDataTag());
    QDir().mkpath(scratch + "/tmp");
    QDir().mkpath(scratch + "/home");
    QDir().mkpath(scratch + "/elsewhere");
    qputenv("TMPDIR", QFile::encodeName(scratch + "/tmp"));
    qputenv("HOME", QFile::encodeName(scratch + "/home"));
    // With XDG_RUNTIME_DIR unset, the code falls back to the TMPDIR and HOME places built just
    // below.
    qunsetenv("XDG_RUNTIME_DIR");
    // The folder under the temporary path carries the effective user id, for example
    // fenrot-runtime-1000 for user id 1000.
    const QString tempFolder = scratch + "/tmp/fenrot-runtime-" + QString::number(::geteuid());
    const QString homeFolder = scratch + "/home/.cache/fenrot-runtime";
    if (temp == "link") {
        QVERIFY(QFile::link(scratch + "/elsewhere", tempFolder));
    } else {
        QVERIFY(QDir().mkdir(tempFolder));
        if (temp == "open") {
            // Mode 0755 lets other users list and enter the folder.
            QVERIFY(::chmod(QFile::encodeName(tempFolder).constData(), 0755) == 0);
        } else {
            if (::geteuid() != 0) {
                // Giving a folder to another owner needs root, so this row is skipped for an
                // ordinary user.
                QSKIP("only root can give a folder to another user");
            }
            QVERIFY(::chmod(QFile::encodeName(tempFolder).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(tempFolder).constData(), 65534, 65534) == 0);
        }
    }
    if (homeTaken) {
        QVERIFY(QDir().mkpath(scratch + "/home/.cache"));
        QVERIFY(QFile::link(scratch + "/elsewhere", homeFolder));
    }

    // Never a lock in a folder that others may reach.
    PlatformNamedMutex mutex;
    // When only the temporary folder is unusable, create succeeds through the home folder. With
    // both places taken by links, create fails and the object stays closed.
    QCOMPARE(mutex.create(kName), !homeTaken);
    QCOMPARE(mutex.isOpen(), !homeTaken);
    // Nothing may be written through a planted link into the folder it points at.
    QVERIFY(QDir(scratch + "/elsewhere").isEmpty());
    QVERIFY(!QFile::exists(tempFolder + "/TavnQXAppMgr.lock"));
    if (homeTaken) {
        return;
    }
    QVERIFY(QFile::exists(homeFolder + "/TavnQXAppMgr.lock"));
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(homeFolder).constData(), &st) == 0);
    // lstat looks at the folder entry itself and not at what a link points to. Permission bits of
    // exactly 0700 therefore show a real folder that only its owner can use.
    QCOMPARE(st.st_mode & 0777, 0700u);

    // Another process of the user, with the same environment, is refused.
    QProcess second;
    // QProcess gives the helper this process's changed environment, so it resolves the same home
    // folder and finds the lock taken.
    QCOMPARE(startHolder(second), QString("exists"));
    QVERIFY(second.waitForFinished(10000));
}

FENROT_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
