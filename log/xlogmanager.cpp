#include "log/xlogmanager.h"

#include "log/xlogthreadengine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <atomic>

QVector<XLogItem>& g_logItemList = *new QVector<XLogItem>;
QMutex& g_logMutex = *new QMutex;
QWaitCondition& g_logWaitCondition = *new QWaitCondition;
XLogManager* g_logManager = nullptr;
XLogThreadEngine* g_logThread = nullptr;
bool g_logClosed = false;
bool g_logWriting = false;
QWaitCondition& g_logWrittenCondition = *new QWaitCondition;

namespace {

// XLogManager::watchFile's watcher; set under g_logMutex.
std::atomic<void (*)(int)> g_fileWatcher{nullptr};

} // namespace

void writeLog(QString text, int level)
{
    // After the first call the manager exists until teardown, and appendLog
    // itself drops records after teardown: one lock per line, not two.
    static std::atomic<bool> managerMade{false};
    if (!managerMade.load(std::memory_order_acquire)) {
        if (!XLogManager::instance()) {
            return;
        }
        managerMade.store(true, std::memory_order_release);
    }
    XLogManager::appendLog(std::move(text), level);
}

XLogManager* XLogManager::instance()
{
    bool made = false;
    XLogManager* manager = nullptr;
    {
        QMutexLocker locker(&g_logMutex);
        if (!g_logManager && !g_logClosed) {
            g_logManager = new XLogManager;
            made = true;
        }
        manager = g_logManager;
    }
    if (made) {
        // A process that returns from main without the teardown (a second
        // instance, a tool, a test) would otherwise leave the writer running
        // into static destruction, formatting lines with Qt's freed globals.
        qAddPostRoutine(&XLogManager::releaseInstance);
    }
    return manager;
}

XLogManager::XLogManager()
{
    const QString dir = QCoreApplication::applicationDirPath() + "/logs";
    if (!QDir(dir).exists()) {
        QDir().mkdir(dir);
    }
    const QString name = QDateTime::currentDateTime().toString("yyyy_MM_dd__HH_mm") + ".log";
    m_pLogFile = new QFile(dir + "/" + name);
    // Line ends are written as CR LF by the writer itself, so the file is not
    // opened in text mode (which would translate them on some systems only).
    // Unbuffered: every line is handed to the system as soon as it is written.
    // Appended to: a start within the minute of a run that crashed or was
    // killed must not wipe the lines that tell what happened.
    m_pLogFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    // Made under g_logMutex (instance()).
    if (const auto watcher = g_fileWatcher.load()) {
        watcher(m_pLogFile->handle());
    }
}

XLogManager::~XLogManager()
{
    if (const auto watcher = g_fileWatcher.load()) {
        watcher(-1);
    }
    m_pLogFile->close();
    delete m_pLogFile;
}

namespace {

// Two threads logging at once hold the lock for a list append each: a short
// spin finds it free far sooner than a sleep in the kernel would.
void lockQueue()
{
    for (int i = 0; i < 64; ++i) {
        if (g_logMutex.tryLock()) {
            return;
        }
    }
    g_logMutex.lock();
}

} // namespace

void XLogManager::appendLog(QString text, int level)
{
    lockQueue();
    if (g_logClosed) {
        g_logMutex.unlock();
        return;
    }
    if (!g_logThread) {
        g_logThread = new XLogThreadEngine;
        g_logThread->start(QThread::InheritPriority);
    }
    // The writer waits only on an empty list, tested under this mutex: a
    // list that already held lines has it awake, so only the first line
    // queued behind an empty list needs to wake it. The record is moved into
    // room the writer has used before (it hands its emptied list back), so
    // queueing a line allocates nothing.
    const bool wasEmpty = g_logItemList.isEmpty();
    g_logItemList.append(XLogItem(std::move(text), level));
    if (wasEmpty) {
        g_logWaitCondition.wakeAll();
    }
    g_logMutex.unlock();
}

void XLogManager::releaseInstance()
{
    XLogThreadEngine* thread = nullptr;
    {
        QMutexLocker locker(&g_logMutex);
        g_logClosed = true;
        thread = g_logThread;
    }
    if (thread) {
        thread->stop();
        thread->wait();
        delete thread;
    }
    QVector<XLogItem> dropped;
    XLogManager* manager = nullptr;
    {
        QMutexLocker locker(&g_logMutex);
        g_logThread = nullptr;
        dropped.swap(g_logItemList);
        manager = g_logManager;
        g_logManager = nullptr;
    }
    delete manager;
}

bool XLogManager::flush(int msecs)
{
    QDeadlineTimer deadline(msecs);
    QMutexLocker locker(&g_logMutex);
    while (!g_logClosed && (!g_logItemList.isEmpty() || g_logWriting)) {
        if (!g_logWrittenCondition.wait(&g_logMutex, deadline)) {
            break;
        }
    }
    return !g_logClosed && g_logItemList.isEmpty() && !g_logWriting;
}

void XLogManager::watchFile(void (*watcher)(int fd))
{
    QMutexLocker locker(&g_logMutex);
    g_fileWatcher = watcher;
    if (g_logClosed) {
        watcher(-1);
    } else if (g_logManager) {
        watcher(g_logManager->m_pLogFile->handle());
    }
}
