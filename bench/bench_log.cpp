// Throughput of the log writer: lines per second through writeLog from two
// threads until the last byte is in the file, beside the floor of formatting
// the same lines (the clock read for every line and its local time of day
// written with milliseconds, the level's text, the message as UTF-8, CR LF)
// and writing the same bytes with one write(2) per batch of 4,096 lines (the
// writer's largest batch), on one thread. Road and floor take turns (ABAB),
// five rounds each; the medians are printed.
#include "support/testenv.h"

#include "log/xlogmanager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLinesPerThread = 100000;
constexpr int kBatch = 4096;
constexpr int kRounds = 5;

QString lineText(int thread, int i)
{
    return QString("MyLog Bench::run thread %1 line %2 of the benchmark").arg(thread).arg(i);
}

// The bytes the writer puts in the file for one line; the time stamp has a
// fixed width, so its value does not change the size.
QByteArray lineBytes(const QString& text)
{
    return ("[12:00:00-000] (Normal) | " + text + "\r\n").toUtf8();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "[HH:mm:ss-zzz] " of the clock now at out (16 bytes); the local time of
// day is worked out again only when the second changes.
void floorStamp(char* out)
{
    static time_t cachedSecond = -1;
    static char cached[9];
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != cachedSecond) {
        tm local;
        localtime_r(&now.tv_sec, &local);
        std::snprintf(cached, sizeof cached, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                      local.tm_sec);
        cachedSecond = now.tv_sec;
    }
    const int ms = int(now.tv_nsec / 1000000);
    out[0] = '[';
    std::memcpy(out + 1, cached, 8);
    out[9] = '-';
    out[10] = char('0' + ms / 100);
    out[11] = char('0' + ms / 10 % 10);
    out[12] = char('0' + ms % 10);
    out[13] = ']';
    out[14] = ' ';
}

const char* const kFloorLevels[] = {"(Normal)", "(Debug)", "(Warning)", "(Critical)", "(Fatal)"};

// Appends one formatted line to batch: the message encoded in place (every
// benchmark text is plain ASCII, one byte a character, as UTF-8 would give).
void appendFloorLine(QByteArray* batch, const QString& text, int level)
{
    const char* name = level >= 0 && level <= 4 ? kFloorLevels[level] : "(other)";
    const int nameSize = int(std::strlen(name));
    const int at = batch->size();
    batch->resize(at + 15 + nameSize + 3 + text.size() + 2);
    char* p = batch->data() + at;
    floorStamp(p);
    p += 15;
    std::memcpy(p, name, size_t(nameSize));
    p += nameSize;
    std::memcpy(p, " | ", 3);
    p += 3;
    const QChar* c = text.constData();
    for (int i = 0; i < text.size(); ++i) {
        *p++ = char(c[i].unicode());
    }
    *p++ = '\r';
    *p++ = '\n';
}

// Formats every line straight into the batch and writes the batches, one
// write(2) each.
double floorSeconds(const QString& path, const QVector<QString> (&texts)[2])
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer timer;
    timer.start();
    QByteArray batch;
    batch.reserve(kBatch * 96);
    int inBatch = 0;
    auto flush = [&] {
        if (::write(fd, batch.constData(), size_t(batch.size())) != batch.size()) {
            std::fprintf(stderr, "floor: short write\n");
        }
        batch.resize(0); // keeps the reserved room
        inBatch = 0;
    };
    for (int i = 0; i < kLinesPerThread; ++i) {
        for (int t = 0; t < 2; ++t) {
            appendFloorLine(&batch, texts[t][i], 0);
            if (++inBatch == kBatch) {
                flush();
            }
        }
    }
    if (inBatch > 0) {
        flush();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    return seconds;
}

// Two threads log every line; done when the file holds all their bytes.
double roadSeconds(const QString& logPath, const QVector<QString> (&texts)[2], qint64 bytes,
                   double* callerUs)
{
    const qint64 start = QFileInfo(logPath).size();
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
    while (QFileInfo(logPath).size() < start + bytes) {
        QThread::usleep(100);
    }
    *callerUs = callerNanos.load() / 1e3 / (2 * kLinesPerThread);
    return total.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QCoreApplication app(argc, argv);
    const QString floorPath = fenrot::test::TestEnv::instance().root() + "/floor.log";

    writeLog("bench start", 0); // opens the file and starts the writer
    const QString logPath = XLogManager::instance()->getFile()->fileName();

    // The callers' texts are made beforehand, for road and floor alike.
    QVector<QString> texts[2];
    qint64 bytes = 0;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kLinesPerThread; ++i) {
            texts[t].append(lineText(t, i));
            bytes += lineBytes(texts[t].last()).size();
        }
    }
    // Let the first line reach the file, so the road starts from a known size.
    while (QFileInfo(logPath).size() == 0) {
        QThread::usleep(100);
    }

    std::vector<double> road, floor, caller;
    for (int round = 0; round < kRounds; ++round) {
        double us = 0;
        road.push_back(roadSeconds(logPath, texts, bytes, &us));
        caller.push_back(us);
        floor.push_back(floorSeconds(floorPath, texts));
        if (QFileInfo(floorPath).size() != bytes) {
            std::fprintf(stderr, "the floor did not write the road's bytes\n");
            return 1;
        }
    }
    XLogManager::releaseInstance();

    const int lines = 2 * kLinesPerThread;
    const double ours = median(road);
    const double base = median(floor);
    std::printf("log writer: %d lines from two threads, median of %d rounds (ABAB)\n", lines,
                kRounds);
    std::printf("  writeLog to disk          : %.0f lines/s\n", lines / ours);
    std::printf("  floor, batched write(2)   : %.0f lines/s\n", lines / base);
    std::printf("  throughput ratio          : %.2f of the floor (goal: at least 0.50)\n",
                base / ours);
    std::printf("  caller side               : %.2f us per line\n", median(caller));
    QFile::remove(floorPath);
    QFile::remove(logPath);
    return 0;
}
