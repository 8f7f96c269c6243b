// The guide's last step: the desktop scan into shortcuts, documents and
// folders, each list laid out once into a picture of its own (its rows drawn
// as they first show) and laid out again only after a click changed it,
// ticking, select-all and scrolling.

#include "guide/xsplashactivity.h"

#include "engine/bigicon.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QRegExp>
#include <QStandardPaths>
#include <QWheelEvent>

#include <algorithm>

namespace {

const int kTitleBand = 40;
const int kVisibleHeight = 340;
const int kIconSize = 50;
const char* const kDocumentSuffixes[] = {"doc", "docx", "txt", "xlsx", "xml",
                                         "ppt", "pptx", "xls", "xlsm"};

bool isDocumentSuffix(const QString& suffix)
{
    return std::any_of(std::begin(kDocumentSuffixes), std::end(kDocumentSuffixes),
                       [&](const char* known) { return suffix == QLatin1String(known); });
}

} // namespace

XSplashActivity::ListBox XSplashActivity::listBox(int index)
{
    switch (index) {
    case 0:
        return {&m_lnkItems,         &m_lnkPixmap,     &m_bLnkDirty,
                &m_lnkSelectAllRect, &m_bLnkSelectAll, &m_lnkBoxRect,
                &m_lnkPixmapRect,    &m_nLnkScroll,    &m_lnkScrollBarPoint};
    case 1:
        return {&m_fileItems,         &m_filePixmap,     &m_bFileDirty,
                &m_fileSelectAllRect, &m_bFileSelectAll, &m_fileBoxRect,
                &m_filePixmapRect,    &m_nFileScroll,    &m_fileScrollBarPoint};
    default:
        return {&m_dirItems,         &m_dirPixmap,     &m_bDirDirty,
                &m_dirSelectAllRect, &m_bDirSelectAll, &m_dirBoxRect,
                &m_dirPixmapRect,    &m_nDirScroll,    &m_dirScrollBarPoint};
    }
}

void XSplashActivity::scanDesktop()
{
    const QString desktop =
        QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
    // A desktop that lists nothing at all (missing, unreadable) leaves the
    // lists as they are.
    if (!scanFolder(desktop, true)) {
        return;
    }
    QString publicDesktop = desktop;
    QRegExp pattern(QStringLiteral("(Users|users)(/.*/)(Desktop|desktop)"));
    const int at = pattern.indexIn(publicDesktop);
    if (at >= 0) {
        publicDesktop.replace(at, pattern.matchedLength(), QStringLiteral("Users/public/Desktop"));
    }
    // Where the public desktop is the user's own folder (no match, or the same
    // folder by another path), its entries are listed once.
    const QString own = QFileInfo(desktop).canonicalFilePath();
    const QString other = QFileInfo(publicDesktop).canonicalFilePath();
    if (publicDesktop != desktop && !other.isEmpty() && other != own) {
        scanFolder(publicDesktop, false);
    }
    for (int i = 0; i < 3; ++i) {
        const ListBox box = listBox(i);
        if (box.items->isEmpty()) {
            *box.selectAll = false;
        }
    }
}

bool XSplashActivity::scanFolder(const QString& path, bool replace)
{
    const QFileInfoList entries = QDir(path).entryInfoList();
    if (entries.isEmpty()) {
        return false;
    }
    if (replace) {
        m_lnkItems.clear();
        m_fileItems.clear();
        m_dirItems.clear();
    }
    for (const QFileInfo& info : entries) {
        QList<XDesktopItem>* list = nullptr;
        bool checked = false;
        if (info.isDir()) {
            if (info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String("..")) {
                continue;
            }
            list = &m_dirItems;
        } else if (info.isFile()) {
            const QString suffix = info.suffix().toLower();
            if (suffix == QLatin1String("desktop")) {
                list = &m_lnkItems;
                checked = true;
            } else if (isDocumentSuffix(suffix)) {
                list = &m_fileItems;
            } else {
                continue;
            }
        } else {
            // A FIFO, a socket or a device is no document, whatever its name.
            continue;
        }
        XDesktopItem item;
        item.strFullPath = info.filePath();
        // Entries of one type share one image, looked up once per type.
        item.pixIcon = getCachedBigIcon(info);
        item.strName = info.fileName();
        item.bChecked = checked;
        list->append(item);
    }
    return true;
}

XItemsPixmap XSplashActivity::renderItemsPixmap(QList<XDesktopItem>& items)
{
    if (items.isEmpty()) {
        return XItemsPixmap();
    }
    const int tickHalf = m_pictures.itemCheckedImage.width() / 2;
    for (int i = 0; i < items.size(); ++i) {
        const QPoint cell = XItemsPixmap::cellPoint(i);
        items[i].rcCheck = QRect(
            QPoint(cell.x() + kIconSize - tickHalf, cell.y() - tickHalf),
            (items.at(i).bChecked ? m_pictures.itemCheckedImage : m_pictures.noSelectRoundImage)
                .size());
    }
    return XItemsPixmap(items, m_pictures.itemCheckedImage, m_pictures.noSelectRoundImage,
                        m_pictures.selectBoxBgImage.width());
}

QPixmap XSplashActivity::visibleSlice(const XItemsPixmap& pixmap, int& scrollOffset,
                                      int visibleHeight) const
{
    if (pixmap.isNull() || pixmap.height() <= visibleHeight) {
        return pixmap.copy(0, pixmap.height());
    }
    scrollOffset = std::max(0, std::min(scrollOffset, pixmap.height() - visibleHeight));
    return pixmap.copy(scrollOffset, visibleHeight);
}

void XSplashActivity::paintShortcutsBox(QPainter& painter, int x, int y)
{
    paintListBox(painter, QStringLiteral("快捷方式"), listBox(0), x, y);
}

void XSplashActivity::paintDocumentsBox(QPainter& painter, int x, int y)
{
    paintListBox(painter, QStringLiteral("文档"), listBox(1), x, y);
}

void XSplashActivity::paintFoldersBox(QPainter& painter, int x, int y)
{
    paintListBox(painter, QStringLiteral("文件夹"), listBox(2), x, y);
}

void XSplashActivity::paintListBox(QPainter& painter, const QString& title, const ListBox& box,
                                   int x, int y)
{
    painter.drawImage(x, y, m_pictures.selectBoxBgImage);

    painter.save();
    painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 12, 75));
    painter.setPen(QColor(255, 255, 255, 255));
    const QFontMetrics fm = painter.fontMetrics();
    const int tw = fm.horizontalAdvance(title);
    const int titleX = x + (m_pictures.selectBoxBgImage.width() - tw) / 2 - 17;
    const int top = y + (kTitleBand - fm.ascent() - fm.descent()) / 2;
    painter.drawText(titleX, top + fm.ascent(), title);
    painter.restore();

    const QImage& toggle =
        *box.selectAll ? m_pictures.itemCheckedImage : m_pictures.noSelectRoundImage;
    const QPoint togglePoint(titleX + tw + 8, top + 2);
    painter.drawImage(togglePoint, toggle);
    *box.selectAllRect = QRect(togglePoint, QSize(17, 17));

    if (*box.dirty) {
        *box.pixmap = renderItemsPixmap(*box.items);
        *box.dirty = false;
    }
    *box.pixmapRect = QRect(0, 0, box.pixmap->width(), box.pixmap->height());

    const QPixmap slice = visibleSlice(*box.pixmap, *box.scrollOffset, kVisibleHeight);
    painter.drawPixmap(x, y + kTitleBand, slice);

    if (slice.height() < box.pixmap->height()) {
        const double ratio =
            double(*box.scrollOffset) / double(box.pixmap->height() - slice.height());
        const int track = kVisibleHeight - 5 - m_pictures.scrollBarImage.height();
        const QPoint barPoint(x + (m_pictures.selectBoxBgImage.width() - 5),
                              y + int(track * ratio) + 45);
        const qreal old = painter.opacity();
        painter.setOpacity(0.4);
        painter.drawImage(barPoint, m_pictures.scrollBarImage);
        painter.setOpacity(old);
        *box.scrollBarPoint = barPoint;
    }
}

void XSplashActivity::handleListClick(QPoint pos)
{
    bool (XSplashActivity::*const clicks[3])(QPoint) = {&XSplashActivity::clickShortcuts,
                                                        &XSplashActivity::clickDocuments,
                                                        &XSplashActivity::clickFolders};
    for (int i = 0; i < 3; ++i) {
        const ListBox box = listBox(i);
        if (!box.boxRect->contains(pos)) {
            continue;
        }
        if ((this->*clicks[i])(pos)) {
            *box.dirty = true;
            update();
        }
        return;
    }
}

bool XSplashActivity::clickShortcuts(QPoint pos)
{
    return clickList(pos, listBox(0));
}

bool XSplashActivity::clickDocuments(QPoint pos)
{
    return clickList(pos, listBox(1));
}

bool XSplashActivity::clickFolders(QPoint pos)
{
    return clickList(pos, listBox(2));
}

bool XSplashActivity::clickList(QPoint pos, const ListBox& box)
{
    QList<XDesktopItem>& items = *box.items;
    if (box.selectAllRect->contains(pos)) {
        if (items.isEmpty()) {
            return false;
        }
        *box.selectAll = !*box.selectAll;
        for (XDesktopItem& item : items) {
            item.bChecked = *box.selectAll;
        }
        return true;
    }
    const QRect& rect = *box.boxRect;
    const int listTop = rect.top() + kTitleBand;
    if (pos.x() < rect.left() || pos.x() > rect.right() || pos.y() < listTop ||
        pos.y() > rect.bottom()) {
        return false;
    }
    const QPoint inList(pos.x() - rect.left(), pos.y() - listTop + *box.scrollOffset);
    for (XDesktopItem& item : items) {
        if (item.rcCheck.contains(inList)) {
            item.bChecked = !item.bChecked;
            break;
        }
    }
    *box.selectAll = std::all_of(items.cbegin(), items.cend(),
                                 [](const XDesktopItem& item) { return item.bChecked; });
    return true;
}

void XSplashActivity::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (m_nStep != 3) {
        return;
    }
    const QPoint angle = event->angleDelta();
    if (std::abs(angle.x()) > std::abs(angle.y())) {
        return;
    }
    const QPointF where = event->position();
    const QPoint pos(int(where.x()), int(where.y()));
    for (int i = 0; i < 3; ++i) {
        const ListBox box = listBox(i);
        if (!box.boxRect->contains(pos)) {
            continue;
        }
        const int height = box.pixmap->height();
        const int limit = height > m_pictures.selectBoxBgImage.height() - kTitleBand
                              ? height - (m_pictures.selectBoxBgImage.height() - kTitleBand)
                              : 0;
        *box.scrollOffset = std::max(0, std::min(*box.scrollOffset - angle.y() / 8, limit));
        update(*box.boxRect);
        return;
    }
}

bool XSplashActivity::grabScrollBar(QPoint cursor, QPoint globalPos)
{
    m_nGrabbedScrollBar = 0;
    for (int i = 0; i < 3 && m_nGrabbedScrollBar == 0; ++i) {
        const QPoint bar = *listBox(i).scrollBarPoint;
        if (bar.isNull()) {
            continue;
        }
        if (QRect(bar, m_pictures.scrollBarImage.size()).contains(cursor)) {
            m_nGrabbedScrollBar = i + 1;
            m_bScrollDragging = true;
            m_dragOffset = globalPos - bar;
        }
    }
    return m_nGrabbedScrollBar != 0;
}

void XSplashActivity::dragScrollBar(QPoint globalPos)
{
    if (m_nGrabbedScrollBar < 1 || m_nGrabbedScrollBar > 3) {
        return;
    }
    const ListBox box = listBox(m_nGrabbedScrollBar - 1);
    const int trackTop = box.boxRect->top() + kTitleBand;
    const int track = m_pictures.selectBoxBgImage.height() - m_pictures.scrollBarImage.height() -
                      kTitleBand; // 158
    const int barTop =
        std::max(trackTop, std::min(globalPos.y() - m_dragOffset.y(), trackTop + track));
    const int scrollable =
        box.pixmap->height() - (m_pictures.selectBoxBgImage.height() - kTitleBand);
    *box.scrollOffset = track > 0 ? int(double(scrollable) / track * (barTop - trackTop)) : 0;
    update(*box.boxRect);
}

bool XSplashActivity::checkedPaths(const QList<XDesktopItem>& items, QStringList& out)
{
    out.clear();
    for (const XDesktopItem& item : items) {
        if (item.bChecked) {
            out.append(item.strFullPath);
        }
    }
    return !out.isEmpty();
}

bool XSplashActivity::getCheckedLnks(QStringList& out) const
{
    return checkedPaths(m_lnkItems, out);
}

bool XSplashActivity::getCheckedFiles(QStringList& out) const
{
    return checkedPaths(m_fileItems, out);
}

bool XSplashActivity::getCheckedDirs(QStringList& out) const
{
    return checkedPaths(m_dirItems, out);
}
