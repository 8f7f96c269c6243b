/*
 * Moves and renames files and folders so that an existing entry is never replaced. Every rename
 * first tries renameat2 with RENAME_NOREPLACE; when the file system refuses the flag it falls back
 * to link and unlink for files, or a placeholder folder for folders. platformMoveInto also makes
 * missing destination folders. When the rename reports EXDEV, it copies the tree under a hidden
 * name, compares it with the source, renames it into place and then removes the source. Results
 * are FileOpStatus values that carry a code and the errno.
 */
#include "platform/fileops.h"

#include "log/xlogmanager.h"
#include "platform/pathstrings.h"
#include "platform/posix/scopedfd.h"
#include "platform/posix/treecopy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString nameOf(const QString& path)
{
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole path: "a/b" gives "b", and
    // "b" gives "b".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentOf(const QString& path)
{
    // "file" gives ".", "/x" gives "/" and "/a/b" gives "/a"; makeFolders relies on "/" and "."
    // being their own parents.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return QStringLiteral(".");
    }
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString childPath(const QString& dir, const QString& name)
{
    // Avoids a double slash at the root: "/" and "x" give "/x".
    return dir == QLatin1String("/") ? dir + name : dir + QLatin1Char('/') + name;
}

// The path with every existing leading part resolved through its links, so
// two spellings of one place compare equal even when its end does not exist.
QString resolvedPath(const QString& path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    QStringList rest;
    // Climbs to the nearest existing ancestor; the "/" test ends the loop. For "/home/u/new/sub"
    // with no "new", rest becomes [new, sub] and existing becomes "/home/u".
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

// Makes the fallback log line appear once per process, whichever thread first succeeds with it.
std::atomic<bool> g_compatReported{false};

// 0 or the errno of the failure; never replaces an existing entry.
int renameCompatAt(int fromDir, const char* from, int toDir, const char* to)
{
    struct stat st;
    // Without following links, a symbolic link to a folder is moved as a link, by linkat and
    // unlinkat.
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
    // linkat fails with EEXIST on an existing name, which is what keeps this form from replacing
    // anything.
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
    // Other errors, such as EEXIST, come from the real refusal and are returned without a
    // fallback.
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
    // Renaming a folder onto a non-empty folder gives ENOTEMPTY, so that case counts as an
    // existing target too.
    return FileOpStatus{
        error == EEXIST || error == ENOTEMPTY ? FileOp_TargetExists : FileOp_RenameFailed, error};
}

// Makes dir and its missing parents; the folders made are appended to
// created, outermost first. 0 or an errno.
int makeFolders(const QString& dir, QStringList* created)
{
    struct stat st;
    if (::stat(encoded(dir).constData(), &st) == 0) {
        // An existing entry that is not a folder ends the walk with ENOTDIR.
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT) {
        return errno;
    }
    const QString parent = parentOf(dir);
    // At "/" or "." the parent equals dir, which ends the recursion.
    if (parent != dir) {
        if (const int error = makeFolders(parent, created)) {
            return error;
        }
    }
    if (::mkdir(encoded(dir).constData(), 0777) != 0) {
        // EEXIST means someone else made the folder meanwhile; it is not appended, so
        // removeFolders leaves it. For "/a/b/c" with only "/a" present, created becomes [/a/b,
        // /a/b/c].
        return errno == EEXIST ? 0 : errno;
    }
    created->append(dir);
    return 0;
}

void removeFolders(const QStringList& created)
{
    // Innermost first; rmdir fails on a folder that has content, so only empty ones go.
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        ::rmdir(encoded(*it).constData());
    }
}

// Whether nothing is left under the copy's name.
bool dropPartialCopy(int dirFd, const char* name, const QString& shownPath)
{
    const FileOpStatus status = removeTree(dirFd, name, true, FileOp_CopyFailed);
    // ENOENT means the copy never got its name, which still leaves nothing behind.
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
    // Removing the source later needs write and search access to its parent, so this is checked
    // before anything is copied.
    if (!srcFd.valid() || ::fstat(srcFd.get(), &parentSt) != 0 ||
        ::access(srcParent.constData(), W_OK | X_OK) != 0) {
        return FileOpStatus{FileOp_SourceNotRemovable, errno};
    }
    // The whole source tree is checked before the copy starts.
    const FileOpStatus removable = checkTreeRemovable(srcFd.get(), parentSt, srcName.constData());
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
    // Draws again while the name is taken; a dangling link also counts as taken.
    do {
        tempName = ".fenrot-move-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    } while (::fstatat(dstFd.get(), tempName.constData(), &probe, AT_SYMLINK_NOFOLLOW) == 0);
    const QString tempPath = childPath(destDir, QFile::decodeName(tempName));
    // With no observer, the token stays 0 and is never used.
    const quint64 token = observer ? observer->began(tempPath, from) : 0;

    TreeCopy tree;
    FileOpStatus status =
        tree.copy(srcFd.get(), srcName.constData(), dstFd.get(), tempName.constData());
    if (status.ok()) {
        status = tree.compare(srcFd.get(), srcName.constData(), dstFd.get(), tempName.constData());
    }
    if (status.ok()) {
        // If an entry with the item's name appeared during the copy, this gives
        // FileOp_TargetExists and the copy is dropped.
        status = renameStatus(
            renameNoReplaceAt(dstFd.get(), tempName.constData(), dstFd.get(), dstName.constData()));
    }
    if (!status.ok()) {
        const int saved = status.error;
        // ended is reported only when the hidden copy is really gone; otherwise the observer still
        // has its path.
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

    // A failure here returns FileOp_RemoveSourceFailed, while the complete copy stays at the
    // destination.
    status = removeTree(srcFd.get(), srcName.constData(), false, FileOp_RemoveSourceFailed);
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
    // Trailing slashes are stripped first, so "dir/item/" is checked as "item".
    const QString from = withoutTrailingSlashes(src);
    const QString dir = withoutTrailingSlashes(destDir);
    if (from.isEmpty() || dir.isEmpty() || !isPlainFileName(nameOf(from))) {
        return FileOpStatus{FileOp_BadPath, EINVAL};
    }
    struct stat st;
    if (::lstat(encoded(from).constData(), &st) != 0) {
        return FileOpStatus{FileOp_SourceMissing, errno};
    }
    // Stops a folder from moving into itself or under itself. Resolving both paths makes links and
    // not-yet-existing parts of dir compare correctly.
    if (S_ISDIR(st.st_mode) &&
        isPathWithin(resolvedPath(dir), resolvedPath(from), Qt::CaseSensitive)) {
        return FileOpStatus{FileOp_IntoItself, EINVAL};
    }
    const QString to = childPath(dir, nameOf(from));
    struct stat existing;
    // lstat counts even a dangling link at the target as existing.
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
    // Only EXDEV leads to the copy; every other error maps directly through renameStatus.
    FileOpStatus status =
        error == EXDEV ? moveAcrossDevices(from, dir, observer) : renameStatus(error);
    // After FileOp_RemoveSourceFailed the finished copy lives in the made folders, so they are
    // kept.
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
    // This early check gives FileOp_TargetExists before any rename; the no-replace rename still
    // refuses a target that appears in between.
    if (::lstat(encoded(to).constData(), &st) == 0) {
        return FileOpStatus{FileOp_TargetExists, EEXIST};
    }
    // There is no copy across devices here: EXDEV ends as FileOp_RenameFailed.
    return platformRenameNoReplace(from, to);
}
