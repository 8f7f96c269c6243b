#include "support/childlines.h"
#include "support/childprocess.h"
#include "support/testenv.h"

#include "platform/platformnamedmutex.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <unistd.h>

using namespace fenrot::test;

namespace {

const char* const kName = "TavnQXAppMgr";

// Starts the lock helper and returns what it printed first.
QString startHolder(QProcess& process)
{
    process.start(QString(FENROT_BIN_DIR) + "/lockholder", {kName});
    if (!process.waitForStarted(10000)) {
        return "not started";
    }
    return ChildLines(process, 20000).next(QString());
}

// Sets an environment variable for one test case and puts the old value back.
class EnvGuard
{
public:
    explicit EnvGuard(const char* name) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
    }
    ~EnvGuard()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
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
    void noPrivateFolderNoLock();
};

void TestSingleInstance::secondProcessRefusedUntilHolderKilled()
{
    QProcess first;
    QCOMPARE(startHolder(first), QString("held"));
    QVERIFY(QFile::exists(TestEnv::instance().runtimeDir() + "/TavnQXAppMgr.lock"));

    QProcess second;
    QCOMPARE(startHolder(second), QString("exists"));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);

    // A holder that dies without cleaning up must not block the next start.
    fenrot::test::signalChild(first, SIGKILL);
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    QProcess third;
    QCOMPARE(startHolder(third), QString("held"));
    third.closeWriteChannel();
    QVERIFY(third.waitForFinished(10000));
}

void TestSingleInstance::sameProcessHoldsOnceUntilClosed()
{
    PlatformNamedMutex first;
    QVERIFY(first.create(kName));
    QVERIFY(!first.alreadyExists());

    PlatformNamedMutex second;
    QVERIFY(second.create(kName));
    QVERIFY(second.isOpen());
    QVERIFY(second.alreadyExists());
    second.close();
    QVERIFY(!second.isOpen());

    // The refused object closing must not release the holder's lock.
    QProcess other;
    QCOMPARE(startHolder(other), QString("exists"));
    QVERIFY(other.waitForFinished(10000));

    first.close();
    PlatformNamedMutex third;
    QVERIFY(third.create(kName));
    QVERIFY(!third.alreadyExists());
}

void TestSingleInstance::invalidNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("slash") << "../TavnQXAppMgr";
    QTest::newRow("dot dot") << "..";
}

void TestSingleInstance::invalidNames()
{
    QFETCH(QString, name);
    PlatformNamedMutex mutex;
    QVERIFY(!mutex.create(name));
    QVERIFY(!mutex.isOpen());
    QVERIFY(!mutex.alreadyExists());
}

void TestSingleInstance::noPrivateFolderNoLock()
{
    // A link planted where the private folder would be: no lock file anywhere.
    EnvGuard xdgGuard("XDG_RUNTIME_DIR");
    EnvGuard tmpGuard("TMPDIR");
    const QString scratch = TestEnv::instance().makeScratchDir("planted link");
    QDir().mkpath(scratch + "/tmp");
    QDir().mkpath(scratch + "/elsewhere");
    qputenv("TMPDIR", (scratch + "/tmp").toUtf8());
    qunsetenv("XDG_RUNTIME_DIR");
    QVERIFY(QFile::link(scratch + "/elsewhere",
                        scratch + "/tmp/fenrot-runtime-" + QString::number(::geteuid())));

    PlatformNamedMutex mutex;
    QVERIFY(!mutex.create(kName));
    QVERIFY(!mutex.isOpen());
    QVERIFY(QDir(scratch + "/elsewhere").isEmpty());
}

FENROT_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
