#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// A picture of the guide that is read only as far as it is used: its size
// from the file's header when the layout first asks for it, its pixels when
// it is first drawn or hit-tested. The last step shows none of the first two
// steps' scenes, so opening the guide does not wait for their pixels. A
// missing or unreadable file has size 0x0 and null pixels, as a QImage loaded
// from it would.
class XGuideImage
{
public:
    XGuideImage() = default;
    explicit XGuideImage(const QString& path);

    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    const QImage& image() const;
    // Where the picture lies when drawn with its top-left at topLeft.
    QRect rect(QPoint topLeft) const;
    // point lies on an opaque pixel of the picture drawn with its top-left at
    // topLeft, within its first height rows when height is given.
    bool hitTest(QPoint topLeft, QPoint point, int height = -1) const;

private:
    QString m_path;
    mutable QSize m_size;
    mutable QImage m_image;
    mutable bool m_bSizeRead = false;
    mutable bool m_bDecoded = false;
};
