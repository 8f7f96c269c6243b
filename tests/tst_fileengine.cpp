#include "support/logreader.h"
#include "support/offscreenquiet.h"
#include "support/testenv.h"
#include "support/testpaths.h"

#include "cells/datarootpaths.h"
#include "dialogs/xfileprompt.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "engine/xthreadengine.h"

#include <QDir>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace fenrot::test;

namespace {

// What the jobs of a test did, written by the worker, read by the test once
// the engine is idle or torn down.
struct Recorder
{
    void ran(const QString& id)
    {
        QMutexLocker locker(&mutex);
        runs.append(id);
        busyWhileRunning = busyWhileRunning && XNodeFileManager::isBusy();
    }
    void deleted(const QString& id)
    {
        QMutexLocker locker(&mutex);
        deletes.append(id);
    }
    QStringList runList()
    {
        QMutexLocker locker(&mutex);
        return runs;
    }
    QStringList deleteList()
    {
        QMutexLocker locker(&mutex);
        return deletes;
    }

    QMutex mutex;
    QStringList runs;
    QStringList deletes;
    bool busyWhileRunning = true;
};

// A job that records its run and its deletion. Made without a window, so its
// type is OType_None unless a test sets one.
class RecordingItem : public XFileThreadItem
{
public:
    RecordingItem(Recorder* recorder, QString id, int type = OType_None)
        : XFileThreadItem(nullptr, OType_None), m_recorder(recorder), m_id(std::move(id))
    {
        oType = type;
    }
    ~RecordingItem() override { m_recorder->deleted(m_id); }

    void run() override
    {
        m_recorder->ran(m_id);
        XFileThreadItem::run();
    }

protected:
    Recorder* m_recorder;
    QString m_id;
};

// Holds the worker inside its run until the test opens the gate.
class BlockingItem : public RecordingItem
{
public:
    BlockingItem(Recorder* recorder, QString id, int type, QSemaphore* started, QSemaphore* gate)
        : RecordingItem(recorder, std::move(id), type), m_started(started), m_gate(gate)
    {
    }
    void run() override
    {
        m_started->release();
        m_gate->tryAcquire(1, 30000);
        RecordingItem::run();
    }

private:
    QSemaphore* m_started;
    QSemaphore* m_gate;
};

// Takes its time, as a move of a large file does.
class SlowItem : public RecordingItem
{
public:
    SlowItem(Recorder* recorder, QString id, int ms)
        : RecordingItem(recorder, std::move(id)), m_ms(ms)
    {
    }
    void run() override
    {
        QThread::msleep(m_ms);
        RecordingItem::run();
    }

private:
    int m_ms;
};

// Holds the worker in a job "first" until gate is released, and queues count
// slow jobs of ms each behind it, their ids in *burst; false when the worker
// did not start.
bool queueSlowBurst(Recorder* recorder, QSemaphore* started, QSemaphore* gate, int count, int ms,
                    QStringList* burst)
{
    XNodeFileManager::appendItem(new BlockingItem(recorder, "first", OType_None, started, gate));
    if (!started->tryAcquire(1, 10000)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        *burst << QString::number(i);
        XNodeFileManager::appendItem(new SlowItem(recorder, burst->last(), ms));
    }
    return true;
}

XFileThreadItem* saveJob(const QByteArray& text)
{
    auto* item = new XFileThreadItem(nullptr, OType_SaveConfigJson);
    item->oType = OType_SaveConfigJson; // no window exists in these tests
    item->setConfigJson(text);
    return item;
}

// A save of "{"v": "in hand"}" that the worker holds in hand until gate is
// released; started is released once the worker has taken it.
void queueSaveInHand(Recorder* recorder, QSemaphore* started, QSemaphore* gate)
{
    auto* inHand = new BlockingItem(recorder, "in hand", OType_SaveConfigJson, started, gate);
    inHand->setConfigJson("{\"v\": \"in hand\"}\n");
    XNodeFileManager::appendItem(inHand);
}

} // namespace

class TestFileEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void jobsRunInQueueOrderWithBusyAndPrompt();
    void appendsAtRandomMomentsAllRunInOrder();
    void saveWritesCrLfUtf8Atomically_data();
    void saveWritesCrLfUtf8Atomically();
    void saveFailureIsLogged();
    void queuedSaveGivesItsPlaceToTheNewest();
    void saveBehindALongBurstIsWrittenEarly();
    void dueSaveRunsBesideTheBurst();
    void teardownFinishesSaveInHandAndWritesNewestQueued_data();
    void teardownFinishesSaveInHandAndWritesNewestQueued();
    void exitJobQuitsEventLoopWithZero();

private:
    std::atomic<int> m_shows{0};
    std::atomic<int> m_hides{0};
};

void TestFileEngine::initTestCase()
{
    fenrot::test::quietOffscreenWindowWarnings();
    // As the main window does: the engine's prompt is the busy prompt.
    XNodeFileManager::setBusyPrompt(XFilePrompt::busyPrompt());
    // The first job makes the prompt, on this (the GUI) thread.
    Recorder recorder;
    XNodeFileManager::appendItem(new RecordingItem(&recorder, "warm-up"));
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 10000);
    XFilePrompt* prompt = g_filePrompt.load();
    QVERIFY(prompt);
    QCOMPARE(prompt->thread(), qApp->thread());
    connect(
        prompt, &XFilePrompt::sigShowPrompt, this, [this] { ++m_shows; }, Qt::DirectConnection);
    connect(
        prompt, &XFilePrompt::sigHidePrompt, this, [this] { ++m_hides; }, Qt::DirectConnection);
}

void TestFileEngine::init()
{
    // After a teardown the busy flag stays as it was until a new worker idles.
    if (g_nodeFileManager) {
        QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 10000);
    }
    QCoreApplication::processEvents();
    m_shows = 0;
    m_hides = 0;
}

void TestFileEngine::jobsRunInQueueOrderWithBusyAndPrompt()
{
    Recorder recorder;
    QSemaphore started;
    QSemaphore gate;
    XNodeFileManager::appendItem(new BlockingItem(&recorder, "first", OType_None, &started, &gate));
    QVERIFY(started.tryAcquire(1, 10000));
    XNodeFileManager::appendItem(new RecordingItem(&recorder, "second"));
    XNodeFileManager::appendItem(new RecordingItem(&recorder, "third"));

    QVERIFY(XNodeFileManager::isBusy());
    XFilePrompt* prompt = g_filePrompt.load();
    QTRY_VERIFY(prompt->isVisible());

    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 10000);
    QTRY_VERIFY(!prompt->isVisible());

    const QStringList order{"first", "second", "third"};
    QCOMPARE(recorder.runList(), order);
    QCOMPARE(recorder.deleteList(), order);
    QVERIFY(recorder.busyWhileRunning);
    // One show per job, one hide: the prompt stayed up between the jobs.
    QCOMPARE(m_shows.load(), 3);
    QCOMPARE(m_hides.load(), 1);
}

void TestFileEngine::appendsAtRandomMomentsAllRunInOrder()
{
    // Jobs that take no time, queued in bursts with random gaps, make the
    // worker go to sleep again and again just as the next job arrives. Now
    // and then the test waits for everything queued so far: a job whose
    // wake-up was lost would sit in the queue and never run.
    Recorder recorder;
    QStringList expected;
    QRandomGenerator rng(20240611);
    auto randomGap = [&rng] {
        const quint32 pick = rng.bounded(100);
        if (pick < 30) {
            std::this_thread::sleep_for(std::chrono::microseconds(rng.bounded(200)));
        } else if (pick < 60) {
            for (quint32 spin = rng.bounded(5000); spin > 0; --spin) {
                std::atomic_signal_fence(std::memory_order_seq_cst);
            }
        }
    };
    for (int burst = 0; burst < 2000; ++burst) {
        for (quint32 n = 1 + rng.bounded(12); n > 0; --n) {
            const QString id = QString::number(expected.size());
            expected.append(id);
            XNodeFileManager::appendItem(new RecordingItem(&recorder, id));
            randomGap();
        }
        if (rng.bounded(100) < 15) {
            QTRY_COMPARE_WITH_TIMEOUT(recorder.runList().size(), expected.size(), 5000);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 60000);
    QCOMPARE(recorder.runList(), expected);
    QCOMPARE(recorder.deleteList(), expected);
    // The worker really did fall asleep between jobs many times.
    QVERIFY2(m_hides.load() > 100, qPrintable(QString::number(m_hides.load())));
}

void TestFileEngine::saveWritesCrLfUtf8Atomically_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("withWindowType");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray old = "old\r\n";
    QTest::newRow("line ends become CR LF")
        << QByteArray("{\n    \"a\": 1\n}\n") << true << QByteArray("{\r\n    \"a\": 1\r\n}\r\n");
    QTest::newRow("UTF-8 text kept") << QByteArray("{\"名\": \"正在进行\"}\n") << true
                                     << QByteArray("{\"名\": \"正在进行\"}\r\n");
    QTest::newRow("CR LF not doubled")
        << QByteArray("a\r\nb\n") << true << QByteArray("a\r\nb\r\n");
    QTest::newRow("first and last line")
        << QByteArray("\n\n{}") << true << QByteArray("\r\n\r\n{}");
    QTest::newRow("empty text leaves the file") << QByteArray() << true << old;
    QTest::newRow("job without a window does nothing") << QByteArray("{}\n") << false << old;
}

void TestFileEngine::saveWritesCrLfUtf8Atomically()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, withWindowType);
    QFETCH(QByteArray, expected);

    QVERIFY(writeFile(configPath(), "old\r\n"));
    // The new file takes the old one's permissions.
    QVERIFY(QFile::setPermissions(configPath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(configPath());
    auto* item = new XFileThreadItem(nullptr, OType_SaveConfigJson);
    QCOMPARE(item->oType, int(OType_None));
    if (withWindowType) {
        item->oType = OType_SaveConfigJson;
    }
    item->setConfigJson(text);
    XNodeFileManager::appendItem(item);
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 10000);
    QCOMPARE(readFile(configPath()), expected);
    QCOMPARE(QFile::permissions(configPath()), permissions);
    // Nothing of the temporary file is left beside config.json, nor of the
    // journal that named it.
    QCOMPARE(QDir(g_userFilePath + "/config").entryList(QDir::Files | QDir::Hidden),
             QStringList{"config.json"});
}

void TestFileEngine::saveFailureIsLogged()
{
    // config.json is a folder: the save cannot replace it and must say so.
    QFile::remove(configPath());
    QVERIFY(QDir().mkpath(configPath() + "/keep"));
    XNodeFileManager::appendItem(saveJob("{}\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 10000);
    QTRY_VERIFY(logContent().contains("saveConfigJson"));
    QVERIFY(logContent().contains(configPath().toUtf8()));
    QVERIFY(QFileInfo(configPath() + "/keep").isDir());
    QVERIFY(QDir(configPath()).removeRecursively());
}

void TestFileEngine::queuedSaveGivesItsPlaceToTheNewest()
{
    Recorder recorder;
    QSemaphore started;
    QSemaphore gate;
    queueSaveInHand(&recorder, &started, &gate);
    QVERIFY(started.tryAcquire(1, 10000));

    // The save in hand stays; of the queued ones the newest is written, at
    // the place of the first, and the other jobs keep their order.
    const QStringList ids = {"older", "plain", "middle", "newest", "last"};
    for (const QString& id : ids) {
        const bool save = id != "plain" && id != "last";
        auto* item = new RecordingItem(&recorder, id, save ? OType_SaveConfigJson : OType_None);
        item->setConfigJson(save ? "{\"v\": \"" + id.toUtf8() + "\"}\n" : QByteArray());
        XNodeFileManager::appendItem(item);
    }
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 10000);

    QCOMPARE(recorder.runList(), (QStringList{"in hand", "newest", "plain", "last"}));
    QStringList deleted = recorder.deleteList();
    deleted.sort();
    QStringList all = ids + QStringList{"in hand"};
    all.sort();
    QCOMPARE(deleted, all);
    QCOMPARE(readFile(configPath()), QByteArray("{\"v\": \"newest\"}\r\n"));
}

void TestFileEngine::saveBehindALongBurstIsWrittenEarly()
{
    // A save asked for early in a burst of slow jobs is written once the
    // burst has run about half a second, not at its end; the other jobs keep
    // their order around it.
    Recorder recorder;
    QSemaphore started;
    QSemaphore gate;
    QStringList burst;
    QVERIFY(queueSlowBurst(&recorder, &started, &gate, 30, 60, &burst));
    auto* save = new RecordingItem(&recorder, "save", OType_SaveConfigJson);
    save->setConfigJson("{\"v\": \"early\"}\n");
    XNodeFileManager::appendItem(save);
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);

    QStringList runs = recorder.runList();
    const int at = runs.indexOf("save");
    QVERIFY2(at > 0 && at < runs.size() - 10, qPrintable(runs.join(' ')));
    runs.removeAt(at);
    QCOMPARE(runs, QStringList{"first"} + burst);
    QCOMPARE(readFile(configPath()), QByteArray("{\"v\": \"early\"}\r\n"));
}

void TestFileEngine::dueSaveRunsBesideTheBurst()
{
    // A save that comes due amid a burst holds up none of its jobs while it
    // is written; the burst's own later save is written after it, and the
    // engine is busy until both are.
    Recorder recorder;
    QSemaphore started;
    QSemaphore gate;
    QStringList burst;
    QVERIFY(queueSlowBurst(&recorder, &started, &gate, 40, 30, &burst));
    QSemaphore saveStarted;
    QSemaphore saveGate;
    auto* early =
        new BlockingItem(&recorder, "early", OType_SaveConfigJson, &saveStarted, &saveGate);
    early->setConfigJson("{\"v\": \"early\"}\n");
    XNodeFileManager::appendItem(early);
    gate.release();
    QVERIFY(saveStarted.tryAcquire(1, 10000));

    // The save is held in its write; the burst goes on.
    const int ranBefore = recorder.runList().size();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.runList().size() >= ranBefore + 5, 5000);
    auto* last = new RecordingItem(&recorder, "last", OType_SaveConfigJson);
    last->setConfigJson("{\"v\": \"last\"}\n");
    XNodeFileManager::appendItem(last);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.runList().contains(burst.last()), 10000);
    QTest::qWait(100);
    QVERIFY(XNodeFileManager::isBusy());
    QVERIFY(!recorder.runList().contains("last"));

    saveGate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 10000);
    const QStringList runs = recorder.runList();
    QCOMPARE(runs.mid(runs.size() - 2), (QStringList{"early", "last"}));
    QCOMPARE(runs.mid(0, runs.size() - 2), QStringList{"first"} + burst);
    QCOMPARE(readFile(configPath()), QByteArray("{\"v\": \"last\"}\r\n"));
}

void TestFileEngine::teardownFinishesSaveInHandAndWritesNewestQueued_data()
{
    QTest::addColumn<bool>("queueSaves");
    QTest::addColumn<QStringList>("expectedRuns");
    QTest::addColumn<QByteArray>("expectedFile");

    QTest::newRow("newest queued save written")
        << true << QStringList{"in hand", "newest"} << QByteArray("{\"v\": \"newest\"}\r\n");
    QTest::newRow("no save queued")
        << false << QStringList{"in hand"} << QByteArray("{\"v\": \"in hand\"}\r\n");
}

void TestFileEngine::teardownFinishesSaveInHandAndWritesNewestQueued()
{
    QFETCH(bool, queueSaves);
    QFETCH(QStringList, expectedRuns);
    QFETCH(QByteArray, expectedFile);

    Recorder recorder;
    QSemaphore started;
    QSemaphore gate;
    queueSaveInHand(&recorder, &started, &gate);
    QVERIFY(started.tryAcquire(1, 10000));

    QStringList queued;
    auto queue = [&](RecordingItem* item, const QString& id, const QByteArray& text) {
        item->setConfigJson(text);
        XNodeFileManager::appendItem(item);
        queued.append(id);
    };
    if (queueSaves) {
        queue(new RecordingItem(&recorder, "older", OType_SaveConfigJson), "older",
              "{\"v\": \"older\"}\n");
    }
    queue(new RecordingItem(&recorder, "plain"), "plain", QByteArray());
    if (queueSaves) {
        queue(new RecordingItem(&recorder, "newest", OType_SaveConfigJson), "newest",
              "{\"v\": \"newest\"}\n");
    }
    queue(new RecordingItem(&recorder, "last"), "last", QByteArray());

    // The job in hand is let go only once teardown has asked the worker to
    // stop, so the queued jobs are still queued when the worker looks again.
    XThreadEngine* engine = g_nodeFileManager->threadEngine();
    std::thread opener([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!engine->isStopRequested() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        gate.release();
    });
    XNodeFileManager::releaseInstance();
    opener.join();

    QVERIFY(!g_nodeFileManager);
    QCOMPARE(recorder.runList(), expectedRuns);
    QStringList deleted = recorder.deleteList();
    deleted.sort();
    QStringList all = queued + QStringList{"in hand"};
    all.sort();
    QCOMPARE(deleted, all);
    QCOMPARE(readFile(configPath()), expectedFile);
}

void TestFileEngine::exitJobQuitsEventLoopWithZero()
{
    Recorder recorder;
    XNodeFileManager::appendItem(new RecordingItem(&recorder, "before 1"));
    XNodeFileManager::appendItem(new RecordingItem(&recorder, "before 2"));
    XNodeFileManager::appendItem(new RecordingItem(&recorder, "exit", OType_SafeExitProcess));
    XNodeFileManager::appendItem(new RecordingItem(&recorder, "after"));

    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    const int code = QCoreApplication::exec();
    guard.stop();
    QCOMPARE(code, 0);

    XThreadEngine* engine = g_nodeFileManager->threadEngine();
    QTRY_VERIFY(engine->isFinished());
    QCOMPARE(recorder.runList(), (QStringList{"before 1", "before 2", "exit"}));
    XNodeFileManager::releaseInstance();
    QCOMPARE(recorder.runList(), (QStringList{"before 1", "before 2", "exit"}));
    QVERIFY(recorder.deleteList().contains("after"));
}

FENROT_TEST_MAIN(TestFileEngine)
#include "tst_fileengine.moc"
