#pragma once

#include "log/xlogitem.h"

#include <QMutex>
#include <QString>
#include <QVector>
#include <QWaitCondition>

enum LogLevel
{
    LogLevel_Normal = 0,
    LogLevel_Debug = 1,
    LogLevel_Warning = 2,
    LogLevel_Critical = 3,
    LogLevel_Fatal = 4,
};

class QFile;
class XLogThreadEngine;

// The one log entry of the program; callable from any thread. The caller only
// queues a record: the writer thread formats it and writes it to the file.
void writeLog(QString text, int level);

// The process-wide log: owns this run's log file, created on first use.
class XLogManager
{
public:
    static XLogManager* instance();
    // Queues a record for the writer thread, starting it on first use.
    static void appendLog(QString text, int level);
    // Stops the writer after the line in hand, drops what is still queued and
    // closes the file. Lines logged afterwards are dropped.
    static void releaseInstance();
    // Waits until every line queued so far has been written to the file, for
    // at most msecs; the writer goes on running. True when they were.
    static bool flush(int msecs);
    // Tells watcher the log file's descriptor now and whenever it changes:
    // the descriptor once the file is open, -1 once it is closed for good.
    // Nothing while no file was opened yet. The watcher runs under the log's
    // mutex and must not log. For the crash report, which writes its last
    // lines to the file itself.
    static void watchFile(void (*watcher)(int fd));

    QFile* getFile() const { return m_pLogFile; }

private:
    XLogManager();
    ~XLogManager();

    QFile* m_pLogFile = nullptr;
};

// The queue and its locks are never destroyed: a writer thread that is still
// waiting when the process exits must not find them gone.
extern QVector<XLogItem>& g_logItemList;
extern QMutex& g_logMutex;
extern QWaitCondition& g_logWaitCondition;
extern XLogManager* g_logManager;
extern XLogThreadEngine* g_logThread;
extern bool g_logClosed;
// Set while the writer writes lines it took from the queue; it wakes
// g_logWrittenCondition when they are written.
extern bool g_logWriting;
extern QWaitCondition& g_logWrittenCondition;
