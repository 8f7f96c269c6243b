#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class XBusyPrompt;
class XFileJobHost;
class XFileThreadItem;
class XHexagon;
class QThread;
class XThreadEngine;

// The producer side of the file engine, a process-wide singleton. Jobs are
// queued on the GUI thread only; one worker runs them in queue order.
class XNodeFileManager : public QObject
{
    Q_OBJECT

public:
    // Queues a job (the queue owns it from here on), creating the manager and
    // starting the worker on first use. A null job is ignored.
    static void appendItem(XFileThreadItem* item);
    // The singleton, created with that parent when there is none yet.
    static XNodeFileManager* instance(QObject* parent);
    // A job is queued or running. A hint for refusing input, read lock-free.
    static bool isBusy();
    // A job of that type for that node is queued or in hand; the job leaves
    // the count once the worker has run it. GUI thread or worker.
    static bool hasNodeJob(const XHexagon* node, int oType);
    // The next job the worker takes is a drop onto node, and the worker is
    // not being stopped. Worker.
    static bool nextIsDropOnto(const XHexagon* node);
    // A window is going: its saves that are still to take their text from it
    // (queued, or in hand and waiting for it) take it from build, called at
    // most once and without the queue's mutex. GUI thread.
    static void settleWindowSaves(const XFileJobHost* window,
                                  const std::function<QByteArray()>& build);
    // Stops the worker after the job in hand, writes the newest queued
    // config.json, drops the other queued jobs and deletes the manager.
    static void releaseInstance();
    // Where the busy prompt's requests go: shown while a job is queued or
    // running. None until a window sets one; any thread.
    static void setBusyPrompt(XBusyPrompt* prompt);
    static XBusyPrompt* busyPrompt();

    // Worker side: the oldest queued job, or null. A save that came due amid
    // a burst is taken off the queue and started beside it first.
    XFileThreadItem* popFrontThreadItem();
    void deleteThreadItem(XFileThreadItem* item);
    // Waits for the save started beside the burst, if any, to end. Worker,
    // without g_fileThreadMutex.
    void finishSaveAside();

    XThreadEngine* threadEngine() const { return m_pThreadEngine; }

private:
    explicit XNodeFileManager(QObject* parent);
    ~XNodeFileManager() override;

    // Where in the queue the worker's next job is. g_fileThreadMutex held.
    int nextJobIndex() const;

    XThreadEngine* m_pThreadEngine = nullptr;
    // Since the last save job ended or the worker found work after none;
    // both under g_fileThreadMutex.
    QElapsedTimer m_sinceSave;
    bool m_bFoundQueueEmpty = true;
    // The job the worker has taken off the queue and not yet deleted; written
    // under g_fileThreadMutex.
    XFileThreadItem* m_pItemInHand = nullptr;
    // The due save that runs beside the burst's jobs, on a thread of its own,
    // so that they do not wait for its text and its write: the thread, and
    // the job until it has ended. Both under g_fileThreadMutex.
    QThread* m_pSaveAside = nullptr;
    XFileThreadItem* m_pSaveAsideItem = nullptr;
};

extern XNodeFileManager* g_nodeFileManager;
// The queue and its locks are never destroyed: a worker still asleep when the
// process exits must not find them gone.
extern QList<XFileThreadItem*>& g_fileThreadItemList;
extern QMutex& g_fileThreadMutex;
extern QWaitCondition& g_fileThreadWaitCondition;
// Written under g_fileThreadMutex.
extern std::atomic<bool> g_fileEngineBusy;
