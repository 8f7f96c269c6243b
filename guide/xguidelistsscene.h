#pragma once

#include "guide/xguidelistbox.h"
#include "guide/xguidescene.h"

#include <QPoint>
#include <QString>

class QPainter;

// The guide's last step: the desktop scanned into three list boxes
// (shortcuts, documents, folders) that slide in, and the pointer on them.
// Owns the boxes, their slide and the grabbed scroll bar.
class XGuideListsScene : public XGuideScene
{
public:
    XGuideListsScene(const XGuidePictures& pictures, QWidget* view);

    // Lists the desktop into the boxes; once, before the guide shows.
    void scanDesktop();
    // 0 shortcuts, 1 documents, 2 folders.
    const XGuideListBox& box(int index) const;

    // The boxes from the window's left edge, transparent.
    void init();
    // One timer tick: the boxes slide on and fade in.
    void animate();
    void paint(QPainter& painter);

    // A left press at cursor (window coordinates): a scroll bar is grabbed,
    // or else the list under it clicked.
    void press(QPoint cursor, QPoint globalPos);
    // A move with the left button: drags the grabbed scroll bar.
    void drag(QPoint globalPos);
    void endDrag();
    // A vertical wheel turned by delta over pos (window coordinates).
    void wheel(QPoint pos, int delta);

private:
    friend class TestGuide;

    // Lists one folder into the three lists, emptying them first when replace
    // is set; false when the folder listed no entry at all.
    bool scanFolder(const QString& path, bool replace);
    void paintShortcutsBox(QPainter& painter, int x, int y);
    void paintDocumentsBox(QPainter& painter, int x, int y);
    void paintFoldersBox(QPainter& painter, int x, int y);
    void handleListClick(QPoint pos);
    bool clickShortcuts(QPoint pos);
    bool clickDocuments(QPoint pos);
    bool clickFolders(QPoint pos);
    bool grabScrollBar(QPoint cursor, QPoint globalPos);

    XGuideListBox m_boxes[3];

    // The slide.
    QPoint m_boxStart[3];
    QPoint m_boxPoint[3];
    QPoint m_boxTarget[3];
    int m_boxStepX[3] = {0, 0, 0};
    int m_alphaStep = 12;
    int m_boxAlpha = 0;

    bool m_bScrollDragging = false;
    QPoint m_dragOffset;
    int m_nGrabbedScrollBar = 0; // 0 none, 1 shortcuts, 2 documents, 3 folders
};
