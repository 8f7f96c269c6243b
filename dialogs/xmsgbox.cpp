/*
 * Builds a message box whose size comes from its background image. A vertical layout holds the
 * centred label above a row of one or two buttons, chosen by type. Each button closes the dialog
 * through accept or reject, and Retry also sets a flag the caller reads with isRetry after exec
 * returns. The base class calls paintBackground on each paint.
 */
#include "dialogs/xmsgbox.h"

#include "dialogs/msgboxstyles.h"
#include "log/xlogmanager.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kBackground = QStringLiteral(":/images/imgs/msg_bg.png");
// The background image's size; the box keeps it when the image is missing.
constexpr QSize kBackgroundSize(222, 122);

QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& style)
{
    auto* button = new QPushButton(caption, parent);
    // A fixed size keeps the layout from stretching the buttons across the row.
    button->setFixedSize(72, 26);
    button->setStyleSheet(style);
    return button;
}

} // namespace

XMsgBox::XMsgBox(QWidget* parent, QString text, int type) : XMsgBoxBase(parent)
{
    loadBackground();

    m_pLabel = new QLabel(text, this);
    m_pLabel->setStyleSheet(msgLabelStyle() + "border:0px solid #ff0000;");
    m_pLabel->setAlignment(Qt::AlignCenter);
    // Measured at 14 points but drawn at 14 pixels: the label is larger than
    // its text, which sits centred in it.
    QFont measureFont(QStringLiteral("微软雅黑"));
    measureFont.setPointSize(14);
    const QRect textRect = QFontMetrics(measureFont).boundingRect(text);
    // Fixing the label's size keeps the layout from shrinking or widening it to fit the box.
    m_pLabel->setFixedSize(textRect.width(), textRect.height());

    auto* layout = new QVBoxLayout;
    // The layout reads the negative right and bottom margins as the style's
    // default ones.
    layout->setContentsMargins(5, 5, -5, -5);
    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->addWidget(m_pLabel, 132);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(textRow);
    layout->addLayout(buttonRow);
    setLayout(layout);

    // Types other than 2 and 4, including zero and negative values, get the OK and Cancel pair.
    if (type == 2) {
        m_pOkBtn = makeButton(this, QStringLiteral("确定"), msgOkButtonStyle());
        buttonRow->addWidget(m_pOkBtn, 132);
        connect(m_pOkBtn, &QPushButton::clicked, this, &XMsgBox::okBtnPressed);
    } else if (type == 4) {
        m_pRetryBtn = makeButton(this, QStringLiteral("重试"), msgOkButtonStyle());
        m_pCancelBtn = makeButton(this, QStringLiteral("取消"), msgCancelButtonStyle());
        buttonRow->addWidget(m_pRetryBtn, 0);
        buttonRow->addWidget(m_pCancelBtn, 0);
        connect(m_pRetryBtn, &QPushButton::clicked, this, &XMsgBox::retryBtnPressed);
        connect(m_pCancelBtn, &QPushButton::clicked, this, &XMsgBox::cancelBtnPressed);
    } else {
        m_pOkBtn = makeButton(this, QStringLiteral("确定"), msgOkButtonStyle());
        m_pCancelBtn = makeButton(this, QStringLiteral("取消"), msgCancelButtonStyle());
        buttonRow->addWidget(m_pOkBtn, 0);
        buttonRow->addWidget(m_pCancelBtn, 0);
        connect(m_pOkBtn, &QPushButton::clicked, this, &XMsgBox::okBtnPressed);
        connect(m_pCancelBtn, &QPushButton::clicked, this, &XMsgBox::cancelBtnPressed);
    }
}

void XMsgBox::loadBackground()
{
    // load leaves the pixmap null on failure, and the check below relies on that.
    m_bgPixmap.load(kBackground);
    if (m_bgPixmap.isNull()) {
        writeLog("XMsgBox background image missing: " + kBackground, LogLevel_Warning);
        // Without the image, the fallback size still gives the layout room, and paintBackground
        // then has nothing to draw.
        resize(kBackgroundSize);
        return;
    }
    resize(m_bgPixmap.size());
}

void XMsgBox::okBtnPressed(bool checked)
{
    Q_UNUSED(checked);
    accept();
}

void XMsgBox::cancelBtnPressed(bool checked)
{
    Q_UNUSED(checked);
    reject();
}

void XMsgBox::retryBtnPressed(bool checked)
{
    Q_UNUSED(checked);
    accept();
    // The flag is set after accept. This works because exec returns only once this slot hands
    // control back to its event loop, so the flag is in place before the caller can read it.
    m_bRetry = true;
}

void XMsgBox::paintBackground(QPainter* painter)
{
    // Scales the whole image to the box, so the background stretches when the box's size differs
    // from the image's.
    painter->drawPixmap(QRect(0, 0, width(), height()), m_bgPixmap, m_bgPixmap.rect());
}
