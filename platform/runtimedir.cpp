/*
 * Finds a private per-user folder. XDG_RUNTIME_DIR is used when stat shows a directory owned by
 * the effective uid with no group or other permission bits. Otherwise a uid-named folder in the
 * temp folder is created with mode 0700, and lstat must show that it passes the same test. A
 * failure gives an empty string and a critical log line.
 */
#include "platform/runtimedir.h"

#include "log/xlogmanager.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of this user with no access for group or others. The fallback
// lies in a shared folder, so there a symbolic link does not count (lstat).
bool isPrivateFolder(const QByteArray& path, bool followLinks)
{
    struct stat st;
    const int rc = followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    return rc == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString platformRuntimeDir()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) {
        if (isPrivateFolder(xdg, true)) {
            return QFile::decodeName(xdg);
        }
        // The warning is given once per process. exchange lets exactly one caller, on any thread,
        // log it.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true)) {
            writeLog(QStringLiteral("platformRuntimeDir: XDG_RUNTIME_DIR %1 is not a private "
                                    "folder of this user; using a folder of our own")
                         .arg(QFile::decodeName(xdg)),
                     LogLevel_Warning);
        }
    }
    const QByteArray fallback = QFile::encodeName(QDir::tempPath()) + "/fenrot-runtime-" +
                                QByteArray::number(static_cast<qulonglong>(::geteuid()));
    // EEXIST is accepted because an earlier call may have made the folder. mkdir leaves an
    // existing folder's mode and owner as they were, so the check below decides whether it is
    // usable.
    if (::mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST) {
        const int err = errno;
        writeLog(QStringLiteral("platformRuntimeDir: cannot create %1: errno %2 (%3)")
                     .arg(QFile::decodeName(fallback))
                     .arg(err)
                     .arg(QString::fromLocal8Bit(std::strerror(err))),
                 LogLevel_Critical);
        return QString();
    }
    // A folder with group or other bits, or one owned by someone else, is refused here, not
    // repaired.
    if (!isPrivateFolder(fallback, false)) {
        writeLog(QStringLiteral("platformRuntimeDir: %1 is not a private folder of this user")
                     .arg(QFile::decodeName(fallback)),
                 LogLevel_Critical);
        return QString();
    }
    return QFile::decodeName(fallback);
}
