#include "window/widget.h"

#include "cells/xhexagontree.h"
#include "dialogs/xlineedit.h"
#include "dialogs/xmsgautobox.h"
#include "dialogs/xmsgbox.h"
#include "log/xlogmanager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>

QImage g_rootNodeImage;
QImage g_hoverLightImage;
QImage g_upPointImage;
QImage g_downPointImage;

Widget::Widget(bool createDefNode, int mainHandle, QWidget* parent)
    : QWidget(parent), m_nMainHandle(mainHandle)
{
    Q_UNUSED(createDefNode);
    loadNodeImages();
    // Queued even on the GUI thread: workers post repaints through the same
    // signal, and the slot must always run where the widget lives.
    connect(this, &Widget::sigUpdate, this, &Widget::xupdate, Qt::QueuedConnection);
}

Widget::~Widget() = default;

void Widget::loadNodeImages()
{
    g_rootNodeImage = QImage(QStringLiteral(":/images/imgs/rootnode.png"));
    g_hoverLightImage = QImage(QStringLiteral(":/images/imgs/hoverlight.png"));
    g_upPointImage = QImage(QStringLiteral(":/images/imgs/upPoint.png"));
    g_downPointImage = QImage(QStringLiteral(":/images/imgs/downPoint.png"));
}

void Widget::postUpdate(QRect rc)
{
    emit sigUpdate(rc);
}

void Widget::xupdate(QRect rc)
{
    update(rc);
}

QRect Widget::getDesktopRect()
{
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() <= 1) {
        return primary;
    }
    int left = 0;
    int top = 0;
    for (const QScreen* screen : screens) {
        left = qMin(left, screen->geometry().left());
        top = qMin(top, screen->geometry().top());
    }
    return QRect(QPoint(left, top), QApplication::desktop()->geometry().size());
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

// Placeholders until the window's painting and closing are built.
void Widget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

void Widget::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
}

void Widget::hideEvent(QHideEvent*) {}

void Widget::xMsgBox(QString strMsg)
{
    XMsgAutoBox box(this, strMsg, 2);
    box.exec();
}

void Widget::xShowRootNode(bool bShow)
{
    Q_UNUSED(bShow);
    writeLog("Widget::xShowRootNode---bShow", LogLevel_Normal);
    update();
}
