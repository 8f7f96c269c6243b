#pragma once

#include <QWidget>

namespace Ui {
class thirdstatusIteminfownd;
}

// The strip along the layer's top edge that names the hovered card's file,
// its format and its size.
class XThirdstatusItemInfoWnd : public QWidget
{
    Q_OBJECT

public:
    explicit XThirdstatusItemInfoWnd(QWidget* parent);
    ~XThirdstatusItemInfoWnd() override;

    Ui::thirdstatusIteminfownd* form() const { return ui; }

public slots:
    void onItemInfo(const QString& text, const QString& format, const QString& size);

private:
    Ui::thirdstatusIteminfownd* ui; // owned
};
