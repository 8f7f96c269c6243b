/*
 * Gives a lock that processes share by name: create opens or makes "<name>.lock" in the private
 * runtime folder and tries to take an exclusive flock without waiting. When another process holds
 * the lock, create still succeeds and keeps the descriptor, but marks the mutex as already
 * existing. close drops both the descriptor and that mark.
 */
#include "platform/platformnamedmutex.h"

#include "log/xlogmanager.h"
#include "platform/runtimedir.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PlatformNamedMutex::~PlatformNamedMutex()
{
    close();
}

bool PlatformNamedMutex::create(const QString& name)
{
    // A second create first releases whatever the first one held.
    close();
    // A slash, "." or ".." would let the name reach outside the runtime folder.
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
        writeLog("MyLog PlatformNamedMutex::create invalid name: " + name, LogLevel_Critical);
        return false;
    }
    const QString folder = platformRuntimeDir();
    if (folder.isEmpty()) {
        writeLog("MyLog PlatformNamedMutex::create no runtime folder for " + name,
                 LogLevel_Critical);
        return false;
    }
    const QString path = folder + "/" + name + ".lock";
    // Close-on-exec: a program started from here must not keep the lock alive.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        writeLog("MyLog PlatformNamedMutex::create cannot open " + path + ": " + errnoText(),
                 LogLevel_Critical);
        return false;
    }
    // EWOULDBLOCK means another open file holds the lock, which is no error here: the descriptor
    // is still kept.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            writeLog("MyLog PlatformNamedMutex::create cannot lock " + path + ": " + errnoText(),
                     LogLevel_Critical);
            ::close(fd);
            return false;
        }
        m_bAlreadyExists = true;
    }
    m_nFd = fd;
    return true;
}

void PlatformNamedMutex::close()
{
    if (m_nFd >= 0) {
        // Closing the only descriptor of the open file releases the lock.
        ::close(m_nFd);
        m_nFd = -1;
    }
    m_bAlreadyExists = false;
}
