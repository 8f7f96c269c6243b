#pragma once

#include "dialogs/xmsgboxbase.h"

#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;

// The fixed-size message box: type 2 OK; type 4 Retry and Cancel; any other
// type OK and Cancel. exec() gives Accepted after OK or Retry, Rejected after
// Cancel or Escape.
class XMsgBox : public XMsgBoxBase
{
    Q_OBJECT

public:
    XMsgBox(QWidget* parent, QString text, int type);

    // True only when Retry closed the box.
    bool isRetry() const { return m_bRetry; }

    void loadBackground();

public slots:
    void okBtnPressed(bool checked);
    void cancelBtnPressed(bool checked);
    void retryBtnPressed(bool checked);

protected:
    void paintBackground(QPainter* painter) override;

private:
    QPixmap m_bgPixmap;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
    QPushButton* m_pRetryBtn = nullptr;
    bool m_bRetry = false;
};
