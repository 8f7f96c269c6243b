#include "window/widget.h"

#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xlineedit.h"
#include "dialogs/xmsgautobox.h"
#include "dialogs/xmsgbox.h"
#include "engine/bigicon.h"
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

QImage g_rootNodeImage;
QImage g_hoverLightImage;
QImage g_upPointImage;
QImage g_downPointImage;

namespace {

QRect primaryScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

Widget::Widget(bool createDefNode, int mainHandle, QWidget* parent)
    : QWidget(parent), ui(new Ui::Widget), m_nMainHandle(mainHandle),
      m_pInputRegion(std::make_unique<XInputRegion>())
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
    // CONTEXT MENU (not built yet): delete m_pMenu when it still exists.
    // CAROUSEL (not built yet): delete m_pThirdStatusWidget.
    delete ui;
}

void Widget::loadNodeImages()
{
    // Premultiplied once here, so painting never converts them again.
    auto load = [](const char* path) {
        QImage image(QString::fromLatin1(path));
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    g_rootNodeImage = load(":/images/imgs/rootnode.png");
    g_hoverLightImage = load(":/images/imgs/hoverlight.png");
    g_upPointImage = load(":/images/imgs/upPoint.png");
    g_downPointImage = load(":/images/imgs/downPoint.png");
}

void Widget::initChildWidgets()
{
    // CONTEXT MENU (not built yet): the XQMenu, with the window as parent.

    m_pNodeEdit = new XLineEdit(this);
    m_pNodeEdit->hide();
    QFont font = m_pNodeEdit->font();
    font.setFamily(QStringLiteral("微软雅黑"));
    m_pNodeEdit->setFont(font);
    m_pNodeEdit->setStyleSheet(
        QStringLiteral("background: rgba(0, 0, 0, 255);color:rgb(255,255,255);"));
    m_pNodeEdit->setMaxLength(60);
    m_pNodeEdit->setFrame(false);

    // Started and stopped by the click rule; not single-shot.
    m_pClickTimer = new QTimer(this);

    m_pClipboard = QApplication::clipboard();
    // CLIPBOARD (not built yet): m_pClipboard's changed() to xClipboardChanged.
    // CUT-FILE WATCHER (not built yet): the XFileSystemWatcher, child of the
    // window, its sigFileChanged to xFileChanged.
    // CAROUSEL (not built yet): the XThirdStatusWidget, child of the window,
    // its sigHideThirdStatus to xShowRootNode, then hidden with hideLayer.
}

void Widget::initConnections()
{
    // CONTEXT MENU (not built yet): the six rows' triggered(bool) to
    // newNodeAction, removeNodeAction, renameNode, lockMoveNodeTreeAction,
    // copyFileAction and cutFileAction; sigSetOpacityAdd and
    // sigSetOpacitySubtract to sltSetBackgroundOpacity.
    // CELL COMMANDS (not built yet): the rename field's editingFinished(),
    // returnPressed() and focusOut(QFocusEvent*) to nodeEditEditingFinished,
    // nodeEditReturnPressed and editFocusOut.

    connect(m_pClickTimer, &QTimer::timeout, this, &Widget::timeoutClickSlot);

    // The pointers travel through the event queue as they are.
    qRegisterMetaType<XHexagon*>("XHexagon*");
    qRegisterMetaType<XHexagonTree*>("XHexagonTree*");
    // Queued even when emitted on the GUI thread: the file engine's worker
    // emits them too, and their slots must run where the window lives.
    connect(this, &Widget::sigDropEvent, this, &Widget::xdropEvent, Qt::QueuedConnection);
    connect(this, &Widget::sigSaveConfig, this, &Widget::xsaveConfig, Qt::QueuedConnection);
    // sigUpdate: repaint requests reach the window through postUpdate's own
    // queue, which gathers them (widget_paint.cpp).
    connect(this, &Widget::sigMsgBox, this, &Widget::xMsgBox, Qt::QueuedConnection);
    connect(this, &Widget::sigAddNodeSuccess, this, &Widget::xAddNodeSuccess, Qt::QueuedConnection);
    // REMOVING NODES (not built yet): sigDeleteNode to xDeleteNode, queued.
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
    // CAROUSEL (not built yet): true hides the layer (hideLayer); false shows
    // it over the primary screen in window coordinates (showInRect).
    Q_UNUSED(bShow);
    writeLog("Widget::xShowRootNode---bShow", LogLevel_Normal);
    update();
}

void Widget::closeEvent(QCloseEvent* event)
{
    // The job in hand finishes and may still log, so the file engine goes
    // before the log. No lock is held here: that job may need the window's.
    XNodeFileManager::releaseInstance();
    XLogManager::releaseInstance();
    // CONTEXT MENU (not built yet): delete m_pMenu and clear it.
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
