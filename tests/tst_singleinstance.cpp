#include "support/testenv.h"

#include "platform/platformnamedmutex.h"
#include "platform/runtimefolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>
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
    for (int i = 0; i < 100 && !process.canReadLine(); ++i) {
        process.waitForReadyRead(200);
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

int modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777)
                                                                  : -1; // permission bits only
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
    void runtimeFolder_data();
    void runtimeFolder();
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
    ::kill(pid_t(first.processId()), SIGKILL);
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

void TestSingleInstance::runtimeFolder_data()
{
    QTest::addColumn<QString>("xdg");      // "unset", "missing" or an octal mode
    QTest::addColumn<QString>("fallback"); // "none", "open", "link", "foreign"
    QTest::addColumn<QString>("expected"); // "xdg", "fallback", "" (none)

    QTest::newRow("private xdg folder") << "700"
                                        << "none"
                                        << "xdg";
    QTest::newRow("xdg open to the group") << "770"
                                           << "none"
                                           << "fallback";
    QTest::newRow("xdg unset") << "unset"
                               << "none"
                               << "fallback";
    QTest::newRow("xdg missing") << "missing"
                                 << "none"
                                 << "fallback";
    QTest::newRow("fallback open to others is closed") << "unset"
                                                       << "open"
                                                       << "fallback";
    QTest::newRow("fallback is a link") << "unset"
                                        << "link"
                                        << "";
    QTest::newRow("fallback of another user") << "unset"
                                              << "foreign"
                                              << "";
}

void TestSingleInstance::runtimeFolder()
{
    QFETCH(QString, xdg);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);

    EnvGuard xdgGuard("XDG_RUNTIME_DIR");
    EnvGuard tmpGuard("TMPDIR");
    const QString scratch = TestEnv::instance().makeScratchDir(QTest::currentDataTag());
    const QString xdgPath = scratch + "/xdg";
    const QString tmp = scratch + "/tmp";
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toUtf8());
    const QString fallbackPath = tmp + "/fenrot-" + QString::number(::geteuid());

    if (xdg == "unset") {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", xdgPath.toUtf8());
        if (xdg != "missing") {
            QDir().mkpath(xdgPath);
            QCOMPARE(::chmod(QFile::encodeName(xdgPath).constData(), xdg.toInt(nullptr, 8)), 0);
        }
    }
    if (fallback == "open") {
        QDir().mkpath(fallbackPath);
        QCOMPARE(::chmod(QFile::encodeName(fallbackPath).constData(), 0755), 0);
    } else if (fallback == "link") {
        QDir().mkpath(scratch + "/elsewhere");
        QVERIFY(QFile::link(scratch + "/elsewhere", fallbackPath));
    } else if (fallback == "foreign") {
        if (::geteuid() != 0) {
            QSKIP("needs root to make a folder of another user");
        }
        QDir().mkpath(fallbackPath);
        QCOMPARE(::chown(QFile::encodeName(fallbackPath).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(fallbackPath).constData(), 0700), 0);
    }

    const QString folder = platformRuntimeFolder();
    if (expected == "xdg") {
        QCOMPARE(folder, xdgPath);
    } else if (expected == "fallback") {
        QCOMPARE(folder, fallbackPath);
        QCOMPARE(modeOf(fallbackPath), 0700);
    } else {
        QCOMPARE(folder, QString());
        PlatformNamedMutex mutex;
        QVERIFY(!mutex.create(kName));
    }
}

FENROT_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
