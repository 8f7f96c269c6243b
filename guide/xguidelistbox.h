#pragma once

#include "guide/xdesktopitem.h"
#include "guide/xguidepictures.h"
#include "guide/xitemspixmap.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

// One selection list of the guide's last step: its items, the picture they
// are laid out into (laid out again only after a click changed the list), its
// select-all toggle, its place and its scrolling. The pictures and the
// window it draws on are the guide's.
class XGuideListBox
{
public:
    // title: the box's caption; selectAll: how its toggle starts.
    XGuideListBox(const XGuidePictures& pictures, QWidget* view, const QString& title,
                  bool selectAll);

    const QList<XDesktopItem>& items() const { return m_items; }
    void clear();
    void append(const XDesktopItem& item);
    // After a scan that ran to its end: an empty list shows its toggle unticked.
    void finishScan();

    QRect rect() const { return m_boxRect; }
    // The box now stands with its top-left at point.
    void moveTo(QPoint point);
    // (0, 0) until the scroll bar was first drawn.
    QPoint scrollBarPoint() const { return m_scrollBarPoint; }

    void paint(QPainter& painter, int x, int y);
    // A left press at pos (window coordinates) inside the box: true when it
    // toggled the select-all or landed in the list.
    bool click(QPoint pos);
    // The list must be laid out again before it is next painted.
    void markDirty();
    // A vertical wheel turned by delta (eighths of a degree).
    void scroll(int delta);
    // The scroll bar dragged with its top to barTop (window coordinates).
    void dragScrollBar(int barTop);

    // The ticked full paths, in list order; true when not empty.
    bool checkedPaths(QStringList& out) const;

private:
    friend class TestGuide;

    // Lays the list out (each item's tick rectangle) into a picture whose
    // rows are drawn as they first show.
    XItemsPixmap renderItemsPixmap(QList<XDesktopItem>& items) const;
    QPixmap visibleSlice(const XItemsPixmap& pixmap, int& scrollOffset, int visibleHeight) const;

    const XGuidePictures& m_pictures;
    QWidget* m_pView;
    QString m_title;

    QList<XDesktopItem> m_items;
    XItemsPixmap m_pixmap;
    bool m_bDirty = true;
    QRect m_selectAllRect; // where the toggle was last painted
    bool m_bSelectAll;
    QRect m_boxRect;
    QRect m_pixmapRect;
    int m_nScroll = 0;
    QPoint m_scrollBarPoint;
};
