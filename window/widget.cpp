#include "window/widget.h"

#include "carousel/xthirdstatuswidget.h"
#include "cells/nodeimages.h"
#include "cells/pathhelpers.h"
#include "cells/resourceimage.h"
#include "cells/xcellstack.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/cwidgetaction.h"
#include "dialogs/xfileprompt.h"
#include "dialogs/xlineedit.h"
#include "dialogs/xmsgautobox.h"
#include "dialogs/xmsgbox.h"
#include "dialogs/xqmenu.h"
#include "engine/bigicon.h"
#include "engine/xfilesystemwatcher.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "platform/platformcopydatareceiver.h"
#include "window/desktopgeometry.h"
#include "window/ui_widget.h"
#include "window/xinputregion.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>

namespace {

QRect primaryScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

Widget::Widget(bool createDefNode, int mainHandle, QWidget* parent)
    : QWidget(parent), ui(new Ui::Widget), m_nMainHandle(mainHandle),
      m_pInputRegion(std::make_unique<XInputRegion>()), m_pCellStack(std::make_unique<XCellStack>())
{
    ui->setupUi(this);
    loadNodeImages();
    setWindowTitle(QStringLiteral("zelnorFenrot"));
    // Sets up the icon machinery on the GUI thread; the icon itself is not needed.
    getBigIcon(QString());
    m_screenRect = primaryScreenGeometry();
    setGeometry(getDesktopRect());
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("Widget{background:rgb(255, 255, 255, 0%);}"));
    setMouseTracking(true);
    setAcceptDrops(true);

    initChildWidgets();
    initConnections();
    initConfig();
    writeLog(QStringLiteral("窗口初始化完成 ") + (createDefNode
                                                      ? QStringLiteral("createDefNode")
                                                      : QStringLiteral("not createDefNode")),
             LogLevel_Normal);

    if (m_xHexagonTreeList.isEmpty() && createDefNode) {
        // On the primary screen, centred, near its top. Not saved until changed.
        const QRect primary = getPrimaryScreenLocalRect();
        const QPointF centre(primary.left() + primary.width() / 2, primary.top() + 100);
        m_xHexagonTreeList.append(new XHexagonTree(QString(), this, centre));
    }
    writeLog("treeList size: " + QString::number(m_xHexagonTreeList.size()), LogLevel_Normal);

    // The native window exists from here on, so the host learns its id before
    // the window is shown, and messages addressed to it can be received.
    const WId ownId = winId();
    m_pCopyDataReceiver = new PlatformCopyDataReceiver(ownId, this);
    connect(m_pCopyDataReceiver, &PlatformCopyDataReceiver::sigCopyData, this,
            &Widget::receiveCopyData);
    if (m_nMainHandle != 0) {
        sendRemote(WId(quint32(m_nMainHandle)), 2,
                   getFileNameOfPath(QCoreApplication::applicationFilePath()) + ":" +
                       QString::number(ownId));
    }
    // Until a cell asks for a repaint, presses everywhere reach the desktop.
    queueInputRegion();
}

Widget::~Widget()
{
    // The field may still hold the focus: its end-of-edit signals must not
    // reach a window that is going.
    if (XLineEdit* edit = m_pNodeEdit.ifMade()) {
        edit->disconnect(this);
    }
    // A save still to take its text from this window takes it now.
    XNodeFileManager::settleWindowSaves(this, [this] { return buildConfigJson(); });
    m_pMenu.destroy();
    m_pThirdStatusWidget.destroy();
    delete ui;
}

void Widget::loadNodeImages()
{
    // Premultiplied once here, so painting never converts them again.
    auto load = [](const char* path) {
        const QImage image = readResourcePng(QString::fromLatin1(path));
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    g_rootNodeImage = load(":/images/imgs/rootnode.png");
    g_hoverLightImage = load(":/images/imgs/hoverlight.png");
    g_upPointImage = load(":/images/imgs/upPoint.png");
    g_downPointImage = load(":/images/imgs/downPoint.png");
}

void Widget::initChildWidgets()
{
    // The menu, the rename field and the carousel layer are made at their
    // first use (makeMenu, makeNodeEdit, makeCarouselLayer): built here, hidden,
    // they were about a quarter of a start without cells.

    // Started and stopped by the click rule; not single-shot.
    m_pClickTimer = new QTimer(this);

    m_pClipboard = QApplication::clipboard();
    connect(m_pClipboard, &QClipboard::changed, this, &Widget::xClipboardChanged);
    m_pFileWatcher = new XFileSystemWatcher(this);
    connect(m_pFileWatcher, &XFileSystemWatcher::sigFileChanged, this, &Widget::xFileChanged);
    connect(m_pFileWatcher, &XFileSystemWatcher::sigFileRenamed, this, &Widget::xFileRenamed);
}

XQMenu* Widget::makeMenu()
{
    // Seven rows of 35, put in at its first showing (addMenuRows); frameless
    // and translucent here, a popup each time it opens (contextMenuEvent).
    auto* menu = new XQMenu(this);
    menu->resize(207, 245);
    menu->initActions();
    menu->setWindowFlags(Qt::FramelessWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->hide();

    connect(menu->m_pNewNodeAction, &QAction::triggered, this, &Widget::newNodeAction);
    connect(menu->m_pRemoveNodeAction, &QAction::triggered, this, &Widget::removeNodeAction);
    connect(menu->m_pRenameNodeAction, &QAction::triggered, this,
            qOverload<bool>(&Widget::renameNode));
    connect(menu->m_pLockMoveNodeTreeAction, &QAction::triggered, this,
            &Widget::lockMoveNodeTreeAction);
    connect(menu->m_pCopyFileAction, &QAction::triggered, this, &Widget::copyFileAction);
    connect(menu->m_pCutFileAction, &QAction::triggered, this, &Widget::cutFileAction);
    connect(menu, &XQMenu::sigSetOpacityAdd, this, &Widget::sltSetBackgroundOpacity);
    connect(menu, &XQMenu::sigSetOpacitySubtract, this, &Widget::sltSetBackgroundOpacity);
    return menu;
}

XLineEdit* Widget::makeNodeEdit()
{
    auto* edit = new XLineEdit(this);
    edit->hide();
    QFont font = edit->font();
    font.setFamily(QStringLiteral("微软雅黑"));
    edit->setFont(font);
    edit->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 255);color:rgb(255,255,255);"));
    edit->setMaxLength(60);
    edit->setFrame(false);
    // Below the carousel layer, as when both were made with the window.
    if (QWidget* layer = m_pThirdStatusWidget.ifMade()) {
        edit->stackUnder(layer);
    }
    connect(edit, &QLineEdit::editingFinished, this, &Widget::nodeEditEditingFinished);
    connect(edit, &QLineEdit::returnPressed, this, &Widget::nodeEditReturnPressed);
    connect(edit, &XLineEdit::focusOut, this, &Widget::editFocusOut);
    return edit;
}

XThirdStatusWidget* Widget::makeCarouselLayer()
{
    auto* layer = new XThirdStatusWidget(this);
    connect(layer, &XThirdStatusWidget::sigHideThirdStatus, this, &Widget::xShowRootNode);
    layer->hideLayer();
    return layer;
}

void Widget::addMenuRows()
{
    // A row put in the menu is styled and reads its images there and then:
    // about a tenth of a start's work before its first frame, done here at
    // the first menu instead.
    if (!m_pMenu || !m_pMenu->actions().isEmpty()) {
        return;
    }
    m_pMenu->addAction(m_pMenu->m_pNewNodeAction);
    m_pMenu->addAction(m_pMenu->m_pOpacityAction);
    m_pMenu->addAction(m_pMenu->m_pRenameNodeAction);
    m_pMenu->addAction(m_pMenu->m_pLockMoveNodeTreeAction);
    m_pMenu->addAction(m_pMenu->m_pRemoveNodeAction);
    m_pMenu->addAction(m_pMenu->m_pCopyFileAction);
    m_pMenu->addAction(m_pMenu->m_pCutFileAction);
}

void Widget::initConnections()
{
    // The menu's and the rename field's own are made with them.
    connect(m_pClickTimer, &QTimer::timeout, this, &Widget::timeoutClickSlot);
    // The file engine shows the busy prompt while its jobs are queued or running.
    XNodeFileManager::setBusyPrompt(XFilePrompt::busyPrompt());

    // The pointers travel through the event queue as they are.
    qRegisterMetaType<XHexagon*>("XHexagon*");
    qRegisterMetaType<XHexagonTree*>("XHexagonTree*");
    // Queued even when emitted on the GUI thread: the file engine's worker
    // emits them too, and their slots must run where the window lives.
    connect(this, &Widget::sigDropEvent, this, &Widget::xdropEvent, Qt::QueuedConnection);
    // A save request and an added node are posted to the window's thread
    // as reports, in the order emitted (postReport); the save is marked due
    // at once on the emitting thread: a close may come before it is taken.
    connect(
        this, &Widget::sigSaveConfig, this,
        [this] {
            m_bSaveDue = true;
            postReport({nullptr, nullptr, true});
        },
        Qt::DirectConnection);
    connect(
        this, &Widget::sigAddNodeSuccess, this,
        [this](XHexagonTree* tree, XHexagon* node) {
            postReport({tree, node, false});
        },
        Qt::DirectConnection);
    // sigUpdate: repaint requests reach the window through postUpdate's own
    // queue, which gathers them (widget_paint.cpp).
    connect(this, &Widget::sigMsgBox, this, &Widget::xMsgBox, Qt::QueuedConnection);
    connect(this, &Widget::sigDeleteNode, this, &Widget::xDeleteNode, Qt::QueuedConnection);
}

namespace {

// How deep the calling thread is in holds of its reports.
thread_local int t_reportHolds = 0;

} // namespace

void Widget::postReport(const Report& report)
{
    std::lock_guard<std::mutex> locker(m_pendingReportsMutex);
    m_pendingReports.append(report);
    if (!m_bReportsPosted && t_reportHolds == 0) {
        m_bReportsPosted = true;
        QMetaObject::invokeMethod(this, &Widget::xtakeReports, Qt::QueuedConnection);
    }
}

void Widget::holdReports()
{
    ++t_reportHolds;
}

void Widget::releaseReports()
{
    if (--t_reportHolds > 0) {
        return;
    }
    std::lock_guard<std::mutex> locker(m_pendingReportsMutex);
    if (!m_bReportsPosted && !m_pendingReports.isEmpty()) {
        m_bReportsPosted = true;
        QMetaObject::invokeMethod(this, &Widget::xtakeReports, Qt::QueuedConnection);
    }
}

void Widget::xtakeReports()
{
    QVector<Report> reports;
    {
        std::lock_guard<std::mutex> locker(m_pendingReportsMutex);
        reports.swap(m_pendingReports);
        m_bReportsPosted = false;
    }
    for (const Report& report : qAsConst(reports)) {
        if (report.save) {
            xsaveConfig();
        } else {
            xAddNodeSuccess(report.tree, report.node);
        }
    }
}

QRect Widget::getDesktopRect()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(screen->geometry());
    }
    return virtualDesktopRect(primaryScreenGeometry(), screens,
                              QApplication::desktop()->geometry().size());
}

QRect Widget::getPrimaryScreenLocalRect()
{
    return QRect(mapFromGlobal(m_screenRect.topLeft()), m_screenRect.size());
}

XHexagon* Widget::hitNode(QPointF pos)
{
    for (XHexagonTree* tree : qAsConst(m_xHexagonTreeList)) {
        if (XHexagon* node = tree->hitNode(pos)) {
            return node;
        }
    }
    return nullptr;
}

bool Widget::showConfirmBox(QString text)
{
    XMsgBox box(this, text, 4);
    box.exec();
    return box.isRetry();
}

void Widget::showNodeEdit(QRect rect, QString text)
{
    if (!m_pNodeEdit) {
        return;
    }
    m_pNodeEdit->setText(text);
    m_pNodeEdit->setGeometry(rect);
    m_pNodeEdit->show();
    m_pNodeEdit->setFocus(Qt::OtherFocusReason);
}

void Widget::xMsgBox(QString strMsg)
{
    XMsgAutoBox box(this, strMsg, 2);
    box.exec();
}

void Widget::xShowRootNode(bool bShow)
{
    if (bShow) {
        // A layer not made yet is not shown either.
        if (XThirdStatusWidget* layer = m_pThirdStatusWidget.ifMade()) {
            layer->hideLayer();
        }
    } else {
        // Over the primary screen, in window coordinates.
        const QRect desktop = getDesktopRect();
        const QRect primary = primaryScreenGeometry();
        const QRect rect = desktop.contains(primary) ? primary.translated(-desktop.topLeft())
                                                     : QRect(QPoint(0, 0), m_screenRect.size());
        m_pThirdStatusWidget->showInRect(rect);
    }
    writeLog("Widget::xShowRootNode---bShow", LogLevel_Normal);
    update();
}

void Widget::closeEvent(QCloseEvent* event)
{
    if (m_nMenuLoops > 0) {
        // Asked for inside the menu's loop, which holds the lock for reading:
        // stopping the file engine would take it for writing on this thread,
        // and wait for a job that waits for it. The menu and the boxes it
        // opened are closed (a box closed so counts as cancelled), and the
        // close comes again once the menu has let go (contextMenuEvent).
        m_bCloseAfterMenu = true;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window->isVisible() && window->isModal()) {
                window->close();
            }
        }
        if (XQMenu* menu = m_pMenu.ifMade()) {
            menu->close();
        }
        event->ignore();
        return;
    }
    // The job in hand finishes and may still log, so the file engine goes
    // before the log. No lock is held here: that job may need the window's.
    stopFileEngine();
    XLogManager::releaseInstance();
    m_pMenu.destroy();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
    qDebug() << "closeEvent-----";
    QWidget::closeEvent(event);
}

void Widget::hideEvent(QHideEvent*) {}

void Widget::showEvent(QShowEvent* event)
{
    if (!m_bEverShown.exchange(true)) {
        // Cells changed while nothing was queued: this paint shows them, and
        // the input region follows them from here.
        queueInputRegion();
    }
    QWidget::showEvent(event);
}
