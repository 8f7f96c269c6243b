#pragma once

class QWidget;

namespace Ui {

// The main window's form: object name, first size and title, all replaced
// while the window is built.
class Widget
{
public:
    void setupUi(QWidget* widget);
};

} // namespace Ui
