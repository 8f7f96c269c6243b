#pragma once

#include <QThread>

#include <atomic>

// The log writer: takes records from the queue in order and writes them.
class XLogThreadEngine : public QThread
{
public:
    XLogThreadEngine();

    // Ends the loop after the line in hand; takes g_logMutex.
    void stop();

protected:
    void run() override;

private:
    bool isStopping();

    std::atomic<bool> m_bStop{false}; // set under g_logMutex, read by the loop
};
