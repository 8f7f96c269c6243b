/*
 * Replaces a file's content by writing it into a new temporary file, giving that file the old
 * file's permission bits, syncing it to disk and renaming it over the target, then syncing the
 * target's folder. platformReplaceTarget first resolves a chain of symbolic links, so that the
 * file at the end of the chain is what gets replaced and the link stays. Through written the
 * caller learns how many bytes reached the temporary file, and through temporaryLeft whether a
 * failed replace left that file behind.
 */
#include "platform/filereplace.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The part before the last slash: "/srv/a.txt" gives "/srv", and "/a.txt", whose only slash is at
// the start, gives "/".
QString folderOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

QString platformReplaceTarget(const QString& path)
{
    QFileInfo entry(path);
    // A loop of links leads nowhere: the link itself is then what is replaced.
    for (int depth = 0; depth < 128; ++depth) {
        if (!entry.isSymLink()) {
            return entry.filePath();
        }
        entry.setFile(entry.symLinkTarget());
    }
    return path;
}

FileReplaceResult platformReplaceFile(const QString& target, const QString& temporary,
                                      const QByteArray& content, qint64* written, QString* error,
                                      bool* temporaryLeft)
{
    *written = 0;
    *temporaryLeft = false;
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray tempName = QFile::encodeName(temporary);
    struct stat existing;
    // stat follows links, so this tells whether the file being replaced exists; its mode is reused
    // after the write.
    const bool replacing = ::stat(targetName.constData(), &existing) == 0;
    // Nobody else may read the new file before it has the old one's
    // permissions; a new file gets those the process's umask allows.
    int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    replacing ? 0600 : 0666);
    if (fd < 0) {
        *error = "cannot make " + temporary + ": " + reason(errno);
        return FileReplace_NotCreated;
    }
    // Closes the descriptor only while it is still open. temporaryLeft is set only when unlink
    // fails for a reason other than the file being gone already.
    const auto failed = [&](const QString& what, int code) {
        *error = what + ": " + reason(code);
        if (fd >= 0) {
            ::close(fd);
        }
        *temporaryLeft = ::unlink(tempName.constData()) != 0 && errno != ENOENT;
        return FileReplace_Failed;
    };
    const char* data = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes with data left is reported as ENOSPC, so the loop cannot spin
        // forever.
        if (n <= 0) {
            return failed(QStringLiteral("write"), n < 0 ? errno : ENOSPC);
        }
        data += n;
        left -= n;
        *written += n;
    }
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    if (replacing && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        return failed(QStringLiteral("fchmod"), errno);
    }
    // Without this, a crash after the rename could leave the target's name on a file whose data
    // never reached the disk.
    if (::fsync(fd) != 0) {
        return failed(QStringLiteral("fsync"), errno);
    }
    // A failed close is a late write error.
    const int closed = ::close(fd);
    // Marked as closed so that failed() does not close it a second time.
    fd = -1;
    if (closed != 0) {
        return failed(QStringLiteral("close"), errno);
    }
    // rename swaps the name in one step: readers see either the whole old file or the whole new
    // one.
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        return failed("rename over " + target, errno);
    }
    // The new name itself reaches the disk with its folder.
    const int dir =
        ::open(QFile::encodeName(folderOf(target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened does not fail the call, since the new file is already in
    // place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return FileReplace_Done;
}
