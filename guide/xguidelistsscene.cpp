// Step 3 of the guide: the desktop scan into shortcuts, documents and
// folders, the three boxes sliding in, and the pointer on them.

#include "guide/xguidelistsscene.h"

#include "engine/bigicon.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegExp>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>

namespace {

// Top of all three boxes, in window coordinates, both at their start and at their targets.
const int kStep3Top = 118;
// These are compared with a lowercased suffix, so each entry must be lowercase; a name such as
// Notes.TXT still matches.
const char* const kDocumentSuffixes[] = {"doc", "docx", "txt", "xlsx", "xml",
                                         "ppt", "pptx", "xls", "xlsm"};

// Needs an exact match. The suffix is whatever follows the last dot, so report.tar.txt counts, and
// a name without a dot gives an empty suffix that matches nothing.
bool isDocumentSuffix(const QString& suffix)
{
    return std::any_of(std::begin(kDocumentSuffixes), std::end(kDocumentSuffixes),
                       [&](const char* known) { return suffix == QLatin1String(known); });
}

} // namespace

// Only the shortcuts box starts with its toggle on. The order here fixes the indices that box(),
// scanFolder and the paint and click helpers use.
XGuideListsScene::XGuideListsScene(const XGuidePictures& pictures, QWidget* view)
    : XGuideScene(pictures, view), m_boxes{{pictures, view, QStringLiteral("快捷方式"), true},
                                           {pictures, view, QStringLiteral("文档"), false},
                                           {pictures, view, QStringLiteral("文件夹"), false}}
{
}

// index must lie in 0..2; it indexes the array without a check.
const XGuideListBox& XGuideListsScene::box(int index) const
{
    return m_boxes[index];
}

void XGuideListsScene::scanDesktop()
{
    // Only the first desktop location is used; value(0) gives an empty string when Qt reports
    // none.
    const QString desktop =
        QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
    // A desktop that lists nothing at all (missing, unreadable) leaves the
    // lists as they are.
    if (!scanFolder(desktop, true)) {
        return;
    }
    // Rewrites the user part of the path to the shared one, e.g. C:/Users/name/Desktop becomes
    // C:/Users/public/Desktop. The greedy middle group runs to the last Desktop in the path.
    QString publicDesktop = desktop;
    QRegExp pattern(QStringLiteral("(Users|users)(/.*/)(Desktop|desktop)"));
    const int at = pattern.indexIn(publicDesktop);
    if (at >= 0) {
        publicDesktop.replace(at, pattern.matchedLength(), QStringLiteral("Users/public/Desktop"));
    }
    // Where the public desktop is the user's own folder (no match, or the same
    // folder by another path), its entries are listed once.
    const QString own = QFileInfo(desktop).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing public desktop is
    // skipped.
    const QString other = QFileInfo(publicDesktop).canonicalFilePath();
    if (publicDesktop != desktop && !other.isEmpty() && other != own) {
        scanFolder(publicDesktop, false);
    }
    // This runs only after the user's desktop listed something, whether or not the public one
    // added entries.
    for (XGuideListBox& box : m_boxes) {
        box.finishScan();
    }
}

bool XGuideListsScene::scanFolder(const QString& path, bool replace)
{
    const QFileInfoList entries = QDir(path).entryInfoList();
    if (entries.isEmpty()) {
        return false;
    }
    // Clearing only after a listing that found entries keeps the old lists when the folder yields
    // nothing. With replace false, new entries go after those already listed.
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
        // isDir is tested first, so a folder named like notes.txt goes to folders.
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
        list->append(item);
    }
    return true;
}

void XGuideListsScene::init()
{
    const int w = m_pictures.bgImage.width();
    const int boxWidth = m_pictures.selectBoxBgImage.width();
    // Three boxes with two 40 px gaps are centred. Example: a background 1000 wide and boxes 260
    // wide give x1 = 70 and targets 70, 370, 670.
    const int x1 = (w - 3 * boxWidth - 80) / 2;
    const int targets[3] = {x1, x1 + boxWidth + 40, x1 + 2 * boxWidth + 80};
    for (int i = 0; i < 3; ++i) {
        m_boxStart[i] = QPoint(0, kStep3Top);
        m_boxPoint[i] = m_boxStart[i];
        m_boxTarget[i] = QPoint(targets[i], kStep3Top);
        // The step is a twentieth of the target, so boxes starting at x 0 need about 20 ticks; the
        // example gives steps 3, 18 and 33.
        m_boxStepX[i] = targets[i] / 20;
        // Keeps each box's rect, used for hit tests and repaint areas, where the box is drawn.
        m_boxes[i].moveTo(m_boxPoint[i]);
    }
    // The boxes start fully transparent; at 12 per tick they reach 255 after 22 ticks.
    m_boxAlpha = 0;
    m_alphaStep = 12;
}

void XGuideListsScene::animate()
{
    bool passed = false;
    for (int i = 0; i < 3; ++i) {
        // Repaints the old area before the move and the new one after, so no trail is left.
        m_pView->update(m_boxes[i].rect());
        if (m_boxPoint[i].x() < m_boxTarget[i].x()) {
            m_boxPoint[i].rx() += m_boxStepX[i];
            passed = passed || m_boxPoint[i].x() > m_boxTarget[i].x();
        }
    }
    m_boxAlpha = std::min(255, m_boxAlpha + m_alphaStep);
    for (int i = 0; i < 3; ++i) {
        // Once any box overshoots, every box snaps to its own target in the same tick. Example: on
        // tick 21 box 2 reaches 693, past 670, and box 0 jumps from 63 to 70.
        if (passed) {
            m_boxPoint[i] = m_boxTarget[i];
        }
        m_boxes[i].moveTo(m_boxPoint[i]);
        m_pView->update(m_boxes[i].rect());
    }
}

void XGuideListsScene::paint(QPainter& painter)
{
    painter.save();
    // One opacity covers all three boxes; save and restore keep it from reaching what the caller
    // paints next.
    painter.setOpacity(m_boxAlpha / 255.0);
    paintShortcutsBox(painter, m_boxPoint[0].x(), m_boxPoint[0].y());
    paintDocumentsBox(painter, m_boxPoint[1].x(), m_boxPoint[1].y());
    paintFoldersBox(painter, m_boxPoint[2].x(), m_boxPoint[2].y());
    painter.restore();
}

void XGuideListsScene::paintShortcutsBox(QPainter& painter, int x, int y)
{
    m_boxes[0].paint(painter, x, y);
}

void XGuideListsScene::paintDocumentsBox(QPainter& painter, int x, int y)
{
    m_boxes[1].paint(painter, x, y);
}

void XGuideListsScene::paintFoldersBox(QPainter& painter, int x, int y)
{
    m_boxes[2].paint(painter, x, y);
}

void XGuideListsScene::press(QPoint cursor, QPoint globalPos)
{
    // A press on a drawn scroll bar starts a drag and is not also taken as a list click.
    if (!grabScrollBar(cursor, globalPos)) {
        handleListClick(cursor);
    }
}

void XGuideListsScene::handleListClick(QPoint pos)
{
    // Indexed like m_boxes, so box i is clicked through its own helper.
    bool (XGuideListsScene::*const clicks[3])(QPoint) = {&XGuideListsScene::clickShortcuts,
                                                         &XGuideListsScene::clickDocuments,
                                                         &XGuideListsScene::clickFolders};
    for (int i = 0; i < 3; ++i) {
        if (!m_boxes[i].rect().contains(pos)) {
            continue;
        }
        // Only a click that changed something marks the list for a new layout and repaints the
        // whole window. The first box containing pos takes the press even when its click returns
        // false.
        if ((this->*clicks[i])(pos)) {
            m_boxes[i].markDirty();
            m_pView->update();
        }
        return;
    }
}

bool XGuideListsScene::clickShortcuts(QPoint pos)
{
    return m_boxes[0].click(pos);
}

bool XGuideListsScene::clickDocuments(QPoint pos)
{
    return m_boxes[1].click(pos);
}

bool XGuideListsScene::clickFolders(QPoint pos)
{
    return m_boxes[2].click(pos);
}

bool XGuideListsScene::grabScrollBar(QPoint cursor, QPoint globalPos)
{
    // Reset on each press so an earlier grab never carries over; the loop stops at the first bar
    // hit.
    m_nGrabbedScrollBar = 0;
    for (int i = 0; i < 3 && m_nGrabbedScrollBar == 0; ++i) {
        const QPoint bar = m_boxes[i].scrollBarPoint();
        // A null point means this box has not drawn its bar, so there is nothing to grab.
        if (bar.isNull()) {
            continue;
        }
        if (QRect(bar, m_pictures.scrollBarImage.size()).contains(cursor)) {
            // Stored 1-based so that 0 can mean none.
            m_nGrabbedScrollBar = i + 1;
            m_bScrollDragging = true;
            // Global minus window position, so drag gets the bar's new window top from later
            // global positions. Example: a press at global y 500 on a bar at 200 gives 300; a move
            // to 540 puts the top at 240.
            m_dragOffset = globalPos - bar;
        }
    }
    return m_nGrabbedScrollBar != 0;
}

void XGuideListsScene::drag(QPoint globalPos)
{
    // Only the y coordinate is passed on.
    if (!m_bScrollDragging || m_nGrabbedScrollBar < 1 || m_nGrabbedScrollBar > 3) {
        return;
    }
    m_boxes[m_nGrabbedScrollBar - 1].dragScrollBar(globalPos.y() - m_dragOffset.y());
}

void XGuideListsScene::endDrag()
{
    // The grabbed index stays as it is; drag ignores it once this flag is false, and the next
    // press resets it.
    m_bScrollDragging = false;
}

void XGuideListsScene::wheel(QPoint pos, int delta)
{
    // The first box containing pos scrolls; a wheel outside every box is ignored.
    for (XGuideListBox& box : m_boxes) {
        if (box.rect().contains(pos)) {
            box.scroll(delta);
            return;
        }
    }
}
