/*
 * Makes an image or an icon filled with a single colour.
 */
#include "support/solidimage.h"

#include <QPixmap>

namespace fenrot::test {

QImage solidImage(int width, int height, const QColor& color)
{
    // The premultiplied ARGB format keeps the colour's alpha, so a translucent colour gives
    // translucent pixels.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QIcon solidIcon(const QColor& color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace fenrot::test
