#pragma once

#include <QThread>

#include <atomic>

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

protected:
    void run() override;

private:
    // Set under g_fileThreadMutex by stop(), or by the worker after the exit
    // job; read between jobs without the mutex.
    std::atomic<bool> m_bStop{false};
};
