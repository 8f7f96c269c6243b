#pragma once

#include "cells/xcellhost.h"
#include "engine/xfilejobhost.h"
#include "window/lazychild.h"
#include "window/xinitnode.h"
#include "window/xnodefileinfo.h"

#include <QClipboard>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QReadWriteLock>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

class PlatformCopyDataReceiver;
class QTimer;
class XCellStack;
class XConfigDocument;
class XFileSystemWatcher;
class XHexagon;
class XHexagonTree;
class XInputRegion;
class XLineEdit;
class XQMenu;
class XThirdStatusWidget;

namespace Ui {
class Widget;
}

namespace fenrot::test {
class WidgetState;
}

// The program's one main window, laid over the desktop; every cell is painted
// on it and every node asks it for repaints.
class Widget : public QWidget, public XCellHost, public XFileJobHost
{
    Q_OBJECT

public:
    Widget(bool createDefNode, int mainHandle, QWidget* parent = nullptr);
    ~Widget() override;

    // Loads the four node images from the resources; a missing one stays null
    // and the nodes draw without it.
    static void loadNodeImages();

    // Asks for rc to be repainted; callable from any thread. Emits sigUpdate
    // with rc; the requests of one event-loop turn are repainted together.
    void postUpdate(QRect rc) override;
    QReadWriteLock& cellLock() override { return m_rwLock; }
    QObject* hostObject() override { return this; }

    // Construction, painting, closing and the host exchange (widget.cpp).
    QRect getDesktopRect();
    QRect getPrimaryScreenLocalRect();
    XHexagon* hitNode(QPointF pos);
    bool showConfirmBox(QString text);
    void showNodeEdit(QRect rect, QString text);
    bool sendRemote(WId recvWnd, int command, QString text);

    // config.json: the load (widget_config.cpp), what a run cut off before
    // its save left behind (widget_adoption.cpp) and the save (widget_save.cpp).
    void initConfig();
    // Queues a save; the text is built when the save starts (buildConfigJson),
    // and a save still waiting in the queue gives this one its place.
    void saveConfig();
    // The text of config.json from the cells as they are now. GUI thread.
    QByteArray buildConfigJson() override;
    // The same on any other thread, only while no thread is inside the
    // cells: false at once otherwise.
    bool tryBuildConfigJson(QByteArray* text) override;
    XHexagonTree* createTree(QString name, QPoint pos, bool makeDir);
    XHexagonTree* addNullRootNode(bool makeDir);
    // Stops the file engine after the job in hand and writes the cells as the
    // worker's last job left them when no save has caught up with them yet.
    void stopFileEngine();
    void addCellsOfUnknownFolders(bool withEntriesOnly);

    // Dropping files onto cells (widget_drop.cpp). addNode runs on the file
    // engine's worker; attachNode and addNodeToNode on either thread.
    bool checkFileUsable(QString path, QString message);
    bool checkNodeFilesUsable(XHexagon* node, QString message);
    void getFileList(QString path);
    bool fileIsOpen(QStringList paths);
    bool getFileInfo(QString path, XNodeFileInfo* info);
    // The same; with smallIconForNullBigOnly the toolkit's icon, which costs
    // a lookup per file, is filled only when the big icon is null, and the
    // size not at all, for the callers that show the file as a node and take
    // nothing else.
    bool getFileInfo(QString path, XNodeFileInfo* info, bool smallIconForNullBigOnly);
    bool addNode(XHexagon* desNode, QString path) override;
    bool addNode(XHexagon* desNode, QIcon icon, QString name, QString fullPath);
    bool attachNode(XHexagon* desNode, XHexagon* srcNode);
    // The same, walking at most maxRings rings around desNode.
    bool attachNode(XHexagon* desNode, XHexagon* srcNode, int maxRings);
    bool addNodeToNode(XHexagonTree* tree, XHexagon* desNode, XHexagon* srcNode, int side);
    // Ends the deferred layout of a burst of drops: the cell is laid out once,
    // as its last attach would have done. True when one was pending.
    bool endDropBurst();

    // The first run's starting cells (widget_initnode.cpp): records added in
    // order, then one cell each, made or found by name, and one file job per path.
    void addInitNode(QString name, QStringList files, int x, int y, bool flag);
    void runInitNode();

    // Cell commands (widget_commands.cpp): a new cell at the cursor, renaming a
    // cell with the field laid over its root, pinning, opacity.
    XHexagon* newNode();
    void renameNode(XHexagon* node);
    bool renameDir(QString nodeKey, QString fullPath, QString oldName, QString newName);
    void raiseTree(XHexagonTree* tree);

    // File operations on the file or folder behind a node (widget_fileops.cpp,
    // the engine's XNodeFileOps doing the work). Each reports through its
    // result and the log and shows nothing; nothing is ever replaced. The
    // three moves and the swap keep the node key maps on the file's current
    // name and path after every step.
    bool moveToDir(QString nodeKey, QString fullPath, QString strRootNodeName);
    bool moveToDesktop(QString nodeKey, QString fullPath, QString strRootNodeName);
    // moveToDesktop for a caller that has just found the stored file
    // through its links (sourceSeen), so it is not asked about again.
    bool releaseToDesktop(const QString& nodeKey, const QString& fullPath, QString strRootNodeName,
                          bool sourceSeen);
    bool moveToMoveAppDir(QString nodeKey, QString fullPath, QString strRootNodeName,
                          QString strNewRootNodeName);
    bool xSwitchFile(QString nodeKey1, QString nodeKey2, QString strFile1, QString strFile2);
    // Moves strFrom into the existing folder strTo under its own name.
    bool xMoveFile(QString strTo, QString strFrom);
    // Gives strFrom the full path strTo in its own folder; the maps are the caller's.
    bool xRenameFile(QString nodeKey, QString strTo, QString strFrom);
    // Sends strPath to the trash and drops the key's map entries.
    bool xDeleteFile(QString nodeKey, QString strPath);

    // Clipboard copy and cut of stored files (widget_clipboard.cpp). A cut
    // file is watched until it goes, which releases its node, or until
    // another program takes the clipboard.
    void copyOrCutToClipboard(XHexagon* node, bool copy);
    // A stored file or folder, or a folder holding it, now lies at to instead
    // of from: the cut watch, and the clipboard while it holds this program's
    // write, name it there.
    void followMovedFile(const QString& from, const QString& to);

    // Removing nodes and dissolving cells (widget_remove.cpp). detachNode runs
    // on the worker or the GUI thread and takes the lock for writing itself;
    // breakupTree runs under that lock. *tree is cleared when the cell, left
    // without root, was dropped.
    void removeNode(XHexagon* node);
    void tdSafeDeleteNode(XHexagon* node);
    // The delete job's work, on the worker.
    void safeDeleteNode(XHexagon* node) override;
    bool detachNode(XHexagonTree** tree, XHexagon** node);
    void breakupTree(XHexagon* node);

    // Pointer input (widget_mouse.cpp): the single-click action, and the
    // leave animation of a node with its cell's.
    void mouseClick();
    void startNodeLeaveAnimation(XHexagon* node);

signals:
    void sigDropEvent();
    void sigSaveConfig();
    void sigUpdate(QRect rc);
    void sigMsgBox(QString strMsg);
    void sigAddNodeSuccess(XHexagonTree* pNodeTree, XHexagon* pNode);
    void sigDeleteNode(XHexagon* pNode);

public slots:
    void xsaveConfig();
    void xMsgBox(QString strMsg);
    void xShowRootNode(bool bShow);
    // The context menu's rows and the rename field (widget_commands.cpp).
    void newNodeAction(bool b);
    void renameNode(bool b);
    void lockMoveNodeTreeAction(bool b);
    void removeNodeAction(bool b);
    void sltSetBackgroundOpacity(qreal opacity);
    void nodeEditEditingFinished();
    void nodeEditReturnPressed();
    void editFocusOut(QFocusEvent* event);

private slots:
    void xupdate(QRect rc);
    // Repaints every rectangle requested since the last call.
    void xupdatePending();
    void xdropEvent();
    void xAddNodeSuccess(XHexagonTree* pNodeTree, XHexagon* pNode);
    // Runs every report posted since the last call, in the order posted.
    void xtakeReports();
    // Deletes a node the worker has unlinked; ends the process when no cell
    // is left.
    void xDeleteNode(XHexagon* pNode);
    void timeoutClickSlot();
    // The clipboard rows of the context menu, and the cut watch.
    void copyFileAction(bool b);
    void cutFileAction(bool b);
    void xClipboardChanged(QClipboard::Mode mode = QClipboard::Clipboard);
    void xFileChanged(QString path);
    void xFileRenamed(QString from, QString to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The tests' one way to the members below.
    friend class fenrot::test::WidgetState;

    // The members, in the order the window's parts know them by. Every pointer
    // starts null, every list empty, every flag false; the rename field, the
    // menu and the carousel layer are made at their first use.
    QList<XHexagonTree*> m_xHexagonTreeList; // front = topmost cell
    bool m_bNodeTreeMoved = false;
    XHexagon* m_pLBPressedHitNode = nullptr;
    XHexagonTree* m_pLBPressedHitTree = nullptr;
    bool m_bLBPressed = false;
    QPointF m_pressOffset;
    QList<QPair<XHexagon*, int>> m_freeBorderList;
    XHexagonTree* m_pDropTargetTree = nullptr;
    // The cell whose layout a burst of dropped files defers; null between
    // bursts. Read and written under the write lock only.
    XHexagonTree* m_pDropBurstTree = nullptr;
    int m_nDropBorder = 0;
    QMap<XHexagon*, XHexagon*> m_hoverNodeMap; // at most one entry, painted last
    Ui::Widget* ui = nullptr;
    int m_nMainHandle = 0;
    QRect m_screenRect;
    LazyChild<XLineEdit, Widget> m_pNodeEdit{this, &Widget::makeNodeEdit};
    XHexagon* m_pEditNode = nullptr;
    LazyChild<XQMenu, Widget> m_pMenu{this, &Widget::makeMenu};
    // The context menu's loops under way; each holds m_rwLock for reading
    // until it ends, so a close asked for meanwhile waits for them.
    int m_nMenuLoops = 0;
    bool m_bCloseAfterMenu = false;
    XHexagonTree* m_pMenuHitTree = nullptr;
    XHexagon* m_pMenuHitNode = nullptr;
    int m_nClickCount = 0;
    QTimer* m_pClickTimer = nullptr;
    QPointF m_pressPos;
    XHexagon* m_pClickNode = nullptr;
    XHexagonTree* m_pClickTree = nullptr;
    QList<QUrl> m_dropUrls;
    bool m_bIsBusyFileMgrMEvent = false;
    // Guards m_xHexagonTreeList and the node links; recursive, so a reader may
    // read again (painting while the context menu holds it).
    QReadWriteLock m_rwLock{QReadWriteLock::Recursive};
    QStringList m_fileList;
    QClipboard* m_pClipboard = nullptr;
    XFileSystemWatcher* m_pFileWatcher = nullptr;
    QString m_strCutFilePath;
    LazyChild<XThirdStatusWidget, Widget> m_pThirdStatusWidget{this, &Widget::makeCarouselLayer};
    // Why config.json did not load whole; a copy of it is kept before the
    // first save replaces it. Empty when it loaded whole or has been kept.
    QString m_strConfigLoadFailure;
    QList<XInitNode> m_xInitNodeList; // the first run's starting cells, kept after use
    // The cells changed since a save last built their text (set by saveConfig,
    // on the thread that emits sigSaveConfig, and by a load that adopted files).
    std::atomic<bool> m_bSaveDue{false};

private:
    // Construction steps (widget.cpp).
    void initChildWidgets();
    // The hidden children, each made at its first use, set up and connected.
    XQMenu* makeMenu();
    XLineEdit* makeNodeEdit();
    XThirdStatusWidget* makeCarouselLayer();
    // Puts the rows in the context menu, once.
    void addMenuRows();
    void initConnections();

    // Pointer input (widget_mouse.cpp).
    bool carouselShown() const;
    void endLostDrag();
    void disposeClone(XHexagon* clone);
    void leaveHoverNodes();
    // What a member's drag comes to on its release (widget_release.cpp).
    void dropMemberNode(XHexagon* clone, XHexagon* source);
    bool swapWithNode(XHexagon* clone, XHexagon* source, XHexagon* target);
    void moveOutOfCell(XHexagon* clone, XHexagon* source);
    void makeOwnCell(XHexagon* clone, XHexagon* node, QString folder);
    void rereadIcon(XHexagon* node, bool takeRootOpacity);

    // The load's adoption (widget_adoption.cpp): the journal's moves that
    // doc's cells do not hold yet, and the stored files no node names, which
    // join the cells. Each true when anything changed.
    static bool followLeftMoves(XConfigDocument* doc);
    bool adoptUnnamedFiles(QSet<QString>* usedKeys);

    // The host exchange (widget_host.cpp): messages other windows send to ours.
    void receiveCopyData(WId sender, quintptr dwData, QByteArray payload);

    // The input region (widget_paint.cpp): presses and drops land on the
    // window only where cells or shown child widgets are, elsewhere they reach
    // the desktop below; without a compositing manager the window is also seen
    // only there. Refreshed at most once per event-loop turn, after any repaint
    // request and whenever a child widget shows, hides, moves or resizes.
    void queueInputRegion();
    void refreshInputRegion();
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The cut watch (widget_clipboard.cpp): the member node whose file is at
    // path, or null; the caller holds the lock for reading.
    XHexagon* memberOfFile(const QString& path);

    // Removal (widget_remove.cpp): deletes a cell taken out of the list, on
    // the GUI thread, and forgets it in the window's records of cells.
    void discardTree(XHexagonTree* tree);

    PlatformCopyDataReceiver* m_pCopyDataReceiver = nullptr; // child of the window
    std::unique_ptr<XInputRegion> m_pInputRegion;
    bool m_bInputRegionQueued = false;
    // The cells' paint, runs of unchanged cells as one picture.
    std::unique_ptr<XCellStack> m_pCellStack;

    // Repaint requests (postUpdate, any thread). Until the window is first
    // shown none is kept: that show paints the whole window.
    std::atomic<bool> m_bEverShown{false};
    std::mutex m_pendingUpdatesMutex;
    QVector<QRect> m_pendingUpdates;

    // What sigAddNodeSuccess and sigSaveConfig tell the window, from any
    // thread: an added node (with its cell), or a save asked for. One queued
    // call runs all that are posted before it runs, in the order posted, each
    // as its own slot would. While a thread holds its reports (an add of a
    // dropped file: its node, then the save it asks for), they wait for the
    // end of the hold, which posts the call: one event for both, not two.
    struct Report
    {
        XHexagonTree* tree = nullptr;
        XHexagon* node = nullptr;
        bool save = false;
    };
    void postReport(const Report& report);
    void holdReports();
    void releaseReports();
    std::mutex m_pendingReportsMutex;
    QVector<Report> m_pendingReports;
    bool m_bReportsPosted = false; // under m_pendingReportsMutex
};
