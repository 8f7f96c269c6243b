/*
 * Turns a list of desktop items into one tall picture of three-column cells that is never painted
 * whole. Each 109-pixel row image in m_rows stays null until copy() first needs it; row() then
 * paints that row's items once through drawItem. copy() builds the requested band by copying scan
 * lines out of those row images. drawItem scales each icon once into m_smallIcons, splits the name
 * with splitName and draws the tick circle at the item's rcCheck. Both caches are mutable, so the
 * const copy() can fill them.
 */
#include "guide/xitemspixmap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cstring>

namespace {

const int kCellWidth = 69;
const int kCellHeight = 109;
const int kIconSize = 50;
const int kNameWidth = 50;
const int kPerRow = 3;

// The first n of 8, 7, 6, 5 for which fits(n) holds, else 5.
template <typename Fits> int firstFitting(Fits fits)
{
    // Only 8, 7 and 6 are measured; 5 is the fallback and is never checked.
    for (int n = 8; n > 5; --n) {
        if (fits(n)) {
            return n;
        }
    }
    return 5;
}

// A name in one line, or in two with the second shortened by "…".
QPair<QString, QString> splitName(const QString& name, const QFontMetrics& fm)
{
    // The test counts bytes in the local encoding, not characters, so a name of a few multi-byte
    // characters can still be split.
    if (name.toLocal8Bit().size() <= 8) {
        return {name, QString()};
    }
    const int n =
        firstFitting([&](int c) { return fm.horizontalAdvance(name.left(c)) < kNameWidth; });
    const QString rest = name.mid(n);
    if (fm.horizontalAdvance(rest) <= kNameWidth) {
        return {name.left(n), rest};
    }
    const QString ellipsis = QStringLiteral("…");
    const int m = firstFitting([&](int c) {
        return fm.horizontalAdvance(rest.left(c)) + fm.horizontalAdvance(ellipsis) < kNameWidth;
    });
    return {name.left(n), rest.left(m) + ellipsis};
}

} // namespace

XItemsPixmap::XItemsPixmap(const QList<XDesktopItem>& items, const QImage& checked,
                           const QImage& unchecked, int width)
    : m_items(items), m_checkedImage(checked), m_uncheckedImage(unchecked), m_nWidth(width),
      m_font(QStringLiteral("Microsoft YaHei"), 8), m_rows(rowsFor(items.size()))
{
}

int XItemsPixmap::rowsFor(int items)
{
    // Rounds up: 7 items make 3 rows, and 0 items make 0.
    return (items + kPerRow - 1) / kPerRow;
}

QPoint XItemsPixmap::cellPoint(int index)
{
    // Item 4 sits in column 1, row 1: (20 + 69, 20 + 109) = (89, 129).
    return QPoint(20 + index % kPerRow * kCellWidth, 20 + index / kPerRow * kCellHeight);
}

int XItemsPixmap::height() const
{
    return kCellHeight * rowsFor(m_items.size());
}

int XItemsPixmap::drawnRows() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [](const QImage& row) { return !row.isNull(); }));
}

QPixmap XItemsPixmap::copy(int top, int height) const
{
    top = std::max(0, top);
    // The band is cut at the picture's bottom: with 3 rows (327 pixels), top 300 and height 100
    // give 27 lines.
    height = std::min(height, this->height() - top);
    if (isNull() || height <= 0) {
        return QPixmap();
    }
    QImage band(m_nWidth, height, QImage::Format_ARGB32_Premultiplied);
    const int bytes = band.bytesPerLine();
    for (int y = 0; y < height;) {
        const int rowIndex = (top + y) / kCellHeight;
        const int inRow = (top + y) % kCellHeight;
        const int lines = std::min(kCellHeight - inRow, height - y);
        const QImage& source = row(rowIndex);
        for (int line = 0; line < lines; ++line) {
            // The row images and the band share width and format, so one scan line's byte count
            // fits both.
            std::memcpy(band.scanLine(y + line), source.constScanLine(inRow + line), size_t(bytes));
        }
        y += lines;
    }
    return QPixmap::fromImage(std::move(band));
}

const QImage& XItemsPixmap::row(int index) const
{
    QImage& image = m_rows[index];
    if (!image.isNull()) {
        return image;
    }
    image = QImage(m_nWidth, kCellHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // cellPoint and rcCheck are in whole-picture coordinates; the shift puts this row's cells at
    // the image's top.
    painter.translate(0, -index * kCellHeight);
    painter.setFont(m_font);
    painter.setPen(QColor(255, 255, 255, 255));
    const int end = std::min(m_items.size(), (index + 1) * kPerRow);
    for (int i = index * kPerRow; i < end; ++i) {
        drawItem(painter, m_items.at(i), cellPoint(i));
    }
    return image;
}

void XItemsPixmap::drawItem(QPainter& painter, const XDesktopItem& item, QPoint cell) const
{
    const int x = cell.x();
    const int y = cell.y();
    // Items of one icon share its pixels: each is scaled down once.
    auto small = m_smallIcons.find(item.pixIcon.cacheKey());
    if (small == m_smallIcons.end()) {
        small = m_smallIcons.insert(item.pixIcon.cacheKey(),
                                    item.pixIcon.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation));
    }
    painter.drawPixmap(x, y, *small);
    const QFontMetrics fm = painter.fontMetrics();
    const int lineHeight = fm.ascent() + fm.descent();
    const QPair<QString, QString> lines = splitName(item.strName, fm);
    painter.drawText(QRectF(x, y + 55, kNameWidth, lineHeight), lines.first, QTextOption());
    if (!lines.second.isEmpty()) {
        painter.drawText(QRectF(x, y + 55 + lineHeight, kNameWidth, lineHeight), lines.second,
                         QTextOption());
    }
    painter.drawImage(item.rcCheck.topLeft(), item.bChecked ? m_checkedImage : m_uncheckedImage);
}
