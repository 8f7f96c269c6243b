/*
 * Caches a guide picture lazily behind const methods. size() reads the file header once. image()
 * decodes the pixels once and then replaces the cached size with the decoded one, so layout and
 * drawing agree from then on.
 */
#include "guide/xguideimage.h"

#include <QImageReader>

#include <algorithm>

XGuideImage::XGuideImage(const QString& path) : m_path(path) {}

QSize XGuideImage::size() const
{
    if (!m_bSizeRead) {
        m_bSizeRead = true;
        const QSize header = QImageReader(m_path).size();
        // An unreadable header gives 0x0, never an invalid size.
        m_size = header.isValid() ? header : QSize(0, 0);
    }
    return m_size;
}

const QImage& XGuideImage::image() const
{
    if (!m_bDecoded) {
        m_bDecoded = true;
        m_image = QImage(m_path);
        // A file whose header reads but whose pixels do not is laid out as
        // the null image it loads as.
        m_size = m_image.size();
        m_bSizeRead = true;
    }
    return m_image;
}

QRect XGuideImage::rect(QPoint topLeft) const
{
    return QRect(topLeft, size());
}

bool XGuideImage::hitTest(QPoint topLeft, QPoint point, int height) const
{
    const QImage& pixels = image();
    QRect area(topLeft, pixels.size());
    if (height >= 0) {
        // A negative height keeps the full picture; a larger height never grows it.
        area.setHeight(std::min(height, area.height()));
    }
    if (!area.contains(point)) {
        return false;
    }
    return pixels.pixelColor(point.x() - area.left(), point.y() - area.top()).alpha() != 0;
}
