#pragma once

#include <QThread>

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
    bool m_bStop = false; // guarded by g_logMutex
};
