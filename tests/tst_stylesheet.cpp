/*
 * Checks applyStyleSheet. A readable resource sheet is set on the application unchanged and the
 * call returns true. An unreadable one makes it return false, show a warning box and keep the
 * previous sheet. onModal hands the modal to a callback, which records the box's title, icon,
 * text, buttons and default, then clicks the data row's answer. Both answers must end the same
 * way.
 */
#include "support/onmodal.h"
#include "support/testenv.h"

#include "app/stylesheet.h"

#include <QMessageBox>
#include <QPushButton>

using namespace fenrot::test;

class TestStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void appliesTheProgramSheet();
    void unreadableSheetWarnsAndGoesOn_data();
    void unreadableSheetWarnsAndGoesOn();
};

void TestStyleSheet::appliesTheProgramSheet()
{
    // Clearing the sheet first means the later comparison can only pass if the call set it.
    qApp->setStyleSheet(QString());
    QVERIFY(applyStyleSheet(":/qss/app.qss"));
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(readFile(":/qss/app.qss")));
    // Looking for "QMenu" keeps an empty resource from passing the comparison above.
    QVERIFY(qApp->styleSheet().contains("QMenu"));
}

void TestStyleSheet::unreadableSheetWarnsAndGoesOn_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes);
    QTest::newRow("No") << int(QMessageBox::No);
}

void TestStyleSheet::unreadableSheetWarnsAndGoesOn()
{
    QFETCH(int, answer);
    const QString before = "QWidget { color: red; }";
    qApp->setStyleSheet(before);

    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
    onModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            // Any other modal is closed so it cannot block the test.
            modal->close();
            return;
        }
        seen = true;
        title = box->windowTitle();
        icon = box->icon();
        text = box->text();
        buttons = box->standardButtons();
        defaultButton = box->standardButton(box->defaultButton());
        // The click ends the box's modal loop so applyStyleSheet can return. Both the Yes and No
        // rows expect a false result and an unchanged sheet.
        QTest::mouseClick(box->button(QMessageBox::StandardButton(answer)), Qt::LeftButton);
    });
    QVERIFY(!applyStyleSheet(":/qss/missing.qss"));

    QVERIFY(seen);
    QCOMPARE(title, QString("warning"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(text, QString("Open failed"));
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(defaultButton, QMessageBox::Yes);
    QCOMPARE(qApp->styleSheet(), before);
}

FENROT_TEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
