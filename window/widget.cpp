#include "window/widget.h"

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
