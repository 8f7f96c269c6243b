/*
 * Builds the info strip's form by hand. It is a widget fixed at 100 pixels high whose vertical
 * layout holds a 19-pixel borderless group box at the bottom. The box holds one row of key and
 * value label pairs for name, format and size, split by bordered separator labels and centred
 * between two expanding spacers. setupUi creates every child, stores it in the form's pointers,
 * sets the key texts and then connects slots by name, so it must run before any pointer is used.
 */
#include "carousel/ui_xthirdstatusiteminfownd.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Builds a label stylesheet in which only the colour varies, so key and value labels differ just
// in their alpha.
QString labelStyle(const char* colour)
{
    return QStringLiteral(".QLabel{color:%1;font:14px \"微软雅黑\";text-align: center;"
                          "letter-spacing: 0;}")
        .arg(QLatin1String(colour));
}

// A fixedWidth above zero pins both the minimum and the maximum width, so keys (42) and splits
// (61) keep their width, while values, passed 0, size to their text.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& style, int fixedWidth)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    if (fixedWidth > 0) {
        label->setMinimumWidth(fixedWidth);
        label->setMaximumWidth(fixedWidth);
    }
    label->setStyleSheet(style);
    return label;
}

} // namespace

void Ui::thirdstatusIteminfownd::setupUi(QWidget* widget)
{
    // Keeps a name the caller has already set; only an unnamed widget gets the form's name.
    if (widget->objectName().isEmpty()) {
        widget->setObjectName(QStringLiteral("thirdstatusIteminfownd"));
    }
    widget->resize(867, 100);
    widget->setFixedHeight(100);
    widget->setStyleSheet(QString());

    // The row of labels sits at the bottom of the 100-pixel strip.
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    // A top margin of 81 plus the 19-pixel group box fills the strip's 100 pixels exactly.
    verticalLayout->setContentsMargins(0, 81, 0, 0);

    groupBoxMain = new QGroupBox(widget);
    groupBoxMain->setObjectName(QStringLiteral("groupBoxMain"));
    groupBoxMain->setMinimumHeight(19);
    groupBoxMain->setMaximumHeight(19);
    // A group box takes its contents margins from its style when its sheet
    // arrives. Unpolished under the application's sheet it would keep the
    // native frame's margins instead, squeezing the labels into 10 of the
    // row's 19 pixels, so it is polished first.
    groupBoxMain->ensurePolished();
    groupBoxMain->setStyleSheet(QStringLiteral(".QGroupBox{border:0px;background:transparent;}"));

    horizontalLayout = new QHBoxLayout(groupBoxMain);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    const QString keyStyle = labelStyle("rgba(255, 255, 255, 128)");
    const QString valueStyle = labelStyle("rgba(255, 255, 255,255)");
    // Split labels carry no text and show only a 1-pixel left border with 30-pixel margins on each
    // side: 30 + 1 + 30 = 61, their fixed width.
    const QString splitStyle = QStringLiteral(
        ".QLabel{margin:0px 30px 0px 30px;border-left:1px solid rgba(255, 255, 255, 128);"
        "border-right:0px;border-top:0px;border-bottom:0px;}");

    // The two expanding spacers share the spare width equally, which centres the row whatever the
    // value texts' lengths.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    labelName = makeLabel(groupBoxMain, "labelName", keyStyle, 42);
    horizontalLayout->addWidget(labelName);
    labelNameVal = makeLabel(groupBoxMain, "labelNameVal", valueStyle, 0);
    horizontalLayout->addWidget(labelNameVal);
    labelSplit1 = makeLabel(groupBoxMain, "labelSplit1", splitStyle, 61);
    horizontalLayout->addWidget(labelSplit1);
    labelFormat = makeLabel(groupBoxMain, "labelFormat", keyStyle, 42);
    horizontalLayout->addWidget(labelFormat);
    labelFormatVal = makeLabel(groupBoxMain, "labelFormatVal", valueStyle, 0);
    horizontalLayout->addWidget(labelFormatVal);
    labelSplit2 = makeLabel(groupBoxMain, "labelSplit2", splitStyle, 61);
    horizontalLayout->addWidget(labelSplit2);
    labelSize = makeLabel(groupBoxMain, "labelSize", keyStyle, 42);
    horizontalLayout->addWidget(labelSize);
    labelSizeVal = makeLabel(groupBoxMain, "labelSizeVal", valueStyle, 0);
    horizontalLayout->addWidget(labelSizeVal);
    horizontalSpacer2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer2);

    verticalLayout->addWidget(groupBoxMain);

    widget->setWindowTitle(QCoreApplication::translate("thirdstatusIteminfownd", "Form"));
    // Only the key labels get text here; the value labels start empty.
    labelName->setText(QStringLiteral("名称："));
    labelFormat->setText(QStringLiteral("格式："));
    labelSize->setText(QStringLiteral("大小："));

    // This links slots of widget named on_<object>_<signal> to the children by the object names
    // set above, so renaming a child breaks that link.
    QMetaObject::connectSlotsByName(widget);
}
