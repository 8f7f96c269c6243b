/*
 * Holds pointers to the info strip's layouts, spacers and labels. All are null until setupUi
 * creates them as children of the given widget, which then owns them; the form declares no
 * destructor of its own.
 */
#pragma once

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The info strip's form: one centred row of name, format and size.
class thirdstatusIteminfownd
{
public:
    void setupUi(QWidget* widget);

    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBoxMain = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QLabel* labelName = nullptr;
    QLabel* labelNameVal = nullptr;
    QLabel* labelSplit1 = nullptr;
    QLabel* labelFormat = nullptr;
    QLabel* labelFormatVal = nullptr;
    QLabel* labelSplit2 = nullptr;
    QLabel* labelSize = nullptr;
    QLabel* labelSizeVal = nullptr;
    QSpacerItem* horizontalSpacer2 = nullptr;
};

} // namespace Ui
