/*
 * Gives tests reference access to Widget's private members. Each accessor returns a reference to
 * the window's own field, so a test can read it or assign through it and the window sees the
 * change at once. The class holds only a reference to the window, which must outlive it; nothing
 * is copied.
 */
#pragma once

#include "window/widget.h"

namespace fenrot::test {

// The main window's own state as the tests read and set it: Widget's one
// friend. It refers to the window and owns nothing of it.
class WidgetState
{
public:
    explicit WidgetState(Widget& window) : m_window(window) {}

    // These methods are const yet return non-const references: the constness covers the
    // WidgetState, not the window it refers to.
    QList<XHexagonTree*>& xHexagonTreeList() const { return m_window.m_xHexagonTreeList; }
    QReadWriteLock& rwLock() const { return m_window.m_rwLock; }
    bool& bLBPressed() const { return m_window.m_bLBPressed; }
    XHexagon*& pLBPressedHitNode() const { return m_window.m_pLBPressedHitNode; }
    QMap<XHexagon*, XHexagon*>& hoverNodeMap() const { return m_window.m_hoverNodeMap; }
    int& nMainHandle() const { return m_window.m_nMainHandle; }
    QRect& screenRect() const { return m_window.m_screenRect; }
    LazyChild<XLineEdit, Widget>& pNodeEdit() const { return m_window.m_pNodeEdit; }
    XHexagon*& pEditNode() const { return m_window.m_pEditNode; }
    LazyChild<XQMenu, Widget>& pMenu() const { return m_window.m_pMenu; }
    XHexagonTree*& pMenuHitTree() const { return m_window.m_pMenuHitTree; }
    XHexagon*& pMenuHitNode() const { return m_window.m_pMenuHitNode; }
    QTimer*& pClickTimer() const { return m_window.m_pClickTimer; }
    QList<QUrl>& dropUrls() const { return m_window.m_dropUrls; }
    QStringList& fileList() const { return m_window.m_fileList; }
    QClipboard*& pClipboard() const { return m_window.m_pClipboard; }
    XFileSystemWatcher*& pFileWatcher() const { return m_window.m_pFileWatcher; }
    QString& strCutFilePath() const { return m_window.m_strCutFilePath; }
    LazyChild<XThirdStatusWidget, Widget>& pThirdStatusWidget() const
    {
        return m_window.m_pThirdStatusWidget;
    }

private:
    Widget& m_window;
};

} // namespace fenrot::test
