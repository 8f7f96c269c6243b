#pragma once

#include <QImage>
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

private:
    QString m_path;
    mutable QSize m_size;
    mutable QImage m_image;
    mutable bool m_bSizeRead = false;
    mutable bool m_bDecoded = false;
};
