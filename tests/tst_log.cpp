#include "support/testenv.h"
#include "support/testpaths.h"

#include "log/localclock.h"
#include "log/xlogitem.h"
#include "log/xlogmanager.h"
#include "log/xlogthreadengine.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

using namespace fenrot::test;

namespace {

QString logPath()
{
    XLogManager* manager = XLogManager::instance();
    return manager ? manager->getFile()->fileName() : QString();
}

QByteArray logContent()
{
    return readFile(logPath());
}

// Waits until the writer has put the marker into the file.
bool waitForText(const QByteArray& marker)
{
    for (int i = 0; i < 500; ++i) {
        if (logContent().contains(marker)) {
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

// A copy of the log-writing helper in a scratch folder of its own: the other
// helper programs in the bin folder log beside themselves too, and would share
// the minute's file name. Empty when it could not be made.
QString logWriterCopy(const QString& folderName)
{
    const QString helper = TestEnv::instance().makeScratchDir(folderName) + "/logwriter";
    const bool made = QFile::copy(binPath("logwriter"), helper) &&
                      QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
    return made ? helper : QString();
}

} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void firstCallCreatesFolderAndFile();
    void lineFormat_data();
    void lineFormat();
    void localClockAgreesWithTheToolkit();
    void twoThreadsKeepAppendOrder();
    void startInTheMinuteOfAKilledRunKeepsItsLines();
    void writerStopsWithTheApplication();
    void flushWaitsForQueuedLines();
    void teardownDropsQueuedAndLaterLines(); // must stay last: the log closes for good
};

void TestLog::firstCallCreatesFolderAndFile()
{
    const QString dir = QCoreApplication::applicationDirPath() + "/logs";
    QDir(dir).removeRecursively();
    QVERIFY(!QDir(dir).exists());
    const QDateTime before = QDateTime::currentDateTime();
    writeLog("first line", LogLevel_Normal);
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(QDir(dir).exists());
    const QString name = QFileInfo(logPath()).fileName();
    QVERIFY2(name == before.toString("yyyy_MM_dd__HH_mm") + ".log" ||
                 name == after.toString("yyyy_MM_dd__HH_mm") + ".log",
             qPrintable(name));
    QCOMPARE(QFileInfo(logPath()).absolutePath(), dir);
    QVERIFY(waitForText("first line"));
    QVERIFY(logContent().startsWith('[')); // no byte-order mark
}

void TestLog::lineFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("levelText");

    QTest::newRow("warning") << "abc" << 2 << "(Warning)";
    QTest::newRow("normal, empty text") << "" << 0 << "(Normal)";
    QTest::newRow("debug") << "dbg" << 1 << "(Debug)";
    QTest::newRow("critical") << "crit" << 3 << "(Critical)";
    QTest::newRow("fatal") << "fatal" << 4 << "(Fatal)";
    QTest::newRow("level 5") << "five" << 5 << "(other)";
    QTest::newRow("level 100") << "hundred" << 100 << "(other)";
    QTest::newRow("level -1") << "minus" << -1 << "(other)";
    QTest::newRow("two lines") << "upper\nlower" << 2 << "(Warning)";
    QTest::newRow("chinese") << QString::fromUtf8("拖入文件失败") << 3 << "(Critical)";
    // The edges of the one-, two- and three-byte forms, and a pair of surrogates.
    const ushort edges[] = {0x7f, 0x80, 0x7ff, 0x800, 0xd7ff, 0xe000, 0xfffd};
    QTest::newRow("utf-8 edges") << QString::fromUtf16(edges, 7) << 0 << "(Normal)";
    QTest::newRow("outside the basic plane") << QString::fromUtf8("a\xf0\x9f\x98\x80"
                                                                  "b\xc3\xa9")
                                             << 0 << "(Normal)";
}

void TestLog::lineFormat()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(QString, levelText);

    // A unique marker line before, so the line under test is the one after it.
    static int serial = 0;
    const QString marker = QString("marker-%1").arg(++serial);
    const QTime before = QTime::currentTime();
    writeLog(marker, 0);
    writeLog(text, level);
    writeLog(marker + "-end", 0);
    QVERIFY(waitForText((marker + "-end").toUtf8()));
    const QTime after = QTime::currentTime();

    const QByteArray all = logContent();
    const int start = all.indexOf(marker.toUtf8() + "\r\n") + marker.toUtf8().size() + 2;
    const int end = all.indexOf((marker + "-end").toUtf8());
    const QByteArray line = all.mid(start, end - start);
    // The next line's time stamp follows; cut it off.
    const QByteArray written = line.left(line.lastIndexOf("\r\n[") + 2);

    const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QString("\\[\\d\\d:\\d\\d:\\d\\d-\\d{3}\\] ") + QRegularExpression::escape(levelText) +
        " \\| " + QRegularExpression::escape(text) + "\r\n"));
    QVERIFY2(shape.match(QString::fromUtf8(written)).hasMatch(), written.constData());
    // Stamped with the local time it was written at (unless midnight passed).
    const QTime stamp = QTime::fromString(QString::fromLatin1(written.mid(1, 12)), "HH:mm:ss-zzz");
    QVERIFY(stamp.isValid());
    if (before <= after) {
        QVERIFY2(before <= stamp && stamp <= after, written.constData());
    }
    // UTF-8 on disk, with the caller's line break kept as a bare LF.
    QVERIFY(written.contains(text.toUtf8()));
}

void TestLog::localClockAgreesWithTheToolkit()
{
    // Over a second and more of calls the cached second turns over.
    QElapsedTimer spent;
    spent.start();
    int compared = 0;
    while (spent.elapsed() < 1200) {
        const QTime before = QTime::currentTime();
        const QTime now = currentLocalTime();
        const QTime after = QTime::currentTime();
        if (before <= after) {
            QVERIFY2(before <= now && now <= after, qPrintable(now.toString("HH:mm:ss.zzz")));
            ++compared;
        }
    }
    QVERIFY(compared > 0);
}

void TestLog::twoThreadsKeepAppendOrder()
{
    const int perThread = 1000;
    auto producer = [perThread](const QString& tag) {
        for (int i = 0; i < perThread; ++i) {
            writeLog(QString("%1-%2").arg(tag).arg(i, 4, 10, QChar('0')), 0);
        }
    };
    QThread* a = QThread::create(producer, QString("alpha"));
    QThread* b = QThread::create(producer, QString("beta"));
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    writeLog("producers-done", 0);
    QVERIFY(waitForText("producers-done"));

    const QList<QByteArray> lines = logContent().split('\n');
    int nextAlpha = 0;
    int nextBeta = 0;
    const QRegularExpression whole("^\\[\\d\\d:\\d\\d:\\d\\d-\\d{3}\\] \\(Normal\\) \\| "
                                   "(alpha|beta)-(\\d{4})\r$");
    for (const QByteArray& line : lines) {
        if (!line.contains("alpha-") && !line.contains("beta-")) {
            continue;
        }
        const auto m = whole.match(QString::fromUtf8(line));
        QVERIFY2(m.hasMatch(), line.constData());
        int& next = m.captured(1) == "alpha" ? nextAlpha : nextBeta;
        QCOMPARE(m.captured(2).toInt(), next);
        ++next;
    }
    QCOMPARE(nextAlpha, perThread);
    QCOMPARE(nextBeta, perThread);
}

void TestLog::startInTheMinuteOfAKilledRunKeepsItsLines()
{
    const QString helper = logWriterCopy("logwriter");
    QVERIFY(!helper.isEmpty());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString minute = QDateTime::currentDateTime().toString("yyyy_MM_dd__HH_mm");
        QProcess killed;
        killed.start(helper, {"--stay", "from the killed run"});
        QVERIFY(killed.waitForReadyRead(10000));
        const QString killedPath = QString::fromLocal8Bit(killed.readAllStandardOutput()).trimmed();
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        QProcess second;
        second.start(helper, {"from the next start"});
        QVERIFY(second.waitForFinished(10000));
        if (QDateTime::currentDateTime().toString("yyyy_MM_dd__HH_mm") != minute) {
            continue; // a minute boundary fell between the starts; try again
        }
        const QString secondPath = QString::fromLocal8Bit(second.readAllStandardOutput()).trimmed();
        QCOMPARE(secondPath, killedPath);
        const QByteArray content = readFile(secondPath);
        const int before = content.indexOf("from the killed run");
        QVERIFY2(before >= 0, content.constData());
        QVERIFY2(content.indexOf("from the next start") > before, content.constData());
        return;
    }
    QFAIL("could not run two starts within one minute");
}

void TestLog::writerStopsWithTheApplication()
{
    // A program that returns from main without the teardown (a refused second
    // start) must not leave the writer running into static destruction.
    const QString helper = logWriterCopy("logwriter-app");
    QVERIFY(!helper.isEmpty());
    QProcess process;
    process.start(helper, {"--end-with-app", "one", "two"});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed(),
             QString("writer stopped"));
}

void TestLog::flushWaitsForQueuedLines()
{
    QVERIFY(XLogManager::flush(10000)); // nothing queued
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        writeLog(QString("flushed-%1").arg(i), 0);
    }
    QVERIFY(XLogManager::flush(10000));
    // In the file as flush returns, without waiting for the writer.
    QVERIFY(logContent().contains(QString("flushed-%1\r\n").arg(count - 1).toUtf8()));

    // Bounded: lines the writer cannot write in the time given are left to it.
    writeLog("bounded-0", 0);
    g_logMutex.lock();
    for (int i = 1; i < 200000; ++i) {
        g_logItemList.append(XLogItem(QString("bounded-%1").arg(i), 0));
    }
    g_logMutex.unlock();
    QVERIFY(!XLogManager::flush(0));
    // The writer goes on.
    writeLog("after flush", 0);
    QVERIFY(XLogManager::flush(60000));
    QVERIFY(logContent().contains("bounded-199999\r\n[")); // before the later line
    QVERIFY(logContent().endsWith("after flush\r\n"));
}

void TestLog::teardownDropsQueuedAndLaterLines()
{
    const QString path = logPath();
    // Queue far more than the writer can write before teardown takes over.
    const int count = 200000;
    writeLog("queued-0", 0);
    g_logMutex.lock();
    for (int i = 1; i < count; ++i) {
        g_logItemList.append(XLogItem(QString("queued-%1").arg(i), 0));
    }
    g_logMutex.unlock();
    XLogManager::releaseInstance();
    QVERIFY(g_logThread == nullptr);
    QVERIFY(g_logManager == nullptr);
    QVERIFY(g_logItemList.isEmpty());

    // What reached the file is a gap-free prefix of what was queued.
    const QByteArray content = readFile(path);
    int expected = 0;
    for (const QByteArray& line : content.split('\n')) {
        const int at = line.indexOf("queued-");
        if (at < 0) {
            continue;
        }
        QCOMPARE(line.mid(at + 7).trimmed().toInt(), expected);
        ++expected;
    }
    QVERIFY2(expected < count, "the writer outran the teardown; nothing was left to drop");

    const QStringList filesBefore = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
    writeLog("after teardown", 0);
    QVERIFY(XLogManager::instance() == nullptr);
    QThread::msleep(50);
    QCOMPARE(readFile(path), content);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), filesBefore);
}

FENROT_TEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
