#include "platform/fileops.h"

#include "log/xlogmanager.h"
#include "platform/entrynames.h"
#include "platform/pathstrings.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor closed when it goes out of scope; close() keeps errno intact.
class ScopedFd
{
public:
    explicit ScopedFd(int fd = -1) : m_fd(fd) {}
    ~ScopedFd() { reset(); }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports a failed close (a late write error).
    int closeChecked()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void reset()
    {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
        m_fd = -1;
    }

private:
    int m_fd;
};

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return QStringLiteral(".");
    }
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString childPath(const QString& dir, const QString& name)
{
    return dir == QLatin1String("/") ? dir + name : dir + QLatin1Char('/') + name;
}

// The path with every existing leading part resolved through its links, so
// two spellings of one place compare equal even when its end does not exist.
QString resolvedPath(const QString& path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    QStringList rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest.prepend(nameOf(existing));
        existing = parentOf(existing);
    }
    QString result = QFileInfo(existing).canonicalFilePath();
    for (const QString& part : rest) {
        result = childPath(result, part);
    }
    return result;
}

bool readLink(int dirFd, const char* name, std::string* target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlinkat(dirFd, name, buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        if (size_t(length) < buffer.size()) {
            target->assign(buffer.data(), size_t(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::atomic<bool> g_compatReported{false};

// 0 or the errno of the failure; never replaces an existing entry.
int renameCompatAt(int fromDir, const char* from, int toDir, const char* to)
{
    struct stat st;
    if (::fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (S_ISDIR(st.st_mode)) {
        // mkdir claims the name atomically; rename may then replace our own
        // empty folder, and nothing else.
        if (::mkdirat(toDir, to, 0700) != 0) {
            return errno;
        }
        if (::renameat(fromDir, from, toDir, to) != 0) {
            const int saved = errno;
            ::unlinkat(toDir, to, AT_REMOVEDIR);
            return saved;
        }
        return 0;
    }
    if (::linkat(fromDir, from, toDir, to, 0) != 0) {
        return errno;
    }
    if (::unlinkat(fromDir, from, 0) != 0) {
        const int saved = errno;
        ::unlinkat(toDir, to, 0);
        return saved;
    }
    return 0;
}

int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // EINVAL is also a folder moved into itself; the compat form refuses that
    // with EINVAL again, so only a success tells that the flag was the cause.
    const int compat = renameCompatAt(fromDir, from, toDir, to);
    if (compat == 0 && !g_compatReported.exchange(true)) {
        writeLog(QStringLiteral("rename: this file system refuses RENAME_NOREPLACE; "
                                "renaming by link and unlink (folders by a placeholder)"),
                 LogLevel_Normal);
    }
    return compat;
}

FileOpStatus renameStatus(int error)
{
    if (error == 0) {
        return FileOpStatus();
    }
    return FileOpStatus{
        error == EEXIST || error == ENOTEMPTY ? FileOp_TargetExists : FileOp_RenameFailed, error};
}

// Makes dir and its missing parents; the folders made are appended to
// created, outermost first. 0 or an errno.
int makeFolders(const QString& dir, QStringList* created)
{
    struct stat st;
    if (::stat(encoded(dir).constData(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT) {
        return errno;
    }
    const QString parent = parentOf(dir);
    if (parent != dir) {
        if (const int error = makeFolders(parent, created)) {
            return error;
        }
    }
    if (::mkdir(encoded(dir).constData(), 0777) != 0) {
        return errno == EEXIST ? 0 : errno;
    }
    created->append(dir);
    return 0;
}

void removeFolders(const QStringList& created)
{
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        ::rmdir(encoded(*it).constData());
    }
}

// ---- copy, compare and remove whole trees, relative to open folders ----

constexpr size_t kChunk = 1 << 20;

struct TreeBuffers
{
    std::vector<char> first = std::vector<char>(kChunk);
    std::vector<char> second = std::vector<char>(kChunk);
};

// Reads up to size bytes, fewer only at the end of the file.
ssize_t readFull(int fd, char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

bool writeFull(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

FileOpStatus copyFailed()
{
    return FileOpStatus{FileOp_CopyFailed, errno};
}

FileOpStatus copyEntry(int srcDir, const char* name, int dstDir, const char* newName,
                       TreeBuffers* buffers)
{
    struct stat st;
    if (::fstatat(srcDir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return copyFailed();
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const mode_t mode = st.st_mode & 07777;

    if (S_ISREG(st.st_mode)) {
        ScopedFd in(::openat(srcDir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.valid()) {
            return copyFailed();
        }
        ScopedFd out(::openat(dstDir, newName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!out.valid()) {
            return copyFailed();
        }
        for (;;) {
            const ssize_t n = readFull(in.get(), buffers->first.data(), kChunk);
            if (n < 0) {
                return copyFailed();
            }
            if (n == 0) {
                break;
            }
            if (!writeFull(out.get(), buffers->first.data(), size_t(n))) {
                return copyFailed();
            }
        }
        if (::fsync(out.get()) != 0 || ::fchmod(out.get(), mode) != 0 ||
            ::futimens(out.get(), times) != 0 || out.closeChecked() != 0) {
            return copyFailed();
        }
        return FileOpStatus();
    }
    if (S_ISDIR(st.st_mode)) {
        // Made owner-writable first so a read-only source folder can be filled.
        if (::mkdirat(dstDir, newName, 0700) != 0) {
            return copyFailed();
        }
        ScopedFd in(::openat(srcDir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        ScopedFd out(::openat(dstDir, newName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.valid() || !out.valid()) {
            return copyFailed();
        }
        std::vector<std::string> names;
        if (!platformListNames(in.get(), &names)) {
            return copyFailed();
        }
        for (const std::string& child : names) {
            const FileOpStatus status =
                copyEntry(in.get(), child.c_str(), out.get(), child.c_str(), buffers);
            if (!status.ok()) {
                return status;
            }
        }
        if (::fchmod(out.get(), mode) != 0 || ::futimens(out.get(), times) != 0 ||
            ::fsync(out.get()) != 0) {
            return copyFailed();
        }
        return FileOpStatus();
    }
    if (S_ISLNK(st.st_mode)) {
        std::string target;
        if (!readLink(srcDir, name, &target) || ::symlinkat(target.c_str(), dstDir, newName) != 0 ||
            ::utimensat(dstDir, newName, times, AT_SYMLINK_NOFOLLOW) != 0) {
            return copyFailed();
        }
        return FileOpStatus();
    }
    if (S_ISFIFO(st.st_mode)) {
        if (::mkfifoat(dstDir, newName, mode) != 0 ||
            ::utimensat(dstDir, newName, times, AT_SYMLINK_NOFOLLOW) != 0) {
            return copyFailed();
        }
        return FileOpStatus();
    }
    return FileOpStatus{FileOp_Unsupported, EOPNOTSUPP};
}

FileOpStatus verifyFailed(int error)
{
    return FileOpStatus{FileOp_VerifyFailed, error};
}

// Compares the copy b with its original a, tree and content.
FileOpStatus compareEntry(int aDir, const char* aName, int bDir, const char* bName,
                          TreeBuffers* buffers)
{
    struct stat a;
    struct stat b;
    if (::fstatat(aDir, aName, &a, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(bDir, bName, &b, AT_SYMLINK_NOFOLLOW) != 0) {
        return verifyFailed(errno);
    }
    if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT)) {
        return verifyFailed(EIO);
    }
    if (S_ISREG(a.st_mode)) {
        if (a.st_size != b.st_size) {
            return verifyFailed(EIO);
        }
        ScopedFd first(::openat(aDir, aName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        ScopedFd second(::openat(bDir, bName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!first.valid() || !second.valid()) {
            return verifyFailed(errno);
        }
        for (;;) {
            const ssize_t n = readFull(first.get(), buffers->first.data(), kChunk);
            const ssize_t m = readFull(second.get(), buffers->second.data(), kChunk);
            if (n < 0 || m < 0) {
                return verifyFailed(errno);
            }
            if (n != m || std::memcmp(buffers->first.data(), buffers->second.data(), size_t(n))) {
                return verifyFailed(EIO);
            }
            if (n == 0) {
                return FileOpStatus();
            }
        }
    }
    if (S_ISDIR(a.st_mode)) {
        ScopedFd first(::openat(aDir, aName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        ScopedFd second(::openat(bDir, bName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!first.valid() || !second.valid()) {
            return verifyFailed(errno);
        }
        std::vector<std::string> aNames;
        std::vector<std::string> bNames;
        if (!platformListNames(first.get(), &aNames) || !platformListNames(second.get(), &bNames)) {
            return verifyFailed(errno);
        }
        std::sort(aNames.begin(), aNames.end());
        std::sort(bNames.begin(), bNames.end());
        if (aNames != bNames) {
            return verifyFailed(EIO);
        }
        for (const std::string& child : aNames) {
            const FileOpStatus status =
                compareEntry(first.get(), child.c_str(), second.get(), child.c_str(), buffers);
            if (!status.ok()) {
                return status;
            }
        }
        return FileOpStatus();
    }
    if (S_ISLNK(a.st_mode)) {
        std::string first;
        std::string second;
        if (!readLink(aDir, aName, &first) || !readLink(bDir, bName, &second)) {
            return verifyFailed(errno);
        }
        return first == second ? FileOpStatus() : verifyFailed(EIO);
    }
    return FileOpStatus();
}

// Removes an entry with everything under it, stopping at the first failure.
// ownCopy makes each folder writable first: the copy may carry the read-only
// modes of its source.
FileOpStatus removeEntry(int dirFd, const char* name, bool ownCopy, int failCode)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileOpStatus{failCode, errno};
    }
    if (S_ISDIR(st.st_mode)) {
        ScopedFd fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid()) {
            return FileOpStatus{failCode, errno};
        }
        if (ownCopy) {
            ::fchmod(fd.get(), 0700);
        }
        std::vector<std::string> names;
        if (!platformListNames(fd.get(), &names)) {
            return FileOpStatus{failCode, errno};
        }
        for (const std::string& child : names) {
            const FileOpStatus status = removeEntry(fd.get(), child.c_str(), ownCopy, failCode);
            if (!status.ok()) {
                return status;
            }
        }
    }
    if (::unlinkat(dirFd, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) {
        return FileOpStatus{failCode, errno};
    }
    return FileOpStatus();
}

// Whether everything under the entry could be removed afterwards: every
// folder of the tree readable and writable, sticky folders respected.
FileOpStatus checkRemovable(int parentFd, const struct stat& parent, const char* name)
{
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileOpStatus{FileOp_SourceNotRemovable, errno};
    }
    const uid_t me = ::geteuid();
    if ((parent.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && parent.st_uid != me) {
        return FileOpStatus{FileOp_SourceNotRemovable, EPERM};
    }
    if (!S_ISDIR(st.st_mode)) {
        return FileOpStatus();
    }
    if (::faccessat(parentFd, name, R_OK | W_OK | X_OK, 0) != 0) {
        return FileOpStatus{FileOp_SourceNotRemovable, errno};
    }
    ScopedFd fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<std::string> names;
    if (!fd.valid() || !platformListNames(fd.get(), &names)) {
        return FileOpStatus{FileOp_SourceNotRemovable, errno};
    }
    for (const std::string& child : names) {
        const FileOpStatus status = checkRemovable(fd.get(), st, child.c_str());
        if (!status.ok()) {
            return status;
        }
    }
    return FileOpStatus();
}

// Whether nothing is left under the copy's name.
bool dropPartialCopy(int dirFd, const char* name, const QString& shownPath)
{
    const FileOpStatus status = removeEntry(dirFd, name, true, FileOp_CopyFailed);
    if (!status.ok() && status.error != ENOENT) {
        writeLog(QStringLiteral("move: could not remove the partial copy ") + shownPath + " (" +
                     QString::fromLocal8Bit(std::strerror(status.error)) + ")",
                 LogLevel_Warning);
        return false;
    }
    return true;
}

FileOpStatus moveAcrossDevices(const QString& from, const QString& destDir,
                               const PartialCopyObserver* observer)
{
    const QByteArray srcParent = encoded(parentOf(from));
    const QByteArray srcName = encoded(nameOf(from));
    const QByteArray dstName = srcName;

    ScopedFd srcFd(::open(srcParent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat parentSt;
    if (!srcFd.valid() || ::fstat(srcFd.get(), &parentSt) != 0 ||
        ::access(srcParent.constData(), W_OK | X_OK) != 0) {
        return FileOpStatus{FileOp_SourceNotRemovable, errno};
    }
    const FileOpStatus removable = checkRemovable(srcFd.get(), parentSt, srcName.constData());
    if (!removable.ok()) {
        return removable;
    }
    ScopedFd dstFd(::open(encoded(destDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dstFd.valid()) {
        return FileOpStatus{FileOp_CopyFailed, errno};
    }

    // The copy grows under a hidden name so no half copy ever carries the
    // item's name; it gets the name only once it matches the source.
    QByteArray tempName;
    struct stat probe;
    do {
        tempName = ".fenrot-move-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    } while (::fstatat(dstFd.get(), tempName.constData(), &probe, AT_SYMLINK_NOFOLLOW) == 0);
    const QString tempPath = childPath(destDir, QFile::decodeName(tempName));
    const quint64 token = observer ? observer->began(tempPath, from) : 0;

    TreeBuffers buffers;
    FileOpStatus status =
        copyEntry(srcFd.get(), srcName.constData(), dstFd.get(), tempName.constData(), &buffers);
    if (status.ok()) {
        status = compareEntry(srcFd.get(), srcName.constData(), dstFd.get(), tempName.constData(),
                              &buffers);
    }
    if (status.ok()) {
        status = renameStatus(
            renameNoReplaceAt(dstFd.get(), tempName.constData(), dstFd.get(), dstName.constData()));
    }
    if (!status.ok()) {
        const int saved = status.error;
        if (dropPartialCopy(dstFd.get(), tempName.constData(), tempPath) && observer) {
            observer->ended(token);
        }
        status.error = saved;
        return status;
    }
    if (observer) {
        observer->ended(token);
    }
    ::fsync(dstFd.get());

    status = removeEntry(srcFd.get(), srcName.constData(), false, FileOp_RemoveSourceFailed);
    if (!status.ok()) {
        writeLog(QStringLiteral("move: the copy at ") + childPath(destDir, nameOf(from)) +
                     " is complete, but the source could not be removed completely: " + from +
                     " (" + QString::fromLocal8Bit(std::strerror(status.error)) + ")",
                 LogLevel_Warning);
    }
    return status;
}

} // namespace

FileOpStatus platformRenameNoReplace(const QString& from, const QString& to)
{
    return renameStatus(
        renameNoReplaceAt(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData()));
}

FileOpStatus platformRenameNoReplaceCompat(const QString& from, const QString& to)
{
    return renameStatus(
        renameCompatAt(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData()));
}

FileOpStatus platformMoveInto(const QString& destDir, const QString& src,
                              const PartialCopyObserver* observer)
{
    const QString from = withoutTrailingSlashes(src);
    const QString dir = withoutTrailingSlashes(destDir);
    if (from.isEmpty() || dir.isEmpty() || !isPlainFileName(nameOf(from))) {
        return FileOpStatus{FileOp_BadPath, EINVAL};
    }
    struct stat st;
    if (::lstat(encoded(from).constData(), &st) != 0) {
        return FileOpStatus{FileOp_SourceMissing, errno};
    }
    if (S_ISDIR(st.st_mode) &&
        isPathWithin(resolvedPath(dir), resolvedPath(from), Qt::CaseSensitive)) {
        return FileOpStatus{FileOp_IntoItself, EINVAL};
    }
    const QString to = childPath(dir, nameOf(from));
    struct stat existing;
    if (::lstat(encoded(to).constData(), &existing) == 0) {
        return FileOpStatus{FileOp_TargetExists, EEXIST};
    }
    QStringList created;
    if (const int error = makeFolders(dir, &created)) {
        removeFolders(created);
        return FileOpStatus{FileOp_MakeFolderFailed, error};
    }
    const int error =
        renameNoReplaceAt(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData());
    FileOpStatus status =
        error == EXDEV ? moveAcrossDevices(from, dir, observer) : renameStatus(error);
    if (!status.ok() && status.code != FileOp_RemoveSourceFailed) {
        const int saved = status.error;
        removeFolders(created);
        status.error = saved;
    }
    return status;
}

FileOpStatus platformRenameTo(const QString& dest, const QString& src)
{
    const QString from = withoutTrailingSlashes(src);
    const QString to = withoutTrailingSlashes(dest);
    if (!isPlainFileName(nameOf(from)) || !isPlainFileName(nameOf(to))) {
        return FileOpStatus{FileOp_BadPath, EINVAL};
    }
    struct stat st;
    if (::lstat(encoded(from).constData(), &st) != 0) {
        return FileOpStatus{FileOp_SourceMissing, errno};
    }
    if (::lstat(encoded(to).constData(), &st) == 0) {
        return FileOpStatus{FileOp_TargetExists, EEXIST};
    }
    return platformRenameNoReplace(from, to);
}
