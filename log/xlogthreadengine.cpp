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

void XLogThreadEngine::run()
{
    if (!XLogManager::instance()) {
        return;
    }
    for (;;) {
        g_logMutex.lock();
        if (m_bStop) {
            g_logMutex.unlock();
            return;
        }
        XLogItem* item = XLogManager::popFrontLog();
        if (!item) {
            // Tested and waited for under the same mutex that producers append
            // under, so a record appended meanwhile always wakes this wait.
            g_logWaitCondition.wait(&g_logMutex);
            g_logMutex.unlock();
            continue;
        }
        g_logMutex.unlock();
        item->writeLine();
        delete item;
    }
}
