#include "carousel/xthirdstatusiteminfownd.h"

#include "carousel/ui_xthirdstatusiteminfownd.h"

#include <QLabel>
#include <QVBoxLayout>

XThirdstatusItemInfoWnd::XThirdstatusItemInfoWnd(QWidget* parent)
    : QWidget(parent), ui(new Ui::thirdstatusIteminfownd)
{
    ui->setupUi(this);
    setFixedHeight(100);
    // The row of labels sits at the bottom of the 100-pixel strip.
    ui->verticalLayout->setContentsMargins(0, 81, 0, 0);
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
