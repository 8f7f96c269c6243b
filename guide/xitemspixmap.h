#pragma once

#include "guide/xdesktopitem.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QVector>

class QPainter;

// One list of the guide's last step as one picture: three items a row, each
// row 109 pixels high, the tick circles where the items' rcCheck says. The
// picture is as high as the whole list, but a row is drawn only when a slice
// first shows it, and then once: a desktop of thousands of items costs the
// few rows that show, not a picture of tens of megabytes.
class XItemsPixmap
{
public:
    XItemsPixmap() = default;
    // items: the list with its tick rectangles already set; checked and
    // unchecked: the two tick circles; width: the picture's width.
    XItemsPixmap(const QList<XDesktopItem>& items, const QImage& checked, const QImage& unchecked,
                 int width);

    bool isNull() const { return m_items.isEmpty(); }
    int width() const { return isNull() ? 0 : m_nWidth; }
    int height() const;
    QSize size() const { return QSize(width(), height()); }

    // The picture's band from top, height pixels high (cut at the bottom),
    // drawing the rows it meets that were not drawn yet. Null for a null
    // picture.
    QPixmap copy(int top, int height) const;
    // How many rows were drawn so far.
    int drawnRows() const;

    // Where the cell of item index starts: rows and columns from (20, 20).
    static QPoint cellPoint(int index);
    static int rowsFor(int items);

private:
    const QImage& row(int index) const;
    void drawItem(QPainter& painter, const XDesktopItem& item, QPoint cell) const;

    QList<XDesktopItem> m_items;
    QImage m_checkedImage;
    QImage m_uncheckedImage;
    int m_nWidth = 0;
    QFont m_font;
    mutable QVector<QImage> m_rows;              // null until drawn
    mutable QHash<qint64, QPixmap> m_smallIcons; // by the large icon's cache key
};
