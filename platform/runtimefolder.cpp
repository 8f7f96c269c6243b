/*
 * Picks the user's private runtime folder. XDG_RUNTIME_DIR is used when stat shows a directory of
 * the effective uid with no group or other bits. Otherwise fallbackFolder creates a uid-named
 * folder in the temp folder, checks it with lstat and, when needed, narrows it to 0700. Each
 * failure logs and returns empty.
 */
#include "platform/runtimefolder.h"

#include "log/xlogmanager.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QString fallbackFolder()
{
    const QString path = QDir::tempPath() + "/fenrot-" + QString::number(::geteuid());
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is fine, since an existing folder is checked below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        writeLog("MyLog platformRuntimeFolder cannot create " + path + ": " +
                     QString::fromLocal8Bit(std::strerror(errno)),
                 LogLevel_Critical);
        return QString();
    }
    // lstat: a link planted by someone else in the shared temp folder must not
    // lead our locks elsewhere.
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        writeLog("MyLog platformRuntimeFolder " + path + " is not a folder of this user",
                 LogLevel_Critical);
        return QString();
    }
    // An existing folder of ours that others may enter is repaired rather than refused. For
    // example, mode 0755 has bits 055 set and is changed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        writeLog("MyLog platformRuntimeFolder cannot make " + path + " private", LogLevel_Critical);
        return QString();
    }
    return path;
}

} // namespace

QString platformRuntimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) {
        struct stat st;
        if (::stat(QFile::encodeName(xdg).constData(), &st) == 0 && isPrivateFolder(st)) {
            return xdg;
        }
        // A bad XDG_RUNTIME_DIR is logged on every call, and the fallback is tried instead.
        writeLog("MyLog platformRuntimeFolder XDG_RUNTIME_DIR " + xdg +
                     " is not a private folder of this user",
                 LogLevel_Warning);
    }
    return fallbackFolder();
}
