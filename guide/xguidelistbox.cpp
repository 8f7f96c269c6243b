// One list box of the guide's last step: laid out once into a picture of its
// own (its rows drawn as they first show) and laid out again only after a
// click changed it, ticking, select-all and scrolling.

#include "guide/xguidelistbox.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

const int kTitleBand = 40;
const int kVisibleHeight = 340;
const int kIconSize = 50;

} // namespace

XGuideListBox::XGuideListBox(const XGuidePictures& pictures, QWidget* view, const QString& title,
                             bool selectAll)
    : m_pictures(pictures), m_pView(view), m_title(title), m_bSelectAll(selectAll)
{
}

void XGuideListBox::clear()
{
    m_items.clear();
}

void XGuideListBox::append(const XDesktopItem& item)
{
    m_items.append(item);
}

void XGuideListBox::finishScan()
{
    // An empty scan cannot show the select-all toggle ticked, whatever the constructor was given.
    if (m_items.isEmpty()) {
        m_bSelectAll = false;
    }
}

void XGuideListBox::moveTo(QPoint point)
{
    // The box's screen rect is used by click, scroll and dragScrollBar, and takes its size from
    // the background picture.
    m_boxRect = QRect(point, m_pictures.selectBoxBgImage.size());
}

XItemsPixmap XGuideListBox::renderItemsPixmap(QList<XDesktopItem>& items) const
{
    if (items.isEmpty()) {
        return XItemsPixmap();
    }
    const QImage& checked = m_pictures.itemCheckedImage;
    const QImage& unchecked = m_pictures.noSelectRoundImage;
    const int tickHalf = checked.width() / 2;
    for (int i = 0; i < items.size(); ++i) {
        const QPoint cell = XItemsPixmap::cellPoint(i);
        // Each tick circle is centred on the top-right corner of its cell's icon, in pixmap
        // coordinates. With a 17-pixel-wide tick, tickHalf is 8, so a cell at (10,20) gets its
        // circle at (52,12).
        items[i].rcCheck = QRect(QPoint(cell.x() + kIconSize - tickHalf, cell.y() - tickHalf),
                                 (items.at(i).bChecked ? checked : unchecked).size());
    }
    return XItemsPixmap(items, checked, unchecked, m_pictures.selectBoxBgImage.width());
}

QPixmap XGuideListBox::visibleSlice(const XItemsPixmap& pixmap, int& scrollOffset,
                                    int visibleHeight) const
{
    // A pixmap no taller than the visible area is shown whole, and the scroll offset is left as it
    // is.
    if (pixmap.isNull() || pixmap.height() <= visibleHeight) {
        return pixmap.copy(0, pixmap.height());
    }
    // The offset is clamped and written back, so a list that shrank never shows past its end.
    scrollOffset = std::max(0, std::min(scrollOffset, pixmap.height() - visibleHeight));
    return pixmap.copy(scrollOffset, visibleHeight);
}

void XGuideListBox::paint(QPainter& painter, int x, int y)
{
    const QImage& box = m_pictures.selectBoxBgImage;
    painter.drawImage(x, y, box);

    painter.save();
    painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 12, 75));
    painter.setPen(QColor(255, 255, 255, 255));
    const QFontMetrics fm = painter.fontMetrics();
    const int tw = fm.horizontalAdvance(m_title);
    // The title is centred in the box and then shifted 17 pixels left; the toggle follows 8 pixels
    // after its end.
    const int titleX = x + (box.width() - tw) / 2 - 17;
    const int top = y + (kTitleBand - fm.ascent() - fm.descent()) / 2;
    painter.drawText(titleX, top + fm.ascent(), m_title);
    painter.restore();

    const QImage& toggle =
        m_bSelectAll ? m_pictures.itemCheckedImage : m_pictures.noSelectRoundImage;
    const QPoint togglePoint(titleX + tw + 8, top + 2);
    painter.drawImage(togglePoint, toggle);
    // The toggle's hit area for click is fixed at 17x17 and is only valid once paint has run.
    m_selectAllRect = QRect(togglePoint, QSize(17, 17));

    // The rows are redrawn only after markDirty; click changes the ticks but not the pixmap.
    if (m_bDirty) {
        m_pixmap = renderItemsPixmap(m_items);
        m_bDirty = false;
    }
    m_pixmapRect = QRect(0, 0, m_pixmap.width(), m_pixmap.height());

    const QPixmap slice = visibleSlice(m_pixmap, m_nScroll, kVisibleHeight);
    painter.drawPixmap(x, y + kTitleBand, slice);

    if (slice.height() < m_pixmap.height()) {
        const QImage& bar = m_pictures.scrollBarImage;
        // The bar follows the fraction scrolled: at offset 0 it sits at the top of its track, and
        // at the largest offset at its bottom.
        const double ratio = double(m_nScroll) / double(m_pixmap.height() - slice.height());
        const int track = kVisibleHeight - 5 - bar.height();
        const QPoint barPoint(x + (box.width() - 5), y + int(track * ratio) + 45);
        const qreal old = painter.opacity();
        painter.setOpacity(0.4);
        painter.drawImage(barPoint, bar);
        painter.setOpacity(old);
        m_scrollBarPoint = barPoint;
    }
}

bool XGuideListBox::click(QPoint pos)
{
    // Ticks every row or none; with no rows the toggle does nothing and reports no change.
    if (m_selectAllRect.contains(pos)) {
        if (m_items.isEmpty()) {
            return false;
        }
        m_bSelectAll = !m_bSelectAll;
        for (XDesktopItem& item : m_items) {
            item.bChecked = m_bSelectAll;
        }
        return true;
    }
    const QRect& rect = m_boxRect;
    const int listTop = rect.top() + kTitleBand;
    if (pos.x() < rect.left() || pos.x() > rect.right() || pos.y() < listTop ||
        pos.y() > rect.bottom()) {
        return false;
    }
    // Converts the screen point to pixmap coordinates, as rcCheck uses: subtract the box's left
    // edge and the list top, then add the scroll offset.
    const QPoint inList(pos.x() - rect.left(), pos.y() - listTop + m_nScroll);
    for (XDesktopItem& item : m_items) {
        if (item.rcCheck.contains(inList)) {
            item.bChecked = !item.bChecked;
            break;
        }
    }
    // Select-all follows the rows, so unticking one clears it and ticking the last one sets it.
    // Any click inside the list returns true, even one that misses every circle.
    m_bSelectAll = std::all_of(m_items.cbegin(), m_items.cend(),
                               [](const XDesktopItem& item) { return item.bChecked; });
    return true;
}

void XGuideListBox::markDirty()
{
    m_bDirty = true;
}

void XGuideListBox::scroll(int delta)
{
    const int height = m_pixmap.height();
    const int shown = m_pictures.selectBoxBgImage.height() - kTitleBand;
    const int limit = height > shown ? height - shown : 0;
    // A wheel step of 120 moves 15 pixels. A positive delta scrolls toward the top, and the offset
    // stays between 0 and the hidden height.
    m_nScroll = std::max(0, std::min(m_nScroll - delta / 8, limit));
    m_pView->update(m_boxRect);
}

void XGuideListBox::dragScrollBar(int barTop)
{
    const int boxHeight = m_pictures.selectBoxBgImage.height();
    const int trackTop = m_boxRect.top() + kTitleBand;
    const int track = boxHeight - m_pictures.scrollBarImage.height() - kTitleBand; // 158
    // The bar's top is clamped to its track and then mapped linearly onto the scrollable height.
    barTop = std::max(trackTop, std::min(barTop, trackTop + track));
    const int scrollable = m_pixmap.height() - (boxHeight - kTitleBand);
    // A zero-length track leaves the list at the top rather than dividing by zero.
    m_nScroll = track > 0 ? int(double(scrollable) / track * (barTop - trackTop)) : 0;
    m_pView->update(m_boxRect);
}

bool XGuideListBox::checkedPaths(QStringList& out) const
{
    out.clear();
    for (const XDesktopItem& item : m_items) {
        if (item.bChecked) {
            out.append(item.strFullPath);
        }
    }
    // True only when at least one row is ticked; out is emptied first either way.
    return !out.isEmpty();
}
