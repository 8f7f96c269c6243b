#pragma once

#include "dialogs/xmsgboxbase.h"

#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;

// The message box that sizes itself to its text, drawn with a nine-piece
// background so the image stretches without blurring its corners. Mode 2
// shows OK alone; any other mode OK and Cancel.
class XMsgAutoBox : public XMsgBoxBase
{
    Q_OBJECT

public:
    XMsgAutoBox(QWidget* parent, QString message, int mode);

    void loadBackground();
    // Draws the pixmap into (0, 0, width, height): corners of
    // cornerWidth x cornerHeight unscaled, edges and centre stretched.
    void drawNinePatch(QPainter* painter, const QPixmap& pixmap, int cornerWidth, int cornerHeight,
                       int width, int height);

public slots:
    void okBtnPressed(bool checked);
    void cancelBtnPressed(bool checked);

protected:
    void paintBackground(QPainter* painter) override;

private:
    QString m_strMsg;
    QPixmap m_bgPixmap;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
};
