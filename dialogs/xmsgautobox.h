#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QPainter;
class QPushButton;

// The message box that sizes itself to its text, drawn with a nine-piece
// background so the image stretches without blurring its corners. Mode 2
// shows OK alone; any other mode OK and Cancel. Centred on the primary screen
// at its first paint after exec(), draggable with the left button.
class XMsgAutoBox : public QDialog
{
    Q_OBJECT

public:
    XMsgAutoBox(QWidget* parent, QString message, int mode);

    int exec() override;

    void loadBackground();
    // Draws the pixmap into (0, 0, width, height): corners of
    // cornerWidth x cornerHeight unscaled, edges and centre stretched.
    void drawNinePatch(QPainter* painter, const QPixmap& pixmap, int cornerWidth, int cornerHeight,
                       int width, int height);

public slots:
    void okBtnPressed(bool checked);
    void cancelBtnPressed(bool checked);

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
    QString m_strMsg;
    QPixmap m_bgPixmap;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
};
