/*
 * Builds the style sheets the message boxes apply to their buttons and labels, each returned fresh
 * from a literal. Buttons draw an image as their background with no border and white 14-pixel
 * text.
 */
#include "dialogs/msgboxstyles.h"

// The pressed state repeats the default image, so only hovering swaps in the highlighted one.
QString msgOkButtonStyle()
{
    return QStringLiteral(
        "QPushButton{background:transparent;background-image:url(:/images/imgs/"
        "msg_ok_default.png);background-repeat:no-repeat;border:none;font-family:微软雅黑;"
        "font-size:14px;color:rgb(255,255,255);background-color:rgba(0, 0, 0, 0%);}"
        "QPushButton:pressed{background:transparent;background-image:url(:/images/imgs/"
        "msg_ok_default.png);background-repeat:no-repeat;border:none;font-family:微软雅黑;"
        "font-size:14px;color:rgb(255,255,255);background-color:rgba(0, 0, 0, 0%);}"
        "QPushButton:hover{background-image:url(:/images/imgs/msg_ok_hover.png);"
        "background-repeat:no-repeat;border:none;font-family:微软雅黑;font-size:14px;"
        "color:rgb(255,255,255);background-color:rgba(0, 0, 0, 0%);}");
}

// Same shape as the OK sheet, with the cancel images in each state.
QString msgCancelButtonStyle()
{
    return QStringLiteral(
        "QPushButton{background:transparent;background-image:url(:/images/imgs/"
        "msg_cancel_default.png);background-repeat:no-repeat;border:none;font-family:微软雅黑;"
        "font-size:14px;color:rgb(255,255,255);background-color:rgba(0, 0, 0, 0%);}"
        "QPushButton:pressed{background:transparent;background-image:url(:/images/imgs/"
        "msg_cancel_default.png);background-repeat:no-repeat;border:none;font-family:微软雅黑;"
        "font-size:14px;color:rgb(255,255,255);background-color:rgba(0, 0, 0, 0%);}"
        "QPushButton:hover{background-image:url(:/images/imgs/msg_cancel_hover.png);"
        "background-repeat:no-repeat;border:none;font-family:微软雅黑;font-size:14px;"
        "color:rgb(255,255,255);background-color:rgba(0, 0, 0, 0%);}");
}

// A bare property list with no selector applies to the widget it is set on, so callers can append
// their own rules to it.
QString msgLabelStyle()
{
    return QStringLiteral("font-family:微软雅黑;font-size:14px;color:rgb(255,255,255);"
                          "background-color:rgba(0, 0, 0, 0%);");
}
