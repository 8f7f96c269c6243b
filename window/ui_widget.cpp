/*
 * Applies the main window's default form settings: object name, a 400 by 300 size and a translated
 * title.
 */
#include "window/ui_widget.h"

#include <QCoreApplication>
#include <QWidget>

void Ui::Widget::setupUi(QWidget* widget)
{
    widget->setObjectName(QStringLiteral("Widget"));
    widget->resize(400, 300);
    widget->setWindowTitle(QCoreApplication::translate("Widget", "Widget"));
}
