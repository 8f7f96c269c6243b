/*
 * Turns every way a session can end into one signal, sigEndRequested: a logout's
 * commitDataRequest, a Quit event sent to the application, the destruction of a watched owner
 * window, and SIGTERM, SIGHUP or SIGINT. The signal handler only writes a byte into a non-blocking
 * pipe. A QSocketNotifier on the pipe's read end then runs readSignals in the event loop, which
 * drains the pipe and emits once. Only the first live watcher, recorded in g_signalOwner, installs
 * the handlers and the pipe. Its destructor restores the previous actions saved in g_previous and
 * closes the pipe.
 */
#include "platform/platformsessionwatcher.h"

#include "log/xlogmanager.h"
#include "platform/platformwindowdestroywatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler may only write(): it hands the signal to the event loop through
// this pipe.
int g_signalPipe[2] = {-1, -1};
// One saved action for each entry of kEndSignals, in the same order.
struct sigaction g_previous[3];
PlatformSessionWatcher* g_signalOwner = nullptr;

void onEndSignal(int signal)
{
    // errno is restored because the handler may interrupt code that is about to read it.
    const int savedErrno = errno;
    // Only the arrival counts; readSignals ignores the byte's value.
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (write(g_signalPipe[1], &byte, 1) < 0) {
        // A full pipe already holds an unread request; nothing is lost.
    }
    errno = savedErrno;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PlatformSessionWatcher::PlatformSessionWatcher(QObject* parent) : QObject(parent)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        writeLog("MyLog PlatformSessionWatcher: no application object", LogLevel_Critical);
        return;
    }
    // The session manager's "save yourself" of a logout reaches Qt as
    // commitDataRequest, its "die" as a Quit event sent to the application.
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                &PlatformSessionWatcher::sigEndRequested, Qt::DirectConnection);
    }
    app->installEventFilter(this);

    // Later watchers still get commitDataRequest and Quit; only the signals belong to one watcher.
    if (g_signalOwner) {
        writeLog("MyLog PlatformSessionWatcher: signals are handled by another watcher",
                 LogLevel_Warning);
        return;
    }
    // Both ends are non-blocking: the handler must never wait on a full pipe, and readSignals
    // stops once the pipe is empty.
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        writeLog("MyLog PlatformSessionWatcher pipe failed: " + errnoText(), LogLevel_Critical);
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return;
    }
    g_signalOwner = this;
    m_pSignalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_pSignalNotifier, &QSocketNotifier::activated, this,
            &PlatformSessionWatcher::readSignals);

    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
        if (sigaction(kEndSignals[i], &action, &g_previous[i]) != 0) {
            writeLog(QString("MyLog PlatformSessionWatcher sigaction failed for signal %1: %2")
                         .arg(kEndSignals[i])
                         .arg(errnoText()),
                     LogLevel_Critical);
            // A slot whose saving failed is set to the default action, so the destructor restores
            // a defined action.
            sigemptyset(&g_previous[i].sa_mask);
            g_previous[i].sa_handler = SIG_DFL;
            g_previous[i].sa_flags = 0;
        }
    }
}

PlatformSessionWatcher::~PlatformSessionWatcher()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    if (g_signalOwner != this) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        sigaction(kEndSignals[i], &g_previous[i], nullptr);
    }
    // The notifier is deleted before the descriptor it watches is closed.
    delete m_pSignalNotifier;
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
    g_signalOwner = nullptr;
}

bool PlatformSessionWatcher::watchOwnerWindow(WId owner)
{
    if (!m_pOwnerWatch) {
        m_pOwnerWatch = new PlatformWindowDestroyWatch(this);
        connect(m_pOwnerWatch, &PlatformWindowDestroyWatch::windowDestroyed, this,
                &PlatformSessionWatcher::sigEndRequested);
    }
    return m_pOwnerWatch->watch(owner);
}

bool PlatformSessionWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the Quit event go on to the application.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        emit sigEndRequested();
    }
    return false;
}

void PlatformSessionWatcher::readSignals()
{
    unsigned char buffer[64];
    bool any = false;
    ssize_t n;
    while ((n = read(g_signalPipe[0], buffer, sizeof buffer)) > 0) {
        any = true;
    }
    if (any) {
        emit sigEndRequested();
    }
}
