#include "platform/entrynames.h"

#include "platform/posix/entrynames.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads the names of the folder open at fd, which the reading takes over and
// closes; false with errno on failure.
bool listNamesOf(int fd, std::vector<std::string>* names)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names->emplace_back(entry->d_name);
        }
    }
    const int saved = errno;
    ::closedir(dir);
    errno = saved;
    return saved == 0;
}

} // namespace

bool platformListNames(int dirFd, std::vector<std::string>* names)
{
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    return listNamesOf(fd, names);
}

QStringList platformEntryNames(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty()) {
        return names;
    }
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return names;
    }
    // What a failing read listed still counts, as a plain readdir loop's would.
    // The folder is read through the descriptor opened here, not a second
    // one: adoption lists every cell folder at each start.
    std::vector<std::string> raw;
    listNamesOf(fd, &raw);
    names.reserve(int(raw.size()));
    for (const std::string& name : raw) {
        names.append(QFile::decodeName(name.c_str()));
    }
    std::sort(names.begin(), names.end());
    return names;
}
