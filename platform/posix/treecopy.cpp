/*
 * Copies, compares and removes whole trees through open folder descriptors and the *at calls,
 * stat'ing with AT_SYMLINK_NOFOLLOW and opening with O_NOFOLLOW so that links are never followed.
 * copy and compare recurse folder by folder and share the object's two buffers, so one object must
 * not run two calls at once. Each recursive function stops at the first failure and returns its
 * status.
 */
#include "platform/posix/treecopy.h"

#include "platform/posix/entrynames.h"
#include "platform/posix/scopedfd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One mebibyte per buffer; the constructor allocates both once and every file of a tree reuses
// them.
constexpr size_t kChunk = 1 << 20;

bool readLink(int dirFd, const char* name, std::string* target)
{
    std::vector<char> buffer(256);
    for (;;) {
        // readlinkat neither terminates the text nor reports truncation, so a result that fills
        // the buffer is retried at double size: a 300-byte target returns 256 first, then 300 from
        // a 512-byte buffer.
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

// Reads up to size bytes, fewer only at the end of the file.
ssize_t readFull(int fd, char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // A read may return less than asked, so the loop keeps filling until size bytes or end of
        // file.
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
        // A partial write advances data and shrinks size; EINTR retries the same write.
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
    // Reads errno at the moment of the call, so it must come straight after the failing call; the
    // ScopedFd destructors that run afterwards keep errno too.
    return FileOpStatus{FileOp_CopyFailed, errno};
}

FileOpStatus verifyFailed(int error)
{
    return FileOpStatus{FileOp_VerifyFailed, error};
}

} // namespace

TreeCopy::TreeCopy() : m_firstBuffer(kChunk), m_secondBuffer(kChunk) {}

FileOpStatus TreeCopy::copy(int srcDir, const char* name, int dstDir, const char* newName)
{
    struct stat st;
    if (::fstatat(srcDir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return copyFailed();
    }
    // Times and mode are taken before the source is read and applied to the copy only at the end.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const mode_t mode = st.st_mode & 07777;

    if (S_ISREG(st.st_mode)) {
        ScopedFd in(::openat(srcDir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.valid()) {
            return copyFailed();
        }
        // O_EXCL makes an existing newName fail instead of being overwritten; the real mode is set
        // after the content.
        ScopedFd out(::openat(dstDir, newName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!out.valid()) {
            return copyFailed();
        }
        for (;;) {
            // readFull returns fewer than kChunk bytes only at end of file, and the 0 of the next
            // call ends the loop.
            const ssize_t n = readFull(in.get(), m_firstBuffer.data(), kChunk);
            if (n < 0) {
                return copyFailed();
            }
            if (n == 0) {
                break;
            }
            if (!writeFull(out.get(), m_firstBuffer.data(), size_t(n))) {
                return copyFailed();
            }
        }
        // fsync surfaces write errors first; mode and times follow the last write, which would
        // otherwise move the modification time, and closeChecked catches an error reported only at
        // close.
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
            const FileOpStatus status = copy(in.get(), child.c_str(), out.get(), child.c_str());
            if (!status.ok()) {
                return status;
            }
        }
        // Mode and times come after the children: adding entries changes the folder's modification
        // time, and a read-only final mode would have blocked them.
        if (::fchmod(out.get(), mode) != 0 || ::futimens(out.get(), times) != 0 ||
            ::fsync(out.get()) != 0) {
            return copyFailed();
        }
        return FileOpStatus();
    }
    if (S_ISLNK(st.st_mode)) {
        std::string target;
        // A link's own mode is not copied, only its target text and, without following, its times.
        if (!readLink(srcDir, name, &target) || ::symlinkat(target.c_str(), dstDir, newName) != 0 ||
            ::utimensat(dstDir, newName, times, AT_SYMLINK_NOFOLLOW) != 0) {
            return copyFailed();
        }
        return FileOpStatus();
    }
    if (S_ISFIFO(st.st_mode)) {
        // mkfifoat's mode is reduced by the process umask, unlike the fchmod used for files and
        // folders.
        if (::mkfifoat(dstDir, newName, mode) != 0 ||
            ::utimensat(dstDir, newName, times, AT_SYMLINK_NOFOLLOW) != 0) {
            return copyFailed();
        }
        return FileOpStatus();
    }
    return FileOpStatus{FileOp_Unsupported, EOPNOTSUPP};
}

FileOpStatus TreeCopy::compare(int aDir, const char* aName, int bDir, const char* bName)
{
    struct stat a;
    struct stat b;
    if (::fstatat(aDir, aName, &a, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(bDir, bName, &b, AT_SYMLINK_NOFOLLOW) != 0) {
        return verifyFailed(errno);
    }
    // Only the type must match; modes and times are not compared.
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
            // Both files advance in equal kChunk steps and readFull shortens only at end of file,
            // so equal files give equal n and m each round, ending with both 0.
            const ssize_t n = readFull(first.get(), m_firstBuffer.data(), kChunk);
            const ssize_t m = readFull(second.get(), m_secondBuffer.data(), kChunk);
            if (n < 0 || m < 0) {
                return verifyFailed(errno);
            }
            if (n != m || std::memcmp(m_firstBuffer.data(), m_secondBuffer.data(), size_t(n))) {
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
        // Listing order is not fixed, so both name lists are sorted before they must be equal.
        std::sort(aNames.begin(), aNames.end());
        std::sort(bNames.begin(), bNames.end());
        if (aNames != bNames) {
            return verifyFailed(EIO);
        }
        for (const std::string& child : aNames) {
            const FileOpStatus status =
                compare(first.get(), child.c_str(), second.get(), child.c_str());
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
    // FIFOs and other types count as equal once their types match.
    return FileOpStatus();
}

// A folder's children go first, depth-first, then the entry itself; anything else, a link
// included, is unlinked without following.
FileOpStatus removeTree(int dirFd, const char* name, bool ownCopy, int failCode)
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
            const FileOpStatus status = removeTree(fd.get(), child.c_str(), ownCopy, failCode);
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

FileOpStatus checkTreeRemovable(int parentFd, const struct stat& parent, const char* name)
{
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileOpStatus{FileOp_SourceNotRemovable, errno};
    }
    const uid_t me = ::geteuid();
    // In a sticky parent only root, the entry's owner or the parent's owner may remove the entry,
    // so another user's folder under /tmp fails with EPERM.
    if ((parent.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && parent.st_uid != me) {
        return FileOpStatus{FileOp_SourceNotRemovable, EPERM};
    }
    if (!S_ISDIR(st.st_mode)) {
        return FileOpStatus();
    }
    // A folder must be readable to list, and writable and searchable to remove its children.
    if (::faccessat(parentFd, name, R_OK | W_OK | X_OK, 0) != 0) {
        return FileOpStatus{FileOp_SourceNotRemovable, errno};
    }
    ScopedFd fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<std::string> names;
    if (!fd.valid() || !platformListNames(fd.get(), &names)) {
        return FileOpStatus{FileOp_SourceNotRemovable, errno};
    }
    for (const std::string& child : names) {
        // This folder's stat becomes the parent for each child's sticky check.
        const FileOpStatus status = checkTreeRemovable(fd.get(), st, child.c_str());
        if (!status.ok()) {
            return status;
        }
    }
    return FileOpStatus();
}
