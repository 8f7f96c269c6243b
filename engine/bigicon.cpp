/*
 * Turns the icon of a path's type into a large pixmap. Each entry point first initialises OLE on
 * the calling thread and returns a null pixmap for an empty path. Otherwise it passes the type
 * icon to bigImageOf, which keeps the jumbo image only when isJumboIconFilled finds colour in its
 * lower half, and falls back to the 48-pixel image. The cached variants hand bigImageOf to
 * platformCachedIconImage, which draws it.
 */
#include "engine/bigicon.h"

#include "log/xlogmanager.h"
#include "platform/fileicons.h"
#include "platform/oleinit.h"

#include <QDebug>
#include <QFileInfo>

namespace {

void initOle()
{
    if (platformOleInitialize()) {
        writeLog(QStringLiteral("oleInit success!"), LogLevel_Normal);
        qDebug("getBigIcon----oleInit success");
    }
}

QPixmap bigImageOf(const QIcon& icon)
{
    const QPixmap jumbo = platformJumboIconImage(icon);
    if (isJumboIconFilled(jumbo.toImage())) {
        return jumbo;
    }
    return platformIconImage(icon, 48);
}

} // namespace

QPixmap getBigIcon(QString path)
{
    initOle();
    if (path.isEmpty()) {
        return QPixmap();
    }
    return bigImageOf(platformFileTypeIcon(path));
}

QPixmap getCachedBigIcon(const QFileInfo& info)
{
    initOle();
    if (info.filePath().isEmpty()) {
        return QPixmap();
    }
    return platformCachedIconImage(platformCachedFileTypeIcon(info), bigImageOf);
}

QPixmap getCachedBigIcon(const QString& path, bool isDir)
{
    initOle();
    if (path.isEmpty()) {
        return QPixmap();
    }
    return platformCachedIconImage(platformCachedFileTypeIcon(path, isDir), bigImageOf);
}

bool isJumboIconFilled(QImage image)
{
    // Premultiplied, a fully transparent pixel reads as black whatever its colour.
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const int height = image.height();
    const int width = image.width();
    // Only rows below the middle are scanned. For a 256-row image y runs from 129 to 255, so an
    // icon drawn small in the upper left leaves them white or black, and the result is false.
    for (int y = height / 2 + 1; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int red = qRed(row[x]);
            const int green = qGreen(row[x]);
            const int blue = qBlue(row[x]);
            const bool white = red == 0xFF && green == 0xFF && blue == 0xFF;
            const bool black = red == 0 && green == 0 && blue == 0;
            if (!white && !black) {
                return true;
            }
        }
    }
    return false;
}
