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

// A folder of this user with mode 0700. Our own folders lie where others may
// make entries too, so there a symbolic link does not count (lstat).
bool isPrivateFolder(const QByteArray& path, bool followLinks)
{
    struct stat st;
    const int rc = followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    return rc == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

// Logs once per process and cause: the folder is asked for at every lock and
// every socket.
void warnOnce(std::atomic<bool>* warned, const QString& text, int level)
{
    if (!warned->exchange(true)) {
        writeLog("platformRuntimeDir: " + text, level);
    }
}

// folder, made with mode 0700 when it is missing; true when it is a private
// folder of this user.
bool makePrivateFolder(const QByteArray& folder, std::atomic<bool>* warned)
{
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        const int err = errno;
        warnOnce(warned,
                 QStringLiteral("cannot create %1: errno %2 (%3)")
                     .arg(QFile::decodeName(folder))
                     .arg(err)
                     .arg(QString::fromLocal8Bit(std::strerror(err))),
                 LogLevel_Warning);
        return false;
    }
    if (!isPrivateFolder(folder, false)) {
        warnOnce(warned,
                 QStringLiteral("%1 is not a private folder of this user")
                     .arg(QFile::decodeName(folder)),
                 LogLevel_Warning);
        return false;
    }
    return true;
}

} // namespace

QString platformRuntimeDir()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) {
        if (isPrivateFolder(xdg, true)) {
            return QFile::decodeName(xdg);
        }
        static std::atomic<bool> warned{false};
        warnOnce(&warned,
                 QStringLiteral("XDG_RUNTIME_DIR %1 is not a private folder of this user; "
                                "using a folder of our own")
                     .arg(QFile::decodeName(xdg)),
                 LogLevel_Warning);
    }
    // The temporary folder is shared: another user may have taken the name.
    static std::atomic<bool> tempWarned{false};
    const QByteArray temp = QFile::encodeName(QDir::tempPath()) + "/fenrot-runtime-" +
                            QByteArray::number(static_cast<qulonglong>(::geteuid()));
    if (makePrivateFolder(temp, &tempWarned)) {
        return QFile::decodeName(temp);
    }
    // The home folder is the user's alone.
    static std::atomic<bool> homeWarned{false};
    const QByteArray cache = QFile::encodeName(QDir::homePath()) + "/.cache";
    ::mkdir(cache.constData(), 0700);
    const QByteArray home = cache + "/fenrot-runtime";
    if (makePrivateFolder(home, &homeWarned)) {
        return QFile::decodeName(home);
    }
    static std::atomic<bool> noneWarned{false};
    warnOnce(&noneWarned, QStringLiteral("no private folder of this user can be had"),
             LogLevel_Critical);
    return QString();
}
