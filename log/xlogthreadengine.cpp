#include "log/xlogthreadengine.h"

#include "log/xlogmanager.h"

#include <QFile>

XLogThreadEngine::XLogThreadEngine() : QThread(nullptr) {}

void XLogThreadEngine::stop()
{
    QMutexLocker locker(&g_logMutex);
    m_bStop = true;
    g_logWaitCondition.wakeAll();
}

namespace {
// Bounds how long teardown waits for the lines in hand (a few milliseconds
// of writing), while keeping each write(2) large.
constexpr int kMaxBatch = 4096;
// How long the lines behind a burst's first one may gather before they are
// written.
constexpr unsigned long kGatherMs = 1;
} // namespace

void XLogThreadEngine::run()
{
    XLogManager* manager = XLogManager::instance();
    if (!manager) {
        return;
    }
    // The file lives until teardown, which waits for this thread first.
    QFile* file = manager->getFile();
    QVector<XLogItem> batch;
    QByteArray lines;
    lines.reserve(kMaxBatch * 96);
    for (;;) {
        bool gathered = false;
        g_logMutex.lock();
        if (g_logWriting) {
            // What was taken last round is written.
            g_logWriting = false;
            g_logWrittenCondition.wakeAll();
        }
        if (m_bStop) {
            g_logMutex.unlock();
            return;
        }
        if (g_logItemList.isEmpty()) {
            // Tested and waited for under the same mutex that producers append
            // under, so a record appended meanwhile always wakes this wait.
            g_logWaitCondition.wait(&g_logMutex);
            if (m_bStop || g_logItemList.isEmpty()) {
                g_logMutex.unlock();
                continue;
            }
            // Woken by the first line of a burst (a file job logs a score of
            // lines within a fraction of a millisecond): the lines behind it
            // are let gather for a moment, so the burst costs one wake and
            // one write instead of one each per line, with the writer taking
            // the logging thread's processor at every line. Stop cuts it short.
            g_logWaitCondition.wait(&g_logMutex, kGatherMs);
            gathered = true;
        }
        // Everything queued so far, oldest first, is taken at once; the list
        // handed back is the emptied one of the last round, room and all.
        batch.swap(g_logItemList);
        g_logWriting = true;
        g_logMutex.unlock();
        // Written outside the lock: a thread that logs meanwhile never waits
        // for the disk. One write(2) per slice keeps the calls few and no
        // line waits for a later one. Lines held back to gather are written
        // even when a stop came meanwhile: without the gathering they would
        // have been written before it.
        for (int from = 0; from < batch.size() && (!isStopping() || (gathered && from == 0));
             from += kMaxBatch) {
            const int to = qMin(batch.size(), from + kMaxBatch);
            lines.resize(0);
            for (int i = from; i < to; ++i) {
                batch.at(i).appendLine(&lines);
            }
            file->write(lines);
        }
        batch.clear();
        if (batch.capacity() > kMaxBatch * 16) {
            // A burst's room is not kept for the rest of the run.
            batch.squeeze();
        }
    }
}

bool XLogThreadEngine::isStopping()
{
    return m_bStop.load();
}
