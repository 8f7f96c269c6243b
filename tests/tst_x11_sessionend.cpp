#include "support/childlines.h"
#include "support/childprocess.h"
#include "support/standin.h"
#include "support/testenv.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <optional>

using namespace fenrot::test;

namespace {

QString bin(const QString& name)
{
    return QString(FENROT_BIN_DIR) + "/" + name;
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

    std::optional<StandIn> owner;
    QStringList args;
    if (viaOwner) {
        owner.emplace("desktop");
        QVERIFY(owner->id());
        args << QString::number(owner->id());
    }

    ChildProcess manager(5000);
    ChildLines managerLines(manager);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SESSION_MANAGER");
    if (viaSession) {
        manager.start(bin("sessionmanagerstub"), QStringList());
        const QString address = managerLines.next("SESSION_MANAGER ");
        QVERIFY(!address.isEmpty());
        env.insert("SESSION_MANAGER", address.mid(16));
    }

    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.start(bin("sessionwatch"), args);
    ChildLines watchLines(watch);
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
            QVERIFY(owner->destroyWindow());
        } else {
            owner->kill();
        }
    } else {
        const int signal = source == "SIGTERM" ? SIGTERM : source == "SIGHUP" ? SIGHUP : SIGINT;
        QVERIFY(fenrot::test::signalChild(watch, signal));
    }

    QVERIFY2(watchLines.waitFor("end"), qPrintable(watchLines.seen().join('|')));
    QVERIFY(watch.waitForFinished(10000));
    // The request reached the program; the signal did not end it.
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 0);
    if (viaSession) {
        QVERIFY2(managerLines.waitFor("closed"), qPrintable(managerLines.seen().join("|")));
    }
    manager.finish();
}

FENROT_TEST_MAIN(TestSessionEnd)
#include "tst_x11_sessionend.moc"
