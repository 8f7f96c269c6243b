#include "platform/desktopfolders.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The whole of a small file, or false when it cannot be read.
bool readSmallFile(const QByteArray& path, QByteArray* content)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        content->append(buffer, int(n));
    }
    ::close(fd);
    return ok;
}

// What stat(2) says of a file, enough to tell a rewrite or a replacement.
struct FileStamp
{
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return present == o.present && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const QByteArray& path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(path.constData(), &st) == 0) {
        stamp.present = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
        stamp.changed = st.st_ctim;
    }
    return stamp;
}

bool earlier(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

// File times come from the kernel's coarse clock, so two rewrites a few
// milliseconds apart can share one: a stamp is trusted only once the clock had
// passed the file's times before its text was read (any later write then gets
// a later time). Until then the text is read and compared, as it is when the
// stamp differs.
QStringList platformDesktopFolders()
{
    struct Memo
    {
        QByteArray configFile;
        QByteArray home;
        bool testMode = false;
        bool readable = false;
        QByteArray text;
        FileStamp stamp;
        bool stampSettled = false;
        QStringList locations;
        bool valid = false;
    };
    static QMutex mutex;
    static Memo memo;

    // Where QStandardPaths looks for the file. Read without Qt's lock of the
    // environment: the other threads take it often.
    const char* const homeVar = std::getenv("HOME");
    const char* const configVar = std::getenv("XDG_CONFIG_HOME");
    const QByteArray home = homeVar ? QByteArray(homeVar) : QByteArray();
    const QByteArray configHome = configVar && *configVar
                                      ? QByteArray(configVar)
                                      : (home.isEmpty() ? QByteArray("/") : home) + "/.config";
    const QByteArray configFile = configHome + "/user-dirs.dirs";
    const bool testMode = QStandardPaths::isTestModeEnabled();
    const FileStamp stamp = stampOf(configFile);
    {
        QMutexLocker locker(&mutex);
        if (memo.valid && memo.stampSettled && memo.stamp == stamp &&
            memo.configFile == configFile && memo.home == home && memo.testMode == testMode) {
            return memo.locations;
        }
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const bool settled =
        stamp.present && earlier(stamp.modified, now) && earlier(stamp.changed, now);
    QByteArray text;
    const bool readable = readSmallFile(configFile, &text);
    QMutexLocker locker(&mutex);
    if (!memo.valid || memo.configFile != configFile || memo.home != home ||
        memo.testMode != testMode || memo.readable != readable || memo.text != text) {
        memo.locations = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
        memo.configFile = configFile;
        memo.home = home;
        memo.testMode = testMode;
        memo.readable = readable;
        memo.text = text;
        memo.valid = true;
    }
    memo.stamp = stamp;
    memo.stampSettled = settled && readable;
    return memo.locations;
}
