// The guide's last step: the desktop scan into shortcuts, documents and
// folders, and the pointer on their boxes.

#include "guide/xsplashactivity.h"

#include "engine/bigicon.h"

#include <QDir>
#include <QFileInfo>
#include <QRegExp>
#include <QStandardPaths>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Kept in lower case: scanFolder lowers each suffix first, so "DOCX" matches too.
const char* const kDocumentSuffixes[] = {"doc", "docx", "txt", "xlsx", "xml",
                                         "ppt", "pptx", "xls", "xlsm"};

bool isDocumentSuffix(const QString& suffix)
{
    // An exact match only, so "docm" or "pdf" is no document.
    return std::any_of(std::begin(kDocumentSuffixes), std::end(kDocumentSuffixes),
                       [&](const char* known) { return suffix == QLatin1String(known); });
}

} // namespace

// Lists the user's desktop, then the public one beside it, sorting the entries into the three
// boxes.
void XSplashActivity::scanDesktop()
{
    // The first desktop location the platform reports.
    const QString desktop =
        QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
    // A desktop that lists nothing at all (missing, unreadable) leaves the
    // lists as they are.
    if (!scanFolder(desktop, true)) {
        return;
    }
    QString publicDesktop = desktop;
    // Matches Users or users, then anything, then Desktop or desktop: "/Users/someone/Desktop"
    // becomes "/Users/public/Desktop".
    QRegExp pattern(QStringLiteral("(Users|users)(/.*/)(Desktop|desktop)"));
    const int at = pattern.indexIn(publicDesktop);
    if (at >= 0) {
        publicDesktop.replace(at, pattern.matchedLength(), QStringLiteral("Users/public/Desktop"));
    }
    // Where the public desktop is the user's own folder (no match, or the same
    // folder by another path), its entries are listed once.
    const QString own = QFileInfo(desktop).canonicalFilePath();
    const QString other = QFileInfo(publicDesktop).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so a missing public desktop is
    // skipped.
    if (publicDesktop != desktop && !other.isEmpty() && other != own) {
        scanFolder(publicDesktop, false);
    }
    // Every box is finished after both folders are read, so the public entries take part.
    for (XGuideListBox& box : m_boxes) {
        box.finishScan();
    }
}

bool XSplashActivity::scanFolder(const QString& path, bool replace)
{
    // The default listing includes "." and "..", which the loop skips; a missing or unreadable
    // folder lists nothing.
    const QFileInfoList entries = QDir(path).entryInfoList();
    if (entries.isEmpty()) {
        return false;
    }
    // Only the user's own desktop clears the boxes; the public one adds to them.
    if (replace) {
        for (XGuideListBox& box : m_boxes) {
            box.clear();
        }
    }
    XGuideListBox& shortcuts = m_boxes[0];
    XGuideListBox& documents = m_boxes[1];
    XGuideListBox& folders = m_boxes[2];
    for (const QFileInfo& info : entries) {
        XGuideListBox* list = nullptr;
        bool checked = false;
        if (info.isDir()) {
            if (info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String("..")) {
                continue;
            }
            list = &folders;
        } else if (info.isFile()) {
            const QString suffix = info.suffix().toLower();
            // Shortcuts start ticked; documents and folders start unticked.
            if (suffix == QLatin1String("desktop")) {
                list = &shortcuts;
                checked = true;
            } else if (isDocumentSuffix(suffix)) {
                list = &documents;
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
        // Items keep the listing's order.
        list->append(item);
    }
    return true;
}

void XSplashActivity::paintShortcutsBox(QPainter& painter, int x, int y)
{
    // Each paint forwards to the box at that list's index.
    m_boxes[0].paint(painter, x, y);
}

void XSplashActivity::paintDocumentsBox(QPainter& painter, int x, int y)
{
    m_boxes[1].paint(painter, x, y);
}

void XSplashActivity::paintFoldersBox(QPainter& painter, int x, int y)
{
    m_boxes[2].paint(painter, x, y);
}

void XSplashActivity::handleListClick(QPoint pos)
{
    // Box i is clicked through clicks[i]; the two line up by index.
    bool (XSplashActivity::*const clicks[3])(QPoint) = {&XSplashActivity::clickShortcuts,
                                                        &XSplashActivity::clickDocuments,
                                                        &XSplashActivity::clickFolders};
    for (int i = 0; i < 3; ++i) {
        if (!m_boxes[i].rect().contains(pos)) {
            continue;
        }
        // Only a click that reports a change marks the box dirty and repaints it.
        if ((this->*clicks[i])(pos)) {
            m_boxes[i].markDirty();
            update();
        }
        // The first box holding the point takes the click, even if nothing changed.
        return;
    }
}

bool XSplashActivity::clickShortcuts(QPoint pos)
{
    return m_boxes[0].click(pos);
}

bool XSplashActivity::clickDocuments(QPoint pos)
{
    return m_boxes[1].click(pos);
}

bool XSplashActivity::clickFolders(QPoint pos)
{
    return m_boxes[2].click(pos);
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
    // Only the box under the pointer scrolls, by the vertical delta.
    for (XGuideListBox& box : m_boxes) {
        if (box.rect().contains(pos)) {
            box.scroll(angle.y());
            return;
        }
    }
}

bool XSplashActivity::grabScrollBar(QPoint cursor, QPoint globalPos)
{
    // m_nGrabbedScrollBar is 1-based: 0 means no bar is held, and i + 1 means box i's bar.
    m_nGrabbedScrollBar = 0;
    for (int i = 0; i < 3 && m_nGrabbedScrollBar == 0; ++i) {
        const QPoint bar = m_boxes[i].scrollBarPoint();
        // A null point, (0, 0), is taken as no bar and skipped.
        if (bar.isNull()) {
            continue;
        }
        if (QRect(bar, m_pictures.scrollBarImage.size()).contains(cursor)) {
            m_nGrabbedScrollBar = i + 1;
            m_bScrollDragging = true;
            // Global minus window coordinates: a bar at y 200 pressed at global y 500 stores 300;
            // at global y 520, dragScrollBar asks for 220, so the bar follows the pointer.
            m_dragOffset = globalPos - bar;
        }
    }
    return m_nGrabbedScrollBar != 0;
}

void XSplashActivity::dragScrollBar(QPoint globalPos)
{
    // Nothing happens unless a bar was grabbed.
    if (m_nGrabbedScrollBar < 1 || m_nGrabbedScrollBar > 3) {
        return;
    }
    m_boxes[m_nGrabbedScrollBar - 1].dragScrollBar(globalPos.y() - m_dragOffset.y());
}

bool XSplashActivity::getCheckedLnks(QStringList& out) const
{
    // The same indices as scanFolder: 0 for shortcuts, 1 for documents, 2 for folders.
    return m_boxes[0].checkedPaths(out);
}

bool XSplashActivity::getCheckedFiles(QStringList& out) const
{
    return m_boxes[1].checkedPaths(out);
}

bool XSplashActivity::getCheckedDirs(QStringList& out) const
{
    return m_boxes[2].checkedPaths(out);
}
