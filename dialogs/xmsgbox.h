#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;

// The fixed-size message box: type 2 OK; type 4 Retry and Cancel; any other
// type OK and Cancel. Frameless and translucent, centred on the primary
// screen at its first paint after exec(), draggable with the left button.
class XMsgBox : public QDialog
{
    Q_OBJECT

public:
    XMsgBox(QWidget* parent, QString text, int type);

    // Accepted after OK or Retry, Rejected after Cancel or Escape.
    int exec() override;
    // True only when Retry closed the box.
    bool isRetry() const { return m_bRetry; }

    void loadBackground();

public slots:
    void okBtnPressed(bool checked);
    void cancelBtnPressed(bool checked);
    void retryBtnPressed(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_screenRect;
    bool m_bCenterOnPaint = false;
    bool m_bDragging = false;
    QPoint m_dragOffset;
    QPixmap m_bgPixmap;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
    QPushButton* m_pRetryBtn = nullptr;
    bool m_bRetry = false;
};
