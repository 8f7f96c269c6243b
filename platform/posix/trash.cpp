#include "platform/trash.h"

#include "log/xlogmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString dataHome()
{
    const QString dir = qEnvironmentVariable("XDG_DATA_HOME");
    return dir.startsWith(QLatin1Char('/')) ? dir : QDir::homePath() + "/.local/share";
}

// A folder of ours. On a shared file system a link must not stand in for it;
// the user's own home trash may be a link.
bool isOwnFolder(const QString& path, bool linkAllowed)
{
    struct stat st;
    const int result = linkAllowed ? ::stat(encoded(path).constData(), &st)
                                   : ::lstat(encoded(path).constData(), &st);
    return result == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Makes the folder with mode 0700; inHome also makes its missing parents
// and accepts links to folders. 0 or an errno.
int makePrivateFolder(const QString& path, bool inHome)
{
    struct stat st;
    const QByteArray name = encoded(path);
    if ((inHome ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) == 0) {
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT) {
        return errno;
    }
    if (inHome) {
        const QString parent = QFileInfo(path).path();
        if (parent != path) {
            if (const int error = makePrivateFolder(parent, true)) {
                return error;
            }
        }
    }
    if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST) {
        return errno;
    }
    return 0;
}

// The device of the path, or of its nearest existing parent.
dev_t deviceOf(QString path)
{
    struct stat st;
    while (::stat(encoded(path).constData(), &st) != 0) {
        const QString parent = QFileInfo(path).path();
        if (parent == path) {
            return dev_t(-1);
        }
        path = parent;
    }
    return st.st_dev;
}

// Makes files/ and info/ in a trash folder that is ours; the home trash
// (inHome) with its missing parents. 0 or an errno.
int prepareTrash(const QString& trash, bool inHome)
{
    for (const QString& dir : {trash, trash + "/files", trash + "/info"}) {
        if (const int error = makePrivateFolder(dir, inHome)) {
            return error;
        }
        if (!isOwnFolder(dir, inHome)) {
            return EPERM;
        }
    }
    return 0;
}

// The trash of a file system other than the home trash's. Empty with *error
// set when there is none we may use.
QString topDirTrash(const QString& topDir, int* error)
{
    const QString uid = QString::number(::geteuid());
    const QString base = topDir == QLatin1String("/") ? QString() : topDir;
    const QString shared = base + "/.Trash";
    struct stat st;
    if (::lstat(encoded(shared).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
            const QString own = shared + "/" + uid;
            if (prepareTrash(own, false) == 0) {
                return own;
            }
        } else {
            writeLog(QStringLiteral("trash: ") + shared +
                         " is not a sticky folder and is left unused",
                     LogLevel_Warning);
        }
    }
    const QString own = base + "/.Trash-" + uid;
    *error = prepareTrash(own, false);
    return *error == 0 ? own : QString();
}

// "name (2).ext", keeping a leading dot as part of the name.
QString numberedName(const QString& name, int number)
{
    if (number == 1) {
        return name;
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

// Shortens a long name so that it, a number and the record's suffix still
// fit a file name.
QString fittingName(QString name)
{
    while (name.size() > 1 && encoded(name + " (99999).trashinfo").size() > 255) {
        name.chop(1);
    }
    return name;
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* at = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

} // namespace

FileOpStatus platformMoveToTrash(const QString& rawPath)
{
    QString path = rawPath;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return FileOpStatus{FileOp_BadPath, EINVAL};
    }
    struct stat item;
    if (::lstat(encoded(path).constData(), &item) != 0) {
        return FileOpStatus{FileOp_SourceMissing, errno};
    }
    // The folder is resolved, the item itself is not: a link goes to the
    // trash as a link.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString original = folder == QLatin1String("/") ? "/" + name : folder + "/" + name;

    QString trash = dataHome() + "/Trash";
    QString topDir;
    int error = prepareTrash(trash, true);
    if (deviceOf(trash) != item.st_dev) {
        topDir = QStorageInfo(folder).rootPath();
        trash = topDir.isEmpty() ? QString() : topDirTrash(topDir, &error);
    } else if (error != 0) {
        trash.clear();
    }
    if (trash.isEmpty()) {
        writeLog(QStringLiteral("trash: no trash folder can take ") + original + " (" +
                     errorText(error ? error : ENOENT) + "); it stays where it is",
                 LogLevel_Warning);
        return FileOpStatus{FileOp_NoTrash, error ? error : ENOENT};
    }

    // Paths in a file system's own trash are relative to its top folder.
    QString recorded = original;
    if (!topDir.isEmpty()) {
        recorded = topDir == QLatin1String("/") ? original.mid(1) : original.mid(topDir.size() + 1);
    }
    const QByteArray record =
        "[Trash Info]\nPath=" + encoded(recorded).toPercentEncoding("/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() +
        "\n";

    const QString fitted = fittingName(name);
    for (int number = 1; number < 100000; ++number) {
        const QString entry = numberedName(fitted, number);
        const QString infoPath = trash + "/info/" + entry + ".trashinfo";
        const QString filesPath = trash + "/files/" + entry;
        // The record is made exclusively first: it reserves the name.
        const int fd =
            ::open(encoded(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return FileOpStatus{FileOp_TrashFailed, errno};
        }
        const bool written = writeAll(fd, record) && ::fsync(fd) == 0;
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            const int saved = written ? errno : writeError;
            ::unlink(encoded(infoPath).constData());
            return FileOpStatus{FileOp_TrashFailed, saved};
        }
        const FileOpStatus moved = platformRenameNoReplace(path, filesPath);
        if (moved.ok()) {
            return moved;
        }
        ::unlink(encoded(infoPath).constData());
        if (moved.code != FileOp_TargetExists) {
            return FileOpStatus{FileOp_TrashFailed, moved.error};
        }
    }
    return FileOpStatus{FileOp_TrashFailed, EEXIST};
}
