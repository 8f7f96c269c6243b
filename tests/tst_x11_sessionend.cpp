#include "support/testenv.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <memory>

using namespace fenrot::test;

namespace {

QString bin(const QString& name)
{
    return QString(FENROT_BIN_DIR) + "/" + name;
}

// Reads whole lines of a helper's output, waiting for the one asked for.
class Lines
{
public:
    explicit Lines(QProcess& process) : m_process(process) {}
    bool waitFor(const QString& wanted, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_seen << line;
                if (line.startsWith(wanted)) {
                    return true;
                }
            }
            if (timer.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning) {
                return false;
            }
            m_process.waitForReadyRead(100);
        }
    }
    QStringList seen()
    {
        while (m_process.canReadLine()) {
            m_seen << QString::fromUtf8(m_process.readLine()).trimmed();
        }
        return m_seen;
    }

private:
    QProcess& m_process;
    QStringList m_seen;
};

void stop(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

} // namespace

class TestSessionEnd : public QObject
{
    Q_OBJECT

private slots:
    void endRequested_data();
    void endRequested();
};

void TestSessionEnd::endRequested_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("SIGHUP") << "SIGHUP";
    QTest::newRow("SIGINT") << "SIGINT";
    QTest::newRow("owner window destroyed") << "owner-destroyed";
    QTest::newRow("owner's program killed") << "owner-killed";
    QTest::newRow("session manager: logout") << "logout";
    QTest::newRow("session manager: die") << "die";
}

void TestSessionEnd::endRequested()
{
    QFETCH(QString, source);
    const bool viaOwner = source.startsWith("owner");
    const bool viaSession = source == "logout" || source == "die";

    QProcess owner;
    QStringList args;
    if (viaOwner) {
        owner.start(bin("standindesktop"), {"desktop"});
        Lines ownerLines(owner);
        QVERIFY(ownerLines.waitFor(""));
        args << ownerLines.seen().first();
    }

    QProcess manager;
    Lines managerLines(manager);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SESSION_MANAGER");
    if (viaSession) {
        manager.start(bin("sessionmanagerstub"), QStringList());
        QVERIFY(managerLines.waitFor("SESSION_MANAGER "));
        env.insert("SESSION_MANAGER", managerLines.seen().last().mid(16));
    }

    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.start(bin("sessionwatch"), args);
    Lines watchLines(watch);
    QVERIFY2(watchLines.waitFor("ready"), qPrintable(watchLines.seen().join('|')));

    if (viaSession) {
        // Registration brings a local save, and so does a checkpoint: the
        // session goes on, so the program must too.
        QVERIFY(managerLines.waitFor("registered"));
        QVERIFY(managerLines.waitFor("save-done"));
        manager.write("checkpoint\n");
        QVERIFY(managerLines.waitFor("save-done"));
        watch.waitForReadyRead(100); // anything said before the save was done is here now
        QVERIFY2(!watchLines.seen().contains("end"), qPrintable(watchLines.seen().join('|')));
        manager.write(source.toUtf8() + "\n");
        QVERIFY(manager.waitForBytesWritten(10000));
    } else if (viaOwner) {
        if (source == "owner-destroyed") {
            owner.write("destroy\n");
            QVERIFY(owner.waitForBytesWritten(10000));
        } else {
            ::kill(pid_t(owner.processId()), SIGKILL);
        }
    } else {
        const int signal = source == "SIGTERM" ? SIGTERM : source == "SIGHUP" ? SIGHUP : SIGINT;
        QCOMPARE(::kill(pid_t(watch.processId()), signal), 0);
    }

    QVERIFY2(watchLines.waitFor("end"), qPrintable(watchLines.seen().join('|')));
    QVERIFY(watch.waitForFinished(10000));
    // The request reached the program; the signal did not end it.
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 0);
    if (viaSession) {
        QVERIFY2(managerLines.waitFor("closed"), qPrintable(managerLines.seen().join("|")));
    }
    stop(manager);
    stop(owner);
}

FENROT_TEST_MAIN(TestSessionEnd)
#include "tst_x11_sessionend.moc"
