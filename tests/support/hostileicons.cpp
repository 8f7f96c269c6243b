/*
 * Builds the inputs for icon tests: a user icon folder with no cache, launcher text with a chosen
 * Icon= value, an Icon= name that climbs out of any theme folder, and an SVG wrapped in gzip
 * layers. FifoRelease runs one thread that waits out the timeout and then keeps opening a FIFO for
 * writing until stopped. stop() sets the shared flag, joins the thread and reports whether any
 * open succeeded.
 */
#include "support/hostileicons.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <chrono>

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

namespace fenrot::test {

void makeUserIconFolder()
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  "/icons/hicolor/48x48/apps");
}

QByteArray launcherText(const QString& icon)
{
    return "[Desktop Entry]\nType=Application\nName=Demo\nExec=true\nIcon=" + icon.toUtf8() + "\n";
}

QString climbingIconName(const QString& target)
{
    // More steps up than any theme folder is deep; above "/" they stay there.
    return QString("../").repeated(24) + (target.startsWith('/') ? target.mid(1) : target);
}

namespace {

QByteArray gzip(const QByteArray& data)
{
    z_stream stream{};
    // Window bits of 16 + MAX_WBITS make zlib write a gzip header and trailer instead of a bare
    // zlib stream.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the most that deflating this many bytes can produce, so one Z_FINISH call
    // fits in the buffer without a loop.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // total_out is what deflate really wrote; the unused rest of the bound is cut away.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray packedSvg(qint64 paddedTo, int layers)
{
    const QByteArray head("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                          "<rect width=\"48\" height=\"48\" fill=\"#ff0000\"/><!--");
    const QByteArray tail("--></svg>\n");
    // The comment body fills the gap so the unpacked text is paddedTo bytes; when paddedTo is
    // below head plus tail, padding is 0 and the SVG is the two joined.
    const qint64 padding = qMax<qint64>(0, paddedTo - head.size() - tail.size());
    QByteArray data = head + QByteArray(int(padding), ' ') + tail;
    // Each layer gzips the previous layer's output, so a reader must unpack layers times to reach
    // the SVG, while the long run of spaces keeps the packed bytes small.
    for (int i = 0; i < layers; ++i) {
        data = gzip(data);
    }
    return data;
}

FifoRelease::FifoRelease(const QString& fifo, int timeoutMs)
{
    const QByteArray path = QFile::encodeName(fifo);
    // The thread uses this, so it must end before the members go; the destructor's stop() joins it
    // first.
    m_thread = std::thread([this, path, timeoutMs] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Waits in 20 ms steps until the timeout passes, so a stop() within the timeout ends the
        // thread before any open is tried.
        while (!m_stopped && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // After the timeout it tries again every 100 ms until stopped; closing the writer at once
        // lets the blocked reader see end of file.
        while (!m_stopped) {
            // Opens only once a reader waits on the other end.
            const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                // Set by any open that succeeds, and never cleared, so stop() returns true once at
                // least one reader was released.
                m_released = true;
                ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

FifoRelease::~FifoRelease()
{
    stop();
}

bool FifoRelease::stop()
{
    // The flag ends either loop within one sleep step, at most 100 ms, so the join never waits out
    // the whole timeout.
    m_stopped = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Read after the join, so it holds the thread's final value; a second call, as from the
    // destructor, finds nothing to join.
    return m_released;
}

} // namespace fenrot::test
