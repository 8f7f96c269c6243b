#pragma once

#include <QThread>

#include <atomic>
#include <functional>

class XFileThreadItem;

// The file worker: takes jobs off the queue one at a time, in queue order, and
// runs them. No event loop; it sleeps on g_fileThreadWaitCondition while the
// queue is empty.
class XThreadEngine : public QThread
{
public:
    XThreadEngine();

    // Ends the loop after the job in hand and wakes a sleeping worker; takes
    // g_fileThreadMutex.
    void stop();

    bool isStopRequested() const { return m_bStop.load(); }

    // Runs one job on the calling thread, after its log line.
    static void runJob(XFileThreadItem* item);
    // A thread of its own that runs one job for this engine, started; the
    // caller waits for it and deletes it. done runs on it after the job.
    QThread* runAside(XFileThreadItem* item, std::function<void()> done);
    // The engine whose jobs the calling thread runs: the worker itself or a
    // thread of runAside; null on any other thread.
    static const XThreadEngine* current();

protected:
    void run() override;

private:
    // Set under g_fileThreadMutex by stop(), or by the worker after the exit
    // job; read between jobs without the mutex.
    std::atomic<bool> m_bStop{false};
};
