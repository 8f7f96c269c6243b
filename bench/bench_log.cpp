// Throughput of the log writer: lines per second through writeLog from two
// threads, beside the floor of writing the same lines one write(2) each.
#include "support/testenv.h"

#include "log/xlogmanager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kLinesPerThread = 100000;

QString lineText(int thread, int i)
{
    return QString("MyLog Bench::run thread %1 line %2 of the benchmark").arg(thread).arg(i);
}

double floorSeconds(const QString& path)
{
    // The floor also builds each line (time stamp and all), as the writer does.
    QVector<QByteArray> lines;
    lines.reserve(2 * kLinesPerThread);
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kLinesPerThread; ++i) {
            lines.append(("[12:00:00-000] (Normal) | " + lineText(t, i) + "\r\n").toUtf8());
        }
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray& line : lines) {
        if (::write(fd, line.constData(), line.size()) != line.size()) {
            break;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QCoreApplication app(argc, argv);
    const QString floorPath = fenrot::test::TestEnv::instance().root() + "/floor.log";

    writeLog("bench start", 0); // opens the file and starts the writer
    const QString logPath = XLogManager::instance()->getFile()->fileName();

    // The callers' texts are made beforehand, as the floor's lines are.
    QVector<QString> texts[2];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kLinesPerThread; ++i) {
            texts[t].append(lineText(t, i));
        }
    }
    std::atomic<qint64> callerNanos{0};
    auto producer = [&callerNanos, &texts](int t) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& text : texts[t]) {
            writeLog(text, 0);
        }
        callerNanos += timer.nsecsElapsed();
    };
    QElapsedTimer total;
    total.start();
    QThread* a = QThread::create(producer, 0);
    QThread* b = QThread::create(producer, 1);
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    // Done when the queue is empty and the last line is on disk.
    for (;;) {
        g_logMutex.lock();
        const bool empty = g_logItemList.isEmpty();
        g_logMutex.unlock();
        if (empty) {
            break;
        }
        QThread::usleep(200);
    }
    g_logMutex.lock(); // the line in hand is written under this lock
    g_logMutex.unlock();
    const double ours = total.nsecsElapsed() / 1e9;
    XLogManager::releaseInstance();

    const double floor = floorSeconds(floorPath);
    const int lines = 2 * kLinesPerThread;
    const double callerUs = callerNanos.load() / 1e3 / lines;
    std::printf("log writer: %d lines from two threads\n", lines);
    std::printf("  writeLog end to end : %.0f lines/s\n", lines / ours);
    std::printf("  floor write(2)/line : %.0f lines/s\n", lines / floor);
    std::printf("  throughput ratio    : %.2f of the floor (goal: at least 0.50)\n", floor / ours);
    std::printf("  caller side         : %.2f us per line (goal: a few us)\n", callerUs);
    QFile::remove(floorPath);
    QFile::remove(logPath);
    return 0;
}
