/*
 * Writes, reads and lists files through POSIX calls on byte paths, so names reach the system
 * untouched by Qt's file-name encoding. Each call opens and closes its own descriptor with
 * O_CLOEXEC, so none leaks into processes the tests start.
 */
#include "support/rawnames.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fenrot::test {

bool writeRawFile(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // One write call only; a short write counts as failure and is not retried.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close always runs first, even after a failed write, and its own failure also gives false.
    return ::close(fd) == 0 && written;
}

bool makeRawFolder(const QByteArray& path)
{
    // Mode 0755 is reduced by the process umask; an existing folder makes mkdir fail, so this
    // returns false then.
    return ::mkdir(path.constData(), 0755) == 0;
}

QByteArray readRawFile(const QByteArray& path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return content;
    }
    char buffer[4096];
    ssize_t got = 0;
    // Reads in 4 KiB pieces until end of file; a read error ends the loop and returns what was
    // read so far, with no sign of the error.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, int(got));
    }
    ::close(fd);
    return content;
}

QList<QByteArray> rawEntries(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.append(QByteArray(entry->d_name));
        }
    }
    ::closedir(dir);
    // readdir gives no fixed order; QByteArray compares bytewise, so the list comes out the same
    // on every run.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace fenrot::test
