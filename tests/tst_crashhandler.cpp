/*
 * Runs the crash helpers and checks what they leave behind. clockMatchesLocalTime sets TZ to
 * several POSIX zone rules and compares SignalSafeClock's fields with localtime_r across two
 * years, then puts TZ back. crash copies the crasher and notice programs into a scratch bin folder
 * and runs the crasher in a working folder under a zone fourteen hours ahead. It then checks that
 * the process ended by the signal, that the dump is named by the local date and holds the expected
 * sections, that two fatal lines close the log, and that the notice program wrote its text.
 */
#include "support/childprocess.h"
#include "support/testenv.h"
#include "support/testpaths.h"

#include "platform/signalsafeclock.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <ctime>

using namespace fenrot::test;

namespace {

// The crash helpers run in a zone far from UTC, so a date or hour taken in
// UTC instead of local time shows.
const char* const kZone = "FNR-14";
// The POSIX rule "FNR-14" means fourteen hours east of UTC, hence the positive offset.
const int kZoneOffset = 14 * 3600;

// Gives the helper's wall clock without touching this process's TZ: UTC plus fourteen hours,
// relabelled as local time so its date and time fields read unchanged. For example, 11:00 UTC
// gives 01:00 on the next day.
QDateTime zoneNow()
{
    QDateTime now = QDateTime::currentDateTimeUtc().addSecs(kZoneOffset);
    now.setTimeSpec(Qt::LocalTime); // only its fields are used
    return now;
}

// An inclusive time range that may wrap past midnight: with from 23:59:59 and to 00:00:02, a time
// counts when it is at or after from, or at or before to.
bool timeWithin(const QTime& t, const QTime& from, const QTime& to)
{
    return from <= to ? (t >= from && t <= to) : (t >= from || t <= to);
}

} // namespace

class TestCrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void clockMatchesLocalTime_data();
    void clockMatchesLocalTime();
    void crash_data();
    void crash();
};

void TestCrashHandler::clockMatchesLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("central Europe, summer time") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
    QTest::newRow("southern summer time") << QByteArray("AEST-10AEDT,M10.1.0,M4.1.0/3");
    QTest::newRow("half-hour offset") << QByteArray("NST3:30NDT,M3.2.0,M11.1.0");
    QTest::newRow("fourteen hours ahead") << QByteArray(kZone);
    QTest::newRow("UTC") << QByteArray("UTC0");
}

void TestCrashHandler::clockMatchesLocalTime()
{
    QFETCH(QByteArray, zone);
    // Both the value and whether TZ was set are kept, because an empty TZ and an unset TZ are
    // restored differently.
    const QByteArray oldZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    // tzset makes localtime_r follow the new TZ; it is called again after TZ is restored.
    tzset();

    const qint64 from = 1704067200; // 2024-01-01 00:00 UTC
    SignalSafeClock clock;
    clock.prepare(from, 800);

    auto check = [&clock](qint64 secs) {
        const time_t t = time_t(secs);
        struct tm expected;
        localtime_r(&t, &expected);
        // The 789 ms added here must come back unchanged in msec, so milliseconds are carried
        // through and not rounded into seconds.
        const SignalSafeClock::Fields got = clock.localTime(secs * 1000 + 789);
        const bool same = got.year == expected.tm_year + 1900 && got.month == expected.tm_mon + 1 &&
                          got.day == expected.tm_mday && got.hour == expected.tm_hour &&
                          got.minute == expected.tm_min && got.second == expected.tm_sec &&
                          got.msec == 789;
        if (!same) {
            qWarning("at %lld: got %04d-%02d-%02d %02d:%02d:%02d", secs, got.year, got.month,
                     got.day, got.hour, got.minute, got.second);
        }
        return same;
    };
    // A sample every 977 s over two years, and every second of a step in
    // which the offset changed, so each change is checked to the second.
    const qint64 step = 977;
    long previousOffset = 0;
    // The loop spans 790 days, about 69,900 samples at 977 s each.
    for (qint64 secs = from; secs < from + 790LL * 86400; secs += step) {
        const time_t t = time_t(secs);
        struct tm local;
        localtime_r(&t, &local);
        // When the offset differs from the previous sample, every second from that sample up to
        // this one is rechecked (978 checks), so the exact second of a transition is covered. The
        // first sample is skipped because previousOffset starts at zero.
        if (secs != from && local.tm_gmtoff != previousOffset) {
            for (qint64 s = secs - step; s <= secs; ++s) {
                QVERIFY(check(s));
            }
        }
        previousOffset = local.tm_gmtoff;
        QVERIFY(check(secs));
    }

    if (hadZone) {
        qputenv("TZ", oldZone);
    } else {
        qunsetenv("TZ");
    }
    tzset();
}

void TestCrashHandler::crash_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("logFirst");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("address"); // empty: any
    QTest::addColumn<bool>("ownThread");  // the dump names the thread that failed

    QTest::newRow("null write, GUI thread") << "null" << true << SIGSEGV << "10" << true;
    QTest::newRow("null write, worker thread") << "worker-null" << true << SIGSEGV << "10" << true;
    QTest::newRow("abort") << "abort" << true << SIGABRT << "0" << true;
    QTest::newRow("stack overflow, GUI thread") << "overflow" << true << SIGSEGV << "" << true;
    QTest::newRow("stack overflow, worker thread")
        << "worker-overflow" << true << SIGSEGV << "" << true;
    // In "wait" mode the crasher waits until it has printed "ready", and the test sends SIGSEGV
    // from outside. No thread id is checked here.
    QTest::newRow("kill -SEGV from outside") << "wait" << true << SIGSEGV << "0" << false;
    QTest::newRow("no line logged before") << "null" << false << SIGSEGV << "10" << true;
}

void TestCrashHandler::crash()
{
    QFETCH(QString, mode);
    QFETCH(bool, logFirst);
    QFETCH(int, signal);
    QFETCH(QString, address);
    QFETCH(bool, ownThread);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (mode == "worker-overflow") {
        QSKIP("sanitizer builds start threads their own way: no signal stack on workers");
    }
#endif

    // A program folder of its own: the log lies beside the program.
    const QString scratch = TestEnv::instance().makeScratchDir(QTest::currentDataTag());
    // The program folder and the working folder differ so the log, which goes in bin/logs, and the
    // dump, which goes in the working folder, are checked in their own places.
    const QString bin = scratch + "/bin";
    const QString work = scratch + "/work";
    QDir().mkpath(bin);
    QDir().mkpath(work);
    for (const QString& program : {QString("crasher"), QString("fenrotnotice")}) {
        QVERIFY(QFile::copy(binPath(program), bin + "/" + program));
    }
    const QString notice = scratch + "/notice.txt";
    const QDateTime before = zoneNow();
    const QString dumpName = before.toString("yyyy_MM_dd") + ".dmp";
    // A dump with today's name already exists; the check below that its text is gone shows the
    // handler replaces the file rather than adding to it.
    QVERIFY(writeFile(work + "/" + dumpName, "an older dump of the same day"));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TZ is set only in the child's environment.
    env.insert("TZ", kZone);
    env.insert("FENROT_NOTICE_OUTPUT", notice);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work);
    QStringList args = {mode};
    if (!logFirst) {
        args << "nolog";
    }
    process.start(bin + "/crasher", args);
    QVERIFY(process.waitForStarted(10000));
    QByteArray out;
    if (mode == "wait") {
        // Output is added to out because readAllStandardOutput drains it; out is searched for the
        // thread id later.
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("ready"), 10000);
        QVERIFY(fenrot::test::signalChild(process, SIGSEGV));
    }
    QVERIFY(process.waitForFinished(20000));
    const QDateTime after = zoneNow();

    // The process ends by the signal itself.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // A crash exit whose code equals the signal number shows the process was ended by that signal.
    QCOMPARE(process.exitCode(), signal);

    // The dump, in the working folder, named by the local date.
    QString dumpPath = work + "/" + dumpName;
    // If midnight passed during the run, or today's file is missing, the dump is looked for under
    // the later date instead.
    if (!QFile::exists(dumpPath) || after.date() != before.date()) {
        dumpPath = work + "/" + after.toString("yyyy_MM_dd") + ".dmp";
    }
    const QByteArray dump = readFile(dumpPath);
    QVERIFY2(!dump.contains("older dump"), qPrintable(dumpPath));
    QVERIFY2(dump.contains("\nsignal: " + QByteArray::number(signal) + "\n"), dump.left(300));
    if (!address.isEmpty()) {
        QVERIFY2(dump.contains("\naddress: " + address.toUtf8() + "\n"), dump.left(300));
    }
    if (ownThread) {
        out += process.readAllStandardOutput();
        const auto tid = QRegularExpression("tid (\\d+)").match(QString::fromUtf8(out));
        QVERIFY2(tid.hasMatch(), out.constData());
        QVERIFY2(dump.contains("\nthread: " + tid.captured(1).toUtf8() + "\n"), dump.left(300));
    }
    // The backtrace must come before the memory map and hold at least four lines, and the map must
    // name the copied crasher.
    const int traceStart = dump.indexOf("backtrace:\n");
    const int mapStart = dump.indexOf("memory map:\n");
    QVERIFY(traceStart > 0 && mapStart > traceStart);
    QVERIFY(dump.mid(traceStart, mapStart - traceStart).count('\n') >= 4);
    QVERIFY(dump.mid(mapStart).contains((bin + "/crasher").toUtf8()));

    // The two fatal lines close the log, in the log's own format.
    const QStringList logs = QDir(bin + "/logs").entryList({"*.log"}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    const QString log = QString::fromUtf8(readFile(bin + "/logs/" + logs.first()));
    QString expectedAddress = address.isEmpty() ? "[0-9a-f]+" : address;
    // The pattern is anchored at the end, so the two fatal lines must be the last in the log.
    // Without the earlier line, "^" makes them the whole log. The exception code is in hex:
    // SIGSEGV 11 gives "b".
    const QRegularExpression tail(
        QString("%1\\[(\\d\\d:\\d\\d:\\d\\d)-\\d{3}\\] \\(Fatal\\) \\| Exception Code: %2\r\n"
                "\\[\\d\\d:\\d\\d:\\d\\d-\\d{3}\\] \\(Fatal\\) \\| Exception addr: (%3)\r\n$")
            .arg(logFirst ? "\\(Normal\\) \\| before the crash\r\n" : "^")
            .arg(QString::number(signal, 16))
            .arg(expectedAddress));
    const auto match = tail.match(log);
    QVERIFY2(match.hasMatch(), qPrintable(log));
    // The address must carry no leading zero unless it is just "0".
    QVERIFY(!match.captured(2).startsWith('0') || match.captured(2) == "0");
    // The log's stamp must fall within a second of the run in zone time; timeWithin handles a run
    // that crosses midnight.
    const QTime stamp = QTime::fromString(match.captured(1), "HH:mm:ss");
    QVERIFY2(timeWithin(stamp, before.time().addSecs(-1), after.time().addSecs(1)),
             qPrintable(match.captured(1)));

    // The notice ran in a process of its own.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readFile(notice)),
                              QString::fromUtf8("程序遇到异常退出,需要手动重新启动本程序\n"),
                              10000);
}

FENROT_TEST_GUILESS_MAIN(TestCrashHandler)
#include "tst_crashhandler.moc"
