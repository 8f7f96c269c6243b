/*
 * Builds the context menu's rows as widget actions and keeps the opacity percentage the second row
 * shows. initActions creates the rows in order. Most go through initCommandRow, which puts an
 * optional icon and a text label on a CWidgetAction; the opacity row instead gets a framed box
 * with minus and plus buttons around a percentage label. The visibility setters change both an
 * action and its row widget, and the two text setters reach labels kept from construction.
 * m_dOpacity holds a percentage: setOpacityValue writes it silently, while the step slots move it
 * by 10 and emit the new fraction.
 */
#include "dialogs/xqmenu.h"

#include "cells/resourceimage.h"
#include "dialogs/cwidgetaction.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidgetAction>

namespace {

const char kRowTextStyle[] = "QLabel{color: #FFFFFF; font-family:Microsoft YaHei; font-size:14px;}";
const char kOpacityTextStyle[] =
    "QLabel{color: white; font-family:Microsoft YaHei;font-size:14px;text-align:center}";

// Pressed reuses the hover image, so a click shows no third look.
QString stepButtonStyle(const QString& normal, const QString& hover)
{
    return "QPushButton{border-image:url(" + normal +
           ");border-top:0px;border-bottom:0px;border-left:0px;border-right:0px;}"
           "QPushButton:hover{border-image:url(" +
           hover + ");}QPushButton:pressed{border-image:url(" + hover + ");}";
}

QPushButton* stepButton(QWidget* box, const QRect& geometry, const QString& normal,
                        const QString& hover)
{
    auto* button = new QPushButton(box);
    button->setGeometry(geometry);
    // The fixed 25x25 size matches the geometry given, so each button fills its slot in the 110x25
    // box.
    button->setFixedSize(25, 25);
    button->setIconSize(QSize(25, 25));
    button->setStyleSheet(stepButtonStyle(normal, hover));
    return button;
}

void separator(QWidget* box, const QRect& geometry)
{
    // A thin vertical rule that sets the percentage label apart from a step button.
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::VLine);
    line->setGeometry(geometry);
    line->setStyleSheet(QStringLiteral("QFrame{background-color:rgb(220,220,220)}"));
}

} // namespace

XQMenu::XQMenu(QWidget* parent) : QMenu(parent)
{
    // A translucent dark background with a 1-pixel blue border around the whole menu.
    setStyleSheet(QStringLiteral(
        "QMenu{margin:0px 0px;padding 0px 0px;text-align: center;color:white;"
        "background-color:rgba(14, 24, 41, 80%);"
        "border: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop: 0 rgb(63, 151, 255), "
        "stop: 1 rgba(63, 151, 255))}"));
}

void XQMenu::initActions()
{
    initNewNodeAction();
    initOpacityAction();
    initRenameNodeAction();
    initLockMoveNodeTreeAction();
    initRemoveNodeAction();
    initCopyFileAction();
    initCutFileAction();
}

QLabel* XQMenu::initCommandRow(QWidgetAction** action, CWidgetAction** widget, const QString& text,
                               const QString& iconPath)
{
    *action = new QWidgetAction(this);
    // Handed to the action below, which owns it from then on.
    *widget = new CWidgetAction(nullptr);
    // A row with an icon puts it at (5,7). The label always starts at x 30, and sits one pixel
    // lower when there is no icon.
    if (!iconPath.isEmpty()) {
        const QPixmap pixmap = QPixmap::fromImage(readResourcePng(iconPath));
        auto* icon = new QLabel(*widget);
        icon->setFixedSize(20, 20);
        icon->setPixmap(pixmap);
        icon->setGeometry(5, 7, 20, 20);
    }
    auto* label = new QLabel(*widget);
    label->setText(text);
    label->setStyleSheet(QLatin1String(kRowTextStyle));
    label->setGeometry(iconPath.isEmpty() ? QRect(30, 8, 70, 19) : QRect(30, 7, 70, 19));
    (*action)->setDefaultWidget(*widget);
    // Returned so callers that relabel the row later can keep a pointer to it.
    return label;
}

void XQMenu::initNewNodeAction()
{
    initCommandRow(&m_pNewNodeAction, &m_pNewNodeWidget, QStringLiteral("新建收纳格"),
                   QStringLiteral(":/images/imgs/newGrid_default.png"));
}

void XQMenu::initOpacityAction()
{
    // Built by hand because this row holds a box of controls instead of a single label; the row
    // widget again passes to the action at the end.
    m_pOpacityAction = new QWidgetAction(this);
    m_pOpacityWidget = new CWidgetAction(nullptr);

    auto* title = new QLabel(m_pOpacityWidget);
    title->setText(QStringLiteral("透明度"));
    title->setStyleSheet(QLatin1String(kOpacityTextStyle));
    title->setGeometry(30, 8, 42, 19);

    auto* box = new QWidget(m_pOpacityWidget);
    // The box spans x 80 to 190 of the row. In box coordinates, minus is at 0, a separator at 28,
    // the percentage label from 35 to 73, another separator at 78 and plus at 80.
    box->setGeometry(80, 5, 110, 25);
    box->setStyleSheet(
        QStringLiteral(".QWidget{border-image:url(:/images/imgs/opacity_background.png)}"));

    QPushButton* minus = stepButton(box, QRect(0, 0, 25, 25),
                                    QStringLiteral(":/images/imgs/subtract_opactiy_defalut.png"),
                                    QStringLiteral(":/images/imgs/subtract_opacity_hover.png"));
    connect(minus, &QPushButton::clicked, this, &XQMenu::sltSetOpacitySubtract);
    separator(box, QRect(28, 5, 2, 15));

    m_pOpacityLabel = new QLabel(box);
    // Starts at 100%, matching m_dOpacity's initial value.
    m_pOpacityLabel->setText(QStringLiteral("100%"));
    m_pOpacityLabel->setStyleSheet(QLatin1String(kOpacityTextStyle));
    m_pOpacityLabel->setGeometry(35, 3, 38, 19);

    separator(box, QRect(78, 5, 2, 15));
    QPushButton* plus = stepButton(box, QRect(80, 0, 25, 25),
                                   QStringLiteral(":/images/imgs/add_opactiy_defalut.png"),
                                   QStringLiteral(":/images/imgs/add_opacity_hover.png"));
    connect(plus, &QPushButton::clicked, this, &XQMenu::sltSetOpacityAdd);

    m_pOpacityAction->setDefaultWidget(m_pOpacityWidget);
}

void XQMenu::initRenameNodeAction()
{
    initCommandRow(&m_pRenameNodeAction, &m_pRenameNodeWidget, QStringLiteral("重命名"), QString());
}

void XQMenu::initLockMoveNodeTreeAction()
{
    m_pLockMoveNodeTreeLabel =
        initCommandRow(&m_pLockMoveNodeTreeAction, &m_pLockMoveNodeTreeWidget,
                       QStringLiteral("固定于此"), QString());
}

void XQMenu::initRemoveNodeAction()
{
    m_pRemoveNodeLabel =
        initCommandRow(&m_pRemoveNodeAction, &m_pRemoveNodeWidget, QStringLiteral("解散收纳格"),
                       QStringLiteral(":/images/imgs/removeGrid_default.png"));
}

void XQMenu::initCopyFileAction()
{
    initCommandRow(&m_pCopyFileAction, &m_pCopyFileWidget, QStringLiteral("复制"), QString());
}

void XQMenu::initCutFileAction()
{
    initCommandRow(&m_pCutFileAction, &m_pCutFileWidget, QStringLiteral("剪切"), QString());
}

void XQMenu::setNewNodeActionVisible(bool visible)
{
    // Both change together so the row widget follows its action.
    m_pNewNodeAction->setVisible(visible);
    m_pNewNodeWidget->setVisible(visible);
}

void XQMenu::setOpacityActionVisible(bool visible)
{
    m_pOpacityAction->setVisible(visible);
    m_pOpacityWidget->setVisible(visible);
}

void XQMenu::setRenameNodeActionVisible(bool visible)
{
    m_pRenameNodeAction->setVisible(visible);
    m_pRenameNodeWidget->setVisible(visible);
}

void XQMenu::setLockMoveNodeTreeActionVisible(bool visible)
{
    m_pLockMoveNodeTreeAction->setVisible(visible);
    m_pLockMoveNodeTreeWidget->setVisible(visible);
}

void XQMenu::setCopyFileActionVisible(bool visible)
{
    m_pCopyFileAction->setVisible(visible);
    m_pCopyFileWidget->setVisible(visible);
}

void XQMenu::setCutFileActionVisible(bool visible)
{
    m_pCutFileAction->setVisible(visible);
    m_pCutFileWidget->setVisible(visible);
}

void XQMenu::setLockMoveNodeTreeActionText(QString text)
{
    m_pLockMoveNodeTreeLabel->setText(text);
}

void XQMenu::setRemoveNodeActionText(QString text)
{
    m_pRemoveNodeLabel->setText(text);
}

void XQMenu::setOpacityValue(double fraction)
{
    // Example: 0.5 becomes 50, shown as 50%. Nothing is clamped, so a value outside 30 to 100
    // shows as given, and the step slots move from there.
    m_dOpacity = fraction * 100;
    setOpacityText(QString("%1%").arg(m_dOpacity));
}

void XQMenu::setOpacityText(QString text)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    m_pOpacityLabel->setFont(font);
    // The new style sheet has no font rules, so the font set just above takes effect; a style
    // sheet font would override it.
    m_pOpacityLabel->setStyleSheet(
        QStringLiteral("QLabel{color:rgb(255,255,255);text-align:center}"));
    m_pOpacityLabel->setAlignment(Qt::AlignCenter);
    m_pOpacityLabel->setText(text);
}

void XQMenu::sltSetOpacitySubtract()
{
    // Example: at 40, one click gives 30 and emits 0.3; a second click gives 20, which is below
    // 30, so nothing changes. Starting from 35, the floor is 35, since 25 is refused.
    const double value = m_dOpacity - 10;
    if (value < 30) {
        return;
    }
    m_dOpacity = value;
    emit sigSetOpacitySubtract(value / 100);
    // The label updates after the signal, and only when the value changed.
    setOpacityText(QString("%1%").arg(m_dOpacity));
}

void XQMenu::sltSetOpacityAdd()
{
    // Example: 90 becomes 100 and emits 1.0; at 100, the next click would give 110 and is ignored.
    const double value = m_dOpacity + 10;
    if (value > 100) {
        return;
    }
    m_dOpacity = value;
    emit sigSetOpacityAdd(value / 100);
    setOpacityText(QString("%1%").arg(m_dOpacity));
}
