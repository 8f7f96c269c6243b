#pragma once

// Launcher icons that would make an icon read wait forever or cost without
// bound, made as real files in a test's folder.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace fenrot::test {

// The user's own icon folder as programs that install icons leave it, with no
// cache: the theme then looks a name up in it on disk. Call before the first
// icon lookup of the process, which settles where themes are looked for.
void makeUserIconFolder();

// A launcher's text with the given Icon= value.
QByteArray launcherText(const QString& icon);

// An Icon= value without a leading "/" that climbs from any theme folder to
// target (a path given without its suffix).
QString climbingIconName(const QString& target);

// An SVG of one red square, padded with a comment to about paddedTo bytes
// once unpacked, gzip-packed layers times.
QByteArray packedSvg(qint64 paddedTo, int layers = 1);

// Frees a reader stuck on a FIFO: unless stop() comes within timeoutMs, it
// opens the FIFO for writing and closes it again, so the reader sees its
// end. Whether it had to tells that something read the FIFO.
class FifoRelease
{
public:
    FifoRelease(const QString& fifo, int timeoutMs = 20000);
    ~FifoRelease();
    // True when the reader had to be freed.
    bool stop();

private:
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace fenrot::test
