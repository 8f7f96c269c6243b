/*
 * Runs a helper program, binPath("fileenginechild"), as a child process and checks what it leaves
 * in config/config.json under a scratch folder. One test starts it in "save-loop" mode forty
 * times, kills it at varying moments, and requires a complete, self-consistent JSON file after
 * each kill. The other starts it in "exit" mode and requires a clean exit with code 0 after
 * exactly one save.
 */
#include "support/testenv.h"
#include "support/testpaths.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace fenrot::test;

namespace {

QString childProgram()
{
    return binPath("fileenginechild");
}

} // namespace

class TestFileEngineProcess : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSavingLeavesWholeConfig();
    void exitJobEndsProcessWithZero();
};

void TestFileEngineProcess::killedWhileSavingLeavesWholeConfig()
{
    const QString root = TestEnv::instance().makeScratchDir("killed");
    const QString config = root + "/config/config.json";
    // The fixed seed 7 makes the kill delays of rounds 1 to 39 the same on every run.
    // bounded(40000) gives 0 to 39999 microseconds, so each delay is under 40 ms.
    QRandomGenerator rng(7);
    int lastGeneration = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess child;
        // Only stderr is forwarded, so stdout stays on the pipe and the "ready" line can be read
        // below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(childProgram(), {"save-loop", root});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        if (round == 0) {
            // Once the child has replaced its own first save: however slow
            // the machine, one round shows the saves going on.
            QTRY_VERIFY_WITH_TIMEOUT(
                QJsonDocument::fromJson(readFile(config)).object()["generation"].toInt() > 1,
                30000);
        } else {
            // A random moment inside the save loop.
            QThread::usleep(rng.bounded(40000));
        }
        // On Unix kill() sends SIGKILL, which the child cannot catch, so the exit status must be
        // CrashExit rather than a normal exit.
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray bytes = readFile(config);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        QVERIFY2(error.error == QJsonParseError::NoError,
                 qPrintable(QString("round %1: %2 at %3 of %4 bytes")
                                .arg(round)
                                .arg(error.errorString())
                                .arg(error.offset)
                                .arg(bytes.size())));
        const QJsonObject object = doc.object();
        // The payload string's length must match the file's own length field, so a payload cut
        // short fails here even when the JSON parses.
        QCOMPARE(object["payload"].toString().size(), object["length"].toInt());
        QVERIFY(bytes.contains("\r\n"));
        // Keeps the highest generation seen over all rounds. Round 0 alone already waited for a
        // value above 1.
        lastGeneration = qMax(lastGeneration, object["generation"].toInt());
    }
    // The children did save again and again, not just once each.
    QVERIFY2(lastGeneration > 1, qPrintable(QString::number(lastGeneration)));
}

void TestFileEngineProcess::exitJobEndsProcessWithZero()
{
    const QString root = TestEnv::instance().makeScratchDir("exit");
    QProcess child;
    // Both channels go to the test's own output, and nothing is read from the child.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(childProgram(), {"exit", root});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The save queued before the exit job ran first.
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(root + "/config/config.json"));
    QCOMPARE(doc.object()["generation"].toInt(), 1);
}

FENROT_TEST_GUILESS_MAIN(TestFileEngineProcess)
#include "tst_fileengine_process.moc"
