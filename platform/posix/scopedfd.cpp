/*
 * Holds one descriptor and closes it at most once: closeChecked reports the close result, while
 * reset and the destructor keep errno.
 */
#include "platform/posix/scopedfd.h"

#include <cerrno>
#include <unistd.h>

ScopedFd::ScopedFd(int fd) : m_fd(fd) {}

ScopedFd::~ScopedFd()
{
    reset();
}

int ScopedFd::closeChecked()
{
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
}

void ScopedFd::reset()
{
    if (m_fd >= 0) {
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
    }
    m_fd = -1;
}
