#include "log/xlogthreadengine.h"

#include "log/xlogitem.h"
#include "log/xlogmanager.h"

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
} // namespace

void XLogThreadEngine::run()
{
    if (!XLogManager::instance()) {
        return;
    }
    QList<XLogItem*> batch;
    for (;;) {
        g_logMutex.lock();
        if (m_bStop) {
            g_logMutex.unlock();
            return;
        }
        if (g_logItemList.isEmpty()) {
            // Tested and waited for under the same mutex that producers append
            // under, so a record appended meanwhile always wakes this wait.
            g_logWaitCondition.wait(&g_logMutex);
            g_logMutex.unlock();
            continue;
        }
        // What is queued so far, oldest first, goes out in one write: one lock
        // and one system call for many lines keeps the producers from queueing
        // up behind the writer, and no line waits for a later one.
        if (g_logItemList.size() <= kMaxBatch) {
            batch.swap(g_logItemList);
        } else {
            batch = g_logItemList.mid(0, kMaxBatch);
            g_logItemList.erase(g_logItemList.begin(), g_logItemList.begin() + kMaxBatch);
        }
        g_logMutex.unlock();
        if (!isStopping()) {
            XLogItem::writeLines(batch);
        }
        qDeleteAll(batch);
        batch.clear();
    }
}

bool XLogThreadEngine::isStopping()
{
    return m_bStop.load();
}
