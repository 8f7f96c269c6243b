/*
 * Reads a whole file into memory, but only when it is a regular file and within a size limit.
 * Without a cutShort pointer, a file longer than maxBytes is an error. With one, the content is
 * cut at maxBytes and *cutShort is set. platformIsRegularFile checks the same kind with stat,
 * which follows links.
 */
#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString* error, const QString& reason)
{
    if (error) {
        *error = reason;
    }
    return false;
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool platformReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* content,
                             QString* error, bool* cutShort)
{
    if (cutShort) {
        *cutShort = false;
    }
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(error, lastError());
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const QString reason = lastError();
        ::close(fd);
        return fail(error, reason);
    }
    // Checked on the open descriptor, so this judges the file that was actually opened; a folder,
    // which opens read-only, is refused here.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, QStringLiteral("not a regular file"));
    }
    if (st.st_size > maxBytes && !cutShort) {
        ::close(fd);
        return fail(error, "longer than " + QString::number(maxBytes) + " bytes");
    }
    QByteArray data;
    // Capped at maxBytes, since st_size may exceed it when cutShort is given.
    data.reserve(int(qMin<qint64>(st.st_size, maxBytes)));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const QString reason = lastError();
            ::close(fd);
            return fail(error, reason);
        }
        if (n == 0) {
            break;
        }
        // The file may have grown since fstat.
        if (data.size() + n > maxBytes) {
            if (cutShort) {
                data.append(buffer, int(maxBytes - data.size()));
                *cutShort = true;
                break;
            }
            ::close(fd);
            return fail(error, "longer than " + QString::number(maxBytes) + " bytes");
        }
        data.append(buffer, int(n));
    }
    ::close(fd);
    *content = data;
    return true;
}

bool platformIsRegularFile(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
