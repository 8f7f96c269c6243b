#include "engine/xthreadengine.h"

#include "engine/xbusyprompt.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"

#include <QMutexLocker>

namespace {

QString runLine(int type)
{
    switch (type) {
    case OType_SaveConfigJson:
        return QStringLiteral("MyLog XThreadEngine::run():OType_SaveConfigJson");
    case OType_DropAddNode:
        return QStringLiteral("MyLog XThreadEngine::run():OType_DropAddNode");
    case OType_SafeDeleteNode:
        return QStringLiteral("MyLog XThreadEngine::run():OType_SafeDeleteNode");
    case OType_SafeExitProcess:
        return QStringLiteral("MyLog XThreadEngine::run():OType_SafeExitProcess");
    default:
        return QString();
    }
}

thread_local const XThreadEngine* t_engine = nullptr;

} // namespace

XThreadEngine::XThreadEngine() : QThread(nullptr) {}

void XThreadEngine::runJob(XFileThreadItem* item)
{
    const QString line = runLine(item->oType);
    if (!line.isEmpty()) {
        writeLog(line, LogLevel_Normal);
    }
    item->run();
}

QThread* XThreadEngine::runAside(XFileThreadItem* item, std::function<void()> done)
{
    QThread* thread = QThread::create([this, item, done = std::move(done)] {
        t_engine = this;
        runJob(item);
        done();
    });
    thread->start(QThread::InheritPriority);
    return thread;
}

const XThreadEngine* XThreadEngine::current()
{
    return t_engine;
}

void XThreadEngine::stop()
{
    QMutexLocker locker(&g_fileThreadMutex);
    m_bStop = true;
    g_fileThreadWaitCondition.wakeAll();
}

void XThreadEngine::run()
{
    t_engine = this;
    XNodeFileManager* manager = XNodeFileManager::instance(nullptr);
    while (!m_bStop) {
        if (XFileThreadItem* item = manager->popFrontThreadItem()) {
            const int type = item->oType;
            // A save set aside amid a burst is written before the next save
            // and before the exit, never after them.
            if (type == OType_SaveConfigJson || type == OType_SafeExitProcess) {
                manager->finishSaveAside();
            }
            runJob(item);
            manager->deleteThreadItem(item);
            if (type == OType_SafeExitProcess) {
                // Nothing queued after the exit job runs.
                m_bStop = true;
            }
            continue;
        }
        writeLog("MyLog XThreadEngine::run(): pThreadItem==NULL", LogLevel_Normal);
        // Busy until the save beside the burst is written too.
        manager->finishSaveAside();
        QMutexLocker locker(&g_fileThreadMutex);
        // Emptiness and the stop flag are tested under the mutex that
        // appendItem() and stop() change them under, so neither a job nor a
        // stop can slip in between the test and the wait.
        if (g_fileThreadItemList.isEmpty() && !m_bStop) {
            if (XBusyPrompt* prompt = XNodeFileManager::busyPrompt()) {
                prompt->postHide();
            }
            g_fileEngineBusy = false;
            while (g_fileThreadItemList.isEmpty() && !m_bStop) {
                g_fileThreadWaitCondition.wait(&g_fileThreadMutex);
            }
            g_fileEngineBusy = true;
        }
    }
}
