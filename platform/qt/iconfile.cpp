/*
 * Reads an icon file into a QIcon while capping the file size, the unpacked size, the number of
 * images and the total pixel count. The bytes come from platformReadRegularFile. gzip data is
 * unpacked here under the same byte limit. The format is sniffed from the contents, or else taken
 * from the suffix. Each frame's size is read from its header before decoding, so the pixel budget
 * is checked before anything large is allocated. Every failure goes through refuse, which fills
 * the optional error and yields an empty icon.
 */
#include "platform/iconfile.h"

#include "platform/regularfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <zlib.h>

namespace {

// SVG frames are rendered at this side with their aspect ratio kept, or as a square of this side
// when they state no size.
constexpr int kScalableSide = 256;

bool isGzip(const QByteArray& data)
{
    // This is the two-byte gzip magic number, so data shorter than two bytes never counts as gzip.
    return data.startsWith("\x1f\x8b");
}

QIcon refuse(QString* error, const QString& reason)
{
    if (error) {
        *error = reason;
    }
    return QIcon();
}

// The gzip data unpacked, or false when it is damaged or unpacks to more
// than maxBytes; stops as soon as it grows past them.
bool gunzip(const QByteArray& packed, qint64 maxBytes, QByteArray* out, QString* error)
{
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes zlib expect a gzip header and trailer rather than a raw zlib
    // stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        refuse(error, QStringLiteral("zlib could not start"));
        return false;
    }
    // zlib's next_in is not const, but inflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    QByteArray data;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // Truncated input leaves inflate unable to progress, which it reports as Z_BUF_ERROR, so
        // that counts as damaged too.
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            refuse(error, QStringLiteral("damaged gzip data"));
            return false;
        }
        const qint64 produced = qint64(sizeof chunk - stream.avail_out);
        // The limit is checked before appending, so data never exceeds maxBytes. With maxBytes 100
        // and 90 kept, a 20-byte chunk is refused.
        if (data.size() + produced > maxBytes) {
            inflateEnd(&stream);
            refuse(error, "unpacks to more than " + QString::number(maxBytes) + " bytes");
            return false;
        }
        data.append(chunk, int(produced));
    }
    inflateEnd(&stream);
    *out = data;
    return true;
}

} // namespace

QIcon platformReadIconFile(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!platformReadRegularFile(path, kMaxIconFileBytes, &bytes, error)) {
        return QIcon();
    }
    // The SVG reader unpacks gzip data itself, without a bound: it gets the
    // bytes unpacked here, and never a second layer.
    if (isGzip(bytes)) {
        QByteArray unpacked;
        if (!gunzip(bytes, kMaxIconFileBytes, &unpacked, error)) {
            return QIcon();
        }
        if (isGzip(unpacked)) {
            return refuse(error, QStringLiteral("packed twice"));
        }
        bytes = unpacked;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The contents decide; the suffix only where they tell nothing (TGA).
    QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty()) {
        format = QFileInfo(path).suffix().toLower().toLatin1();
    }
    // imageFormat consumed header bytes, so the reader must start again from the beginning.
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    const bool scalable = format == "svg" || format == "svgz";
    QIcon icon;
    qint64 pixels = 0;
    // This loops over the frames of multi-image formats. A single-image format ends after one
    // pass, when jumpToNextImage fails.
    for (int images = 0; images < kMaxIconImages; ++images) {
        QSize size = reader.size();
        if (scalable) {
            size = size.isValid() ? size.scaled(kScalableSide, kScalableSide, Qt::KeepAspectRatio)
                                  : QSize(kScalableSide, kScalableSide);
            reader.setScaledSize(size);
        } else if (!size.isValid()) {
            // What decoding would allocate is not known beforehand.
            return refuse(error, images == 0
                                     ? "no image size in its header: " + reader.errorString()
                                     : QStringLiteral("an image without a size"));
        }
        // Pixels are summed over all frames. For example, two 256 by 256 frames count 131072
        // before the third is sized.
        pixels += qint64(size.width()) * size.height();
        if (pixels > kMaxIconPixels) {
            return refuse(error, "more than " + QString::number(kMaxIconPixels) + " pixels");
        }
        QImage image;
        // Only a failure on the first frame is an error; after that the frames already read make
        // the icon.
        if (!reader.read(&image)) {
            if (images == 0) {
                return refuse(error, reader.errorString());
            }
            break;
        }
        icon.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage()) {
            break;
        }
    }
    return icon;
}
