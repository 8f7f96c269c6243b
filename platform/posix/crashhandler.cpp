#include "platform/crashhandler.h"

#include "log/xlogmanager.h"
#include "platform/signalsafeclock.h"
#include "platform/signalstack.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs is prepared at install time; these are only
// read once the handlers are in place.
SignalSafeClock g_clock;
char g_logDir[PATH_MAX];
char g_noticePath[PATH_MAX];
char* g_noticeArgv[2];

std::atomic<int> g_logFile{-1};
std::atomic<bool> g_logGone{false};
std::atomic<bool> g_reporting{false};
bool g_installed = false;

// A fixed buffer that collects text and numbers for one write().
class Line
{
public:
    void add(const char* text)
    {
        while (*text && m_nLength < sizeof m_buffer) {
            m_buffer[m_nLength++] = *text++;
        }
    }
    void addChar(char c)
    {
        if (m_nLength < sizeof m_buffer) {
            m_buffer[m_nLength++] = c;
        }
    }
    void addDecimal(unsigned long long value, int width = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count < width) {
            digits[count++] = '0';
        }
        while (count > 0) {
            addChar(digits[--count]);
        }
    }
    void addHex(unsigned long long value)
    {
        char digits[20];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        while (count > 0) {
            addChar(digits[--count]);
        }
    }
    void writeTo(int fd) const
    {
        size_t done = 0;
        while (done < m_nLength) {
            const ssize_t n = write(fd, m_buffer + done, m_nLength - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            done += size_t(n);
        }
    }
    const char* text()
    {
        m_buffer[m_nLength < sizeof m_buffer ? m_nLength : sizeof m_buffer - 1] = '\0';
        return m_buffer;
    }

private:
    char m_buffer[PATH_MAX + 64];
    size_t m_nLength = 0;
};

void addDate(Line& line, const SignalSafeClock::Fields& t)
{
    line.addDecimal(unsigned(t.year), 4);
    line.addChar('_');
    line.addDecimal(unsigned(t.month), 2);
    line.addChar('_');
    line.addDecimal(unsigned(t.day), 2);
}

// HH:mm:ss, then the milliseconds after their separator.
void addClock(Line& line, const SignalSafeClock::Fields& t, char msecSeparator)
{
    line.addDecimal(unsigned(t.hour), 2);
    line.addChar(':');
    line.addDecimal(unsigned(t.minute), 2);
    line.addChar(':');
    line.addDecimal(unsigned(t.second), 2);
    line.addChar(msecSeparator);
    line.addDecimal(unsigned(t.msec), 3);
}

void copyFile(const char* path, int to)
{
    const int from = open(path, O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        return;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = write(to, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                close(from);
                return;
            }
            done += w;
        }
    }
    close(from);
}

void writeDump(int signal, const siginfo_t* info, unsigned long long address,
               const SignalSafeClock::Fields& t)
{
    Line name;
    addDate(name, t);
    name.add(".dmp");
    // Relative: the dump goes to the working folder of the moment.
    const int fd = open(name.text(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return; // no dump; the log lines and the notice still follow
    }
    Line head;
    head.add("crash dump\nsignal: ");
    head.addDecimal(unsigned(signal));
    head.add("\ncode: ");
    if (info && info->si_code < 0) {
        head.addChar('-');
        head.addDecimal(unsigned(-info->si_code));
    } else {
        head.addDecimal(info ? unsigned(info->si_code) : 0u);
    }
    head.add("\naddress: ");
    head.addHex(address);
    head.add("\nprocess: ");
    head.addDecimal(unsigned(getpid()));
    head.add("\nthread: ");
    head.addDecimal(unsigned(gettid()));
    head.add("\ntime: ");
    addDate(head, t);
    head.addChar(' ');
    addClock(head, t, '.');
    head.add("\nbacktrace:\n");
    head.writeTo(fd);

    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);

    Line maps;
    maps.add("memory map:\n");
    maps.writeTo(fd);
    copyFile("/proc/self/maps", fd);
    close(fd); // the dump is complete on disk before the process ends
}

// The log's own line format: "[HH:mm:ss-zzz] (Fatal) | text" and CR LF.
void writeLogLine(int fd, const SignalSafeClock::Fields& t, const char* text,
                  unsigned long long hex)
{
    Line line;
    line.addChar('[');
    addClock(line, t, '-');
    line.add("] (Fatal) | ");
    line.add(text);
    line.addHex(hex);
    line.add("\r\n");
    line.writeTo(fd);
}

void writeLogLines(int signal, unsigned long long address, const SignalSafeClock::Fields& t)
{
    if (g_logGone.load()) {
        return;
    }
    int fd = g_logFile.load();
    bool own = false;
    if (fd < 0) {
        // No line was logged yet: open the file the log would have opened.
        mkdir(g_logDir, 0777);
        Line path;
        path.add(g_logDir);
        path.addChar('/');
        addDate(path, t);
        path.add("__");
        path.addDecimal(unsigned(t.hour), 2);
        path.addChar('_');
        path.addDecimal(unsigned(t.minute), 2);
        path.add(".log");
        fd = open(path.text(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        own = true;
        if (fd < 0) {
            return;
        }
    }
    writeLogLine(fd, t, "Exception Code: ", unsigned(signal));
    writeLogLine(fd, t, "Exception addr: ", address);
    if (own) {
        close(fd);
    }
}

// A window cannot be shown from a signal handler; a fresh process shows it.
void startNotice()
{
    if (!g_noticePath[0]) {
        return;
    }
    const pid_t child = _Fork(); // no fork handlers: they may take locks the crash left held
    if (child != 0) {
        return;
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr); // the mask survives execve
    close_range(3, ~0U, 0);
    setsid();
    execve(g_noticePath, g_noticeArgv, environ);
    _exit(127);
}

void endWithSignal(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, signal);
    pthread_sigmask(SIG_UNBLOCK, &mask, nullptr); // the raised signal lands here
    _exit(128 + signal);
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    if (g_reporting.exchange(true)) {
        // Another thread is reporting and will end the process.
        for (;;) {
            pause();
        }
    }
    // Only signals raised by the kernel for a fault carry an address; for a
    // signal sent by kill() or abort() that field holds the sender instead.
    const unsigned long long address =
        info && info->si_code > 0 ? reinterpret_cast<unsigned long long>(info->si_addr) : 0;
    const SignalSafeClock::Fields now = g_clock.localTime(SignalSafeClock::currentMsecs());
    writeDump(signal, info, address, now);
    writeLogLines(signal, address, now);
    startNotice();
    endWithSignal(signal);
}

// The log file as the log reports it: its descriptor, or -1 once it is
// closed for good.
void followLogFile(int fd)
{
    if (fd < 0) {
        g_logGone.store(true);
    }
    g_logFile.store(fd);
}

bool copyPath(const QString& path, char* to)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.size() >= PATH_MAX) {
        return false;
    }
    std::memcpy(to, native.constData(), size_t(native.size()) + 1);
    return true;
}

} // namespace

bool platformInstallCrashHandler()
{
    if (g_installed) {
        return true;
    }
    // Before the handlers: a crash from then on finds the log's file.
    XLogManager::watchFile(&followLogFile);
    g_clock.prepare(SignalSafeClock::currentMsecs() / 1000);
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!copyPath(programDir + "/logs", g_logDir)) {
        g_logDir[0] = '\0';
    }
    const QString notice = programDir + "/fenrotnotice";
    if (!QFileInfo(notice).isExecutable() || !copyPath(notice, g_noticePath)) {
        writeLog("MyLog platformInstallCrashHandler no notice program: " + notice,
                 LogLevel_Warning);
        g_noticePath[0] = '\0';
    }
    g_noticeArgv[0] = g_noticePath;
    g_noticeArgv[1] = nullptr;

    // The first backtrace() loads the unwinder, which allocates; done here,
    // the handler's call does not.
    void* frames[4];
    backtrace(frames, 4);

    platformGiveThreadSignalStack();
    platformGiveNewThreadsSignalStacks();

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second fault on the reporting thread ends the process at once instead
    // of entering the handler again.
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    bool ok = true;
    for (const int signal : kFatalSignals) {
        if (sigaction(signal, &action, nullptr) != 0) {
            writeLog(QString("MyLog platformInstallCrashHandler sigaction failed for signal %1: %2")
                         .arg(signal)
                         .arg(QString::fromLocal8Bit(std::strerror(errno))),
                     LogLevel_Critical);
            ok = false;
        }
    }
    g_installed = ok;
    return ok;
}
