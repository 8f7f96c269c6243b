/*
 * Fills the strip's name, format and size labels from a hovered card's report and then shows the
 * strip; the view's clear signal, wired in the layer, hides it again.
 */
#include "carousel/xthirdstatusiteminfownd.h"

#include "carousel/ui_xthirdstatusiteminfownd.h"

#include <QLabel>

XThirdstatusItemInfoWnd::XThirdstatusItemInfoWnd(QWidget* parent)
    : QWidget(parent), ui(new Ui::thirdstatusIteminfownd)
{
    ui->setupUi(this);
}

XThirdstatusItemInfoWnd::~XThirdstatusItemInfoWnd()
{
    delete ui;
}

void XThirdstatusItemInfoWnd::onItemInfo(const QString& text, const QString& format,
                                         const QString& size)
{
    ui->labelNameVal->setText(text);
    ui->labelFormatVal->setText(format);
    ui->labelSizeVal->setText(size);
    show();
}
