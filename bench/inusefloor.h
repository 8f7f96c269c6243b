#pragma once

// Floors of the in-use test, with plain system calls. A file counts as held
// open when another process of the user has a descriptor or a memory map on
// it, or any process holds a lock on it. Two ways decide that, each the
// least of its kind:
// - the scan: every file's device and inode from stat(2), then every other
//   process of the user read once (fstatat(2) on each entry of its fd
//   folder, the device and inode of each line of its maps) and /proc/locks;
// - the leases: a file that takes a write lease is open nowhere else, so per
//   file a stat(2) (only a regular file is opened), an open, an fstat(2) (the
//   same file), the lease signal made harmless, the lease taken and given
//   back, a close. Only when a lease is refused must the scan tell.

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fenrot::bench {

// Whether the scan finds any of the paths held open; *ok false when a path
// names nothing.
inline bool floorScanFindsHeld(const QStringList& paths, bool* ok)
{
    struct Id
    {
        dev_t dev;
        ino_t ino;
    };
    std::vector<Id> ids;
    std::unordered_set<ino_t> inodes;
    *ok = true;
    for (const QString& path : paths) {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            *ok = false;
            continue;
        }
        ids.push_back({st.st_dev, st.st_ino});
        inodes.insert(st.st_ino);
    }
    bool held = false;
    const auto note = [&](dev_t dev, ino_t ino) {
        if (inodes.count(ino)) {
            for (const Id& id : ids) {
                held = held || (id.ino == ino && id.dev == dev);
            }
        }
    };
    const uid_t uid = ::geteuid();
    const pid_t self = ::getpid();
    char line[4096];
    if (DIR* proc = ::opendir("/proc")) {
        const int procFd = ::dirfd(proc);
        while (const dirent* entry = ::readdir(proc)) {
            const char* name = entry->d_name;
            if (name[0] < '0' || name[0] > '9' || std::atol(name) == long(self)) {
                continue;
            }
            struct stat st;
            if (::fstatat(procFd, name, &st, 0) != 0 || st.st_uid != uid) {
                continue;
            }
            std::snprintf(line, sizeof line, "%s/fd", name);
            const int fdDir = ::openat(procFd, line, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (DIR* fds = fdDir >= 0 ? ::fdopendir(fdDir) : nullptr) {
                while (const dirent* fd = ::readdir(fds)) {
                    if (fd->d_name[0] != '.' && ::fstatat(fdDir, fd->d_name, &st, 0) == 0) {
                        note(st.st_dev, st.st_ino);
                    }
                }
                ::closedir(fds);
            }
            std::snprintf(line, sizeof line, "%s/maps", name);
            const int mapsFd = ::openat(procFd, line, O_RDONLY | O_CLOEXEC);
            if (FILE* maps = mapsFd >= 0 ? ::fdopen(mapsFd, "r") : nullptr) {
                // "start-end perms offset major:minor inode  name"
                while (std::fgets(line, sizeof line, maps)) {
                    unsigned major = 0;
                    unsigned minor = 0;
                    unsigned long long ino = 0;
                    if (std::sscanf(line, "%*s %*s %*s %x:%x %llu", &major, &minor, &ino) == 3 &&
                        ino != 0) {
                        note(makedev(major, minor), ino_t(ino));
                    }
                }
                std::fclose(maps);
            }
        }
        ::closedir(proc);
    }
    if (FILE* locks = std::fopen("/proc/locks", "re")) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"
        while (std::fgets(line, sizeof line, locks)) {
            long pid = 0;
            unsigned major = 0;
            unsigned minor = 0;
            unsigned long long ino = 0;
            if (!std::strstr(line, "->") &&
                std::sscanf(line, "%*d: %*s %*s %*s %ld %x:%x:%llu", &pid, &major, &minor, &ino) ==
                    4 &&
                pid != long(self)) {
                note(makedev(major, minor), ino_t(ino));
            }
        }
        std::fclose(locks);
    }
    return held;
}

// Whether every path took a write lease, so that none is open anywhere else.
// Only where a lease break cannot end the process is one taken.
inline bool floorLeasesTaken(const QStringList& paths)
{
    struct sigaction action;
    if (::sigaction(SIGURG, nullptr, &action) != 0 || (action.sa_flags & SA_SIGINFO) ||
        (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN)) {
        return false;
    }
    bool all = true;
    for (const QString& path : paths) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            all = false;
            continue;
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            all = false;
            continue;
        }
        struct stat opened;
        const bool taken = ::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino &&
                           opened.st_dev == st.st_dev && ::fcntl(fd, F_SETSIG, SIGURG) == 0 &&
                           ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
        if (taken) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
        }
        ::close(fd);
        all = all && taken;
    }
    return all;
}

} // namespace fenrot::bench
