#include "platform/fileinuse.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Target
{
    FileId id;
    QString path;
    // Matched against map names when devices disagree; resolved only then,
    // since resolving costs a system call per part of the path.
    mutable std::string canonical;
    mutable bool resolved = false;

    const std::string& canonicalName() const
    {
        if (!resolved) {
            canonical = QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString();
            resolved = true;
        }
        return canonical;
    }
};

struct CloseDir
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};
struct CloseFile
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using DirPtr = std::unique_ptr<DIR, CloseDir>;
using FilePtr = std::unique_ptr<FILE, CloseFile>;

bool isNumber(const char* text)
{
    if (!*text) {
        return false;
    }
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

char* skipField(char* at)
{
    while (*at == ' ') {
        ++at;
    }
    while (*at && *at != ' ' && *at != '\n') {
        ++at;
    }
    return at;
}

// The device, inode and name of a maps line, read by hand: a process maps
// hundreds of files, and sscanf's cost per line made up most of the scan.
// As "%*s %*s %*s %x:%x %llu %n" would read it.
bool parseMapsLine(char* line, unsigned* major, unsigned* minor, unsigned long long* ino,
                   char** name)
{
    char* at = skipField(skipField(skipField(line)));
    while (*at == ' ') {
        ++at;
    }
    char* end = nullptr;
    const unsigned long high = std::strtoul(at, &end, 16);
    if (end == at || *end != ':') {
        return false;
    }
    at = end + 1;
    const unsigned long low = std::strtoul(at, &end, 16);
    if (end == at) {
        return false;
    }
    at = end;
    while (*at == ' ') {
        ++at;
    }
    const unsigned long long inode = std::strtoull(at, &end, 10);
    if (end == at) {
        return false;
    }
    at = end;
    while (*at == ' ' || *at == '\t' || *at == '\n') {
        ++at;
    }
    *major = unsigned(high);
    *minor = unsigned(low);
    *ino = inode;
    *name = at;
    return true;
}

// What the scan found: every file some other process holds.
class HeldFiles
{
public:
    explicit HeldFiles(const std::vector<Target>& targets) : m_targets(targets)
    {
        for (const Target& target : targets) {
            m_inodes.insert(target.id.second);
        }
    }

    void scan()
    {
        // Reading /proc/locks takes the kernel's file-lock lock for writing,
        // which waits out a grace period of its read-copy-update: tens of
        // milliseconds of waiting, no processor. The walk over the processes
        // runs meanwhile; the locks are noted once both are done.
        std::vector<FileId> locked;
        std::thread reader;
        try {
            reader = std::thread([this, &locked] { readLocks(&locked); });
        } catch (const std::system_error&) {
            readLocks(&locked);
        }
        scanProcesses();
        if (reader.joinable()) {
            reader.join();
        }
        for (const FileId& file : locked) {
            note(file.first, file.second, nullptr);
        }
    }

    bool contains(const FileId& id) const { return m_found.count(id) != 0; }

private:
    void note(dev_t dev, ino_t ino, const char* name)
    {
        if (!m_inodes.count(ino)) {
            return;
        }
        for (const Target& target : m_targets) {
            if (target.id.second != ino) {
                continue;
            }
            // Some file systems show another device number in maps and locks
            // than stat gives; the name then decides.
            if (target.id.first == dev || (name && target.canonicalName() == name)) {
                m_found.insert(target.id);
            }
        }
    }

    // Lines like "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a
    // waiting request ("1: -> FLOCK ...") holds nothing. Touches nothing of
    // the scan but what it is given: it runs on a thread of its own.
    void readLocks(std::vector<FileId>* locked) const
    {
        FilePtr file(std::fopen("/proc/locks", "re"));
        if (!file) {
            return;
        }
        char line[512];
        while (std::fgets(line, sizeof line, file.get())) {
            char kind[32];
            long pid = 0;
            unsigned major = 0;
            unsigned minor = 0;
            unsigned long long ino = 0;
            if (std::strstr(line, "->") || std::sscanf(line, "%*d: %31s %*s %*s %ld %x:%x:%llu",
                                                       kind, &pid, &major, &minor, &ino) != 5) {
                continue;
            }
            if (pid == long(m_self)) {
                continue;
            }
            locked->emplace_back(makedev(major, minor), ino_t(ino));
        }
    }

    void scanProcesses()
    {
        DirPtr proc(::opendir("/proc"));
        if (!proc) {
            return;
        }
        while (const dirent* entry = ::readdir(proc.get())) {
            if (!isNumber(entry->d_name) || std::atol(entry->d_name) == long(m_self)) {
                continue;
            }
            const std::string base = std::string("/proc/") + entry->d_name;
            struct stat st;
            if (::stat(base.c_str(), &st) != 0 || st.st_uid != m_uid) {
                continue;
            }
            scanDescriptors(base + "/fd");
            scanMaps(base + "/maps");
        }
    }

    void scanDescriptors(const std::string& dirPath)
    {
        const int dirFd = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) {
            return;
        }
        DirPtr dir(::fdopendir(dirFd));
        if (!dir) {
            ::close(dirFd);
            return;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            struct stat st;
            // Follows the descriptor's link to the open file itself.
            if (isNumber(entry->d_name) && ::fstatat(dirFd, entry->d_name, &st, 0) == 0) {
                note(st.st_dev, st.st_ino, nullptr);
            }
        }
    }

    // Lines like "7f..-7f.. r--p 00000000 fe:00 247134   /usr/bin/cat".
    void scanMaps(const std::string& path)
    {
        FilePtr file(std::fopen(path.c_str(), "re"));
        if (!file) {
            return;
        }
        char* line = nullptr;
        size_t capacity = 0;
        while (::getline(&line, &capacity, file.get()) > 0) {
            unsigned major = 0;
            unsigned minor = 0;
            unsigned long long ino = 0;
            char* name = nullptr;
            if (!parseMapsLine(line, &major, &minor, &ino, &name) || ino == 0) {
                continue;
            }
            name[std::strcspn(name, "\n")] = '\0';
            note(makedev(major, minor), ino_t(ino), name);
        }
        std::free(line);
    }

    const std::vector<Target>& m_targets;
    std::set<ino_t> m_inodes;
    std::set<FileId> m_found;
    const pid_t m_self = ::getpid();
    const uid_t m_uid = ::geteuid();
};

// A lease break is signalled to the lease holder, by default with SIGIO,
// which ends a process. Sent as SIGURG instead, it is ignored, as long as
// nobody has put a handler on it; then no lease is taken.
bool leaseBreakHarmless()
{
    struct sigaction action;
    if (::sigaction(SIGURG, nullptr, &action) != 0) {
        return false;
    }
    return !(action.sa_flags & SA_SIGINFO) &&
           (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN);
}

// Whether nobody but the caller's descriptor has the regular file st open:
// the kernel grants a write lease only then, counting every descriptor and
// every memory map of every process, this one's too. The lease goes again
// at once. False when it cannot tell (no lease on this file system, not the
// file's owner, no access): the processes must be looked at then.
bool noOtherOpen(const QByteArray& path, const struct stat& st)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat opened;
    bool alone = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                 opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
                 ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    if (alone) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    }
    ::close(fd);
    return alone;
}

// false when the path names nothing; *unshared when nobody else has it open.
bool targetOf(const QString& path, bool tryLease, Target* target, bool* unshared)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        return false;
    }
    target->id = FileId(st.st_dev, st.st_ino);
    target->path = path;
    *unshared = tryLease && S_ISREG(st.st_mode) && noOtherOpen(name, st);
    return true;
}

} // namespace

QString platformFirstFileHeldOpen(const QStringList& paths)
{
    // A file that nobody else has open needs no look at the processes: one
    // that anybody holds, as they look for it, is open, and a lock goes with
    // an open file. Only the files that others have open, or that the lease
    // cannot tell about, are looked for in the processes.
    const bool tryLease = leaseBreakHarmless();
    std::vector<Target> targets;
    std::vector<int> targetOfPath(size_t(paths.size()), -1);
    for (int i = 0; i < paths.size(); ++i) {
        Target target;
        bool unshared = false;
        if (targetOf(paths.at(i), tryLease, &target, &unshared) && !unshared) {
            targetOfPath[size_t(i)] = int(targets.size());
            targets.push_back(target);
        }
    }
    if (targets.empty()) {
        return QString();
    }
    HeldFiles held(targets);
    held.scan();
    for (int i = 0; i < paths.size(); ++i) {
        const int at = targetOfPath[size_t(i)];
        if (at >= 0 && held.contains(targets[size_t(at)].id)) {
            return paths.at(i);
        }
    }
    return QString();
}

bool platformNoFileOpenElsewhere(const QStringList& paths)
{
    if (!leaseBreakHarmless()) {
        return false;
    }
    for (const QString& path : paths) {
        Target target;
        bool unshared = false;
        if (targetOf(path, true, &target, &unshared) && !unshared) {
            return false;
        }
    }
    return true;
}

bool platformFileHeldOpen(const QString& path)
{
    return !platformFirstFileHeldOpen(QStringList{path}).isEmpty();
}
