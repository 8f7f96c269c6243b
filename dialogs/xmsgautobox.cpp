/*
 * Builds a message box whose size follows its label: the label is sized to its text, the box grows
 * around it with fixed margins, and the buttons sit in a row below it. The background pixmap is
 * loaded once and drawn in nine pieces by paintBackground, which the base class calls on each
 * paint. The buttons close the dialog through accept or reject.
 */
#include "dialogs/xmsgautobox.h"

#include "dialogs/msgboxstyles.h"
#include "log/xlogmanager.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <qdrawutil.h>

#include <algorithm>

XMsgAutoBox::XMsgAutoBox(QWidget* parent, QString message, int mode)
    : XMsgBoxBase(parent), m_strMsg(message)
{
    loadBackground();

    m_pLabel = new QLabel(m_strMsg, this);
    m_pLabel->setStyleSheet(msgLabelStyle());
    m_pLabel->adjustSize();
    const int lw = m_pLabel->width();
    const int lh = m_pLabel->height();

    // Example: a 100x20 label gives a 184x106 box, since 140 is under the 184 minimum; the buttons
    // then sit at y 60, OK at x 10 and Cancel at x 102, each centred in its half.
    const int w = std::max(lw + 40, 184);
    const int h = std::max(lh + 86, 92);
    resize(w, h);
    m_pLabel->setGeometry(20, 20, lw, lh);

    const int buttonY = lh + 40;
    m_pOkBtn = new QPushButton(QStringLiteral("确定"), this);
    m_pOkBtn->setGeometry((w / 2 - 72) / 2, buttonY, 72, 26);
    m_pOkBtn->setStyleSheet(msgOkButtonStyle());
    m_pCancelBtn = new QPushButton(QStringLiteral("取消"), this);
    m_pCancelBtn->setGeometry(w / 2 + (w / 2 - 72) / 2, buttonY, 72, 26);
    m_pCancelBtn->setStyleSheet(msgCancelButtonStyle());
    if (mode == 2) {
        // Centred under the label, which for a narrow text is left of the
        // box's centre.
        m_pCancelBtn->hide();
        m_pOkBtn->setGeometry(20 + (lw - 72) / 2, buttonY, 72, 26);
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &XMsgAutoBox::okBtnPressed);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &XMsgAutoBox::cancelBtnPressed);
}

void XMsgAutoBox::loadBackground()
{
    const QString path = QStringLiteral(":/images/imgs/msg_bg.png");
    // On failure the pixmap stays null, which drawNinePatch skips, so the box paints nothing
    // behind its widgets.
    if (!m_bgPixmap.load(path)) {
        writeLog("XMsgAutoBox background image missing: " + path, LogLevel_Warning);
    }
}

void XMsgAutoBox::okBtnPressed(bool checked)
{
    Q_UNUSED(checked);
    accept();
}

void XMsgAutoBox::cancelBtnPressed(bool checked)
{
    Q_UNUSED(checked);
    reject();
}

void XMsgAutoBox::drawNinePatch(QPainter* painter, const QPixmap& pixmap, int cornerWidth,
                                int cornerHeight, int width, int height)
{
    const int a = cornerWidth;
    const int b = cornerHeight;
    // A missing image, or one or a target too small for its corners, leaves
    // nothing sensible to stretch.
    if (pixmap.isNull() || pixmap.width() <= 2 * a || pixmap.height() <= 2 * b || width <= 2 * a ||
        height <= 2 * b) {
        return;
    }
    // The edges and the centre stretch unsmoothed, whatever the painter's hints.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    // Turned off only for this call and restored after it, so later drawing with this painter
    // keeps the caller's hint.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    qDrawBorderPixmap(painter, QRect(0, 0, width, height), QMargins(a, b, a, b), pixmap);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void XMsgAutoBox::paintBackground(QPainter* painter)
{
    // Keeps 5x5 corners sharp; with a 20-pixel-wide image, for example, the 10-pixel top and
    // bottom strips stretch to 174 pixels across a 184-wide box.
    drawNinePatch(painter, m_bgPixmap, 5, 5, width(), height());
}
