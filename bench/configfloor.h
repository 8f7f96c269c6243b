#pragma once

// The floor of one config.json save: the same bytes written as the engine's
// writer leaves them, with plain system calls: a temporary file beside the
// target, one write, fdatasync and a rename over the target.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace fenrot::bench {

// Seconds for writing bytes to path that way; negative when a call failed.
inline double configSaveFloorSeconds(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".floor";
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
                         ::fdatasync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    const bool renamed =
        written && closed && std::rename(temporary.constData(), target.constData()) == 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    return renamed ? seconds : -1;
}

} // namespace fenrot::bench
