/*
 * Checks the context menu XQMenu: the rows as built, opacity stepping, hiding rows without gaps,
 * replaced texts, clicks on rows and the hover frame of a single row. makeMenu repeats the main
 * window's setup: size 207x245, seven widget actions in display order, frameless and translucent,
 * hidden. popUp adds the Popup flag before each showing. Clicks are sent to the menu's window
 * handle at menu coordinates, so QMenu's own handling decides what triggers and what closes.
 * Opacity is a fraction from 0.3 to 1.0, stepped by 0.1 and shown as a percentage.
 */
#include "support/testenv.h"

#include "dialogs/cwidgetaction.h"
#include "dialogs/xqmenu.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidgetAction>
#include <QWindow>

#include <memory>

using namespace fenrot::test;

namespace {

// The menu as the main window sets it up.
std::unique_ptr<XQMenu> makeMenu()
{
    // The menu has no parent and is owned by the returned unique_ptr.
    auto menu = std::make_unique<XQMenu>(nullptr);
    menu->resize(207, 245);
    // initActions creates the action and row members, so it must run before they are read. The
    // loop adds them in the order they appear on screen.
    menu->initActions();
    for (QWidgetAction* action :
         {menu->m_pNewNodeAction, menu->m_pOpacityAction, menu->m_pRenameNodeAction,
          menu->m_pLockMoveNodeTreeAction, menu->m_pRemoveNodeAction, menu->m_pCopyFileAction,
          menu->m_pCutFileAction}) {
        menu->addAction(action);
    }
    menu->setWindowFlags(Qt::FramelessWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->hide();
    return menu;
}

// The row widget of each action, in the same order as makeMenu adds the actions; rowsAsBuilt
// matches them to expected texts by index.
QList<CWidgetAction*> rows(XQMenu* menu)
{
    return {menu->m_pNewNodeWidget,          menu->m_pOpacityWidget,    menu->m_pRenameNodeWidget,
            menu->m_pLockMoveNodeTreeWidget, menu->m_pRemoveNodeWidget, menu->m_pCopyFileWidget,
            menu->m_pCutFileWidget};
}

// The text labels of a row, left to right.
QStringList texts(QWidget* row)
{
    // Labels with no text, such as the icon labels, are skipped, so an icon row yields only its
    // caption.
    QStringList list;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            list.append(label->text());
        }
    }
    return list;
}

QPushButton* minusButton(XQMenu* menu)
{
    // The first push button in the opacity row, relying on minus being created before plus;
    // value(0) gives nullptr if there is none.
    return menu->m_pOpacityWidget->findChildren<QPushButton*>().value(0);
}

QPushButton* plusButton(XQMenu* menu)
{
    return menu->m_pOpacityWidget->findChildren<QPushButton*>().value(1);
}

QString percent(XQMenu* menu)
{
    // The second text of the opacity row, after its caption, for example "100%".
    return texts(menu->m_pOpacityWidget).value(1);
}

bool popUp(XQMenu* menu)
{
    // makeMenu set only FramelessWindowHint, so Popup is added here before each showing at (100,
    // 100).
    menu->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    menu->popup(QPoint(100, 100));
    return QTest::qWaitForWindowExposed(menu);
}

// A press and release at pos inside widget, delivered through the menu's
// window as the platform delivers them.
void clickAt(XQMenu* menu, QWidget* widget, QPoint pos)
{
    // mapTo requires widget to be the menu or one of its descendants.
    const QPoint inMenu = widget->mapTo(menu, pos);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, inMenu);
}

} // namespace

class TestXQMenu : public QObject
{
    Q_OBJECT

private slots:
    void rowsAsBuilt();
    void opacitySteps_data();
    void opacitySteps();
    void setOpacityValueNeverEmits();
    void hiddenRowsLeaveNoGap();
    void switchableTextsStay();
    void clickOnARowTriggersItAndCloses();
    void stepButtonsKeepTheMenuOpen();
    void hoverPaintsTheFrame();
};

void TestXQMenu::rowsAsBuilt()
{
    // Each row must be 207x35 with its expected texts. The two icon rows show a 20x20 picture at
    // (5, 7). Opacity starts at 100%, the minus button is 25x25, the plus button sits at (160, 5)
    // in its row, and the style sheet sets the menu's background.
    auto menu = makeMenu();
    const QList<CWidgetAction*> all = rows(menu.get());
    const QList<QStringList> expected = {
        {QString::fromUtf8("新建收纳格")}, {QString::fromUtf8("透明度"), "100%"},
        {QString::fromUtf8("重命名")},     {QString::fromUtf8("固定于此")},
        {QString::fromUtf8("解散收纳格")}, {QString::fromUtf8("复制")},
        {QString::fromUtf8("剪切")}};
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(all.at(i)->size(), QSize(207, 35));
        QCOMPARE(texts(all.at(i)), expected.at(i));
    }
    // The two icon rows show their 20x20 pictures.
    for (CWidgetAction* row : {menu->m_pNewNodeWidget, menu->m_pRemoveNodeWidget}) {
        QLabel* icon = row->findChildren<QLabel*>().value(0);
        QVERIFY(icon && !icon->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(20, 20));
        QCOMPARE(icon->geometry(), QRect(5, 7, 20, 20));
    }
    QCOMPARE(menu->opacityPercent(), 100.0);
    QCOMPARE(minusButton(menu.get())->size(), QSize(25, 25));
    QCOMPARE(plusButton(menu.get())->mapTo(menu->m_pOpacityWidget, QPoint()), QPoint(160, 5));
    QVERIFY(menu->styleSheet().contains("background-color:rgba(14, 24, 41, 80%)"));
}

void TestXQMenu::opacitySteps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QList<qreal>>("emitted");
    QTest::addColumn<QString>("label");
    QTest::newRow("100: plus stops") << 1.0 << true << QList<qreal>{} << "100%";
    QTest::newRow("100 down to 30")
        << 1.0 << false << QList<qreal>{0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3} << "30%";
    QTest::newRow("30: minus stops") << 0.3 << false << QList<qreal>{} << "30%";
    QTest::newRow("30 up to 100") << 0.3 << true << QList<qreal>{0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}
                                  << "100%";
    QTest::newRow("0.35 keeps its offset up")
        << 0.35 << true << QList<qreal>{0.45, 0.55, 0.65, 0.75, 0.85, 0.95} << "95%";
    QTest::newRow("0.35: minus stops") << 0.35 << false << QList<qreal>{} << "35%";
}

void TestXQMenu::opacitySteps()
{
    QFETCH(double, start);
    QFETCH(bool, plus);
    QFETCH(QList<qreal>, emitted);
    QFETCH(QString, label);
    auto menu = makeMenu();
    menu->setOpacityValue(start);
    QSignalSpy adds(menu.get(), &XQMenu::sigSetOpacityAdd);
    QSignalSpy subtracts(menu.get(), &XQMenu::sigSetOpacitySubtract);
    // One press more than the steps there are: the last does nothing.
    QPushButton* button = plus ? plusButton(menu.get()) : minusButton(menu.get());
    // Presses one more time than there are expected values, for example 8 presses for the 7 values
    // from 1.0 down to 0.3, so the last press shows that the limit holds.
    for (int i = 0; i <= emitted.size(); ++i) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QSignalSpy& spy = plus ? adds : subtracts;
    // The opposite signal must never fire.
    QCOMPARE((plus ? subtracts : adds).count(), 0);
    QCOMPARE(spy.count(), emitted.size());
    for (int i = 0; i < emitted.size(); ++i) {
        // qFuzzyCompare is used because repeated steps of 0.1 are not exact in binary floating
        // point; on a failure the message prints the actual value.
        QVERIFY2(qFuzzyCompare(spy.at(i).at(0).toReal(), emitted.at(i)),
                 qPrintable(QString::number(spy.at(i).at(0).toReal())));
    }
    QCOMPARE(percent(menu.get()), label);
}

void TestXQMenu::setOpacityValueNeverEmits()
{
    auto menu = makeMenu();
    QSignalSpy adds(menu.get(), &XQMenu::sigSetOpacityAdd);
    QSignalSpy subtracts(menu.get(), &XQMenu::sigSetOpacitySubtract);
    // setOpacityValue updates only the label, while calling the slot directly emits the add signal
    // with the new value.
    menu->setOpacityValue(0.7);
    QCOMPARE(percent(menu.get()), QString("70%"));
    menu->setOpacityValue(0.3);
    QCOMPARE(percent(menu.get()), QString("30%"));
    QCOMPARE(adds.count() + subtracts.count(), 0);
    // The label changes after the signal: a receiver sees the old text.
    QString seen;
    // The lambda captures by reference and its connection ends when the menu is destroyed inside
    // this test.
    connect(menu.get(), &XQMenu::sigSetOpacityAdd, [&] { seen = percent(menu.get()); });
    menu->sltSetOpacityAdd();
    QCOMPARE(seen, QString("30%"));
    QCOMPARE(percent(menu.get()), QString("40%"));
}

void TestXQMenu::hiddenRowsLeaveNoGap()
{
    auto menu = makeMenu();
    // A member's menu: new cell, release, copy, cut.
    menu->setOpacityActionVisible(false);
    menu->setRenameNodeActionVisible(false);
    menu->setLockMoveNodeTreeActionVisible(false);
    QVERIFY(popUp(menu.get()));
    const QList<CWidgetAction*> shown = {menu->m_pNewNodeWidget, menu->m_pRemoveNodeWidget,
                                         menu->m_pCopyFileWidget, menu->m_pCutFileWidget};
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY(shown.at(i)->isVisible());
        QCOMPARE(shown.at(i)->y(), shown.first()->y() + 35 * i);
    }
    for (CWidgetAction* row :
         {menu->m_pOpacityWidget, menu->m_pRenameNodeWidget, menu->m_pLockMoveNodeTreeWidget}) {
        QVERIFY(!row->isVisible());
    }
    QVERIFY(!menu->m_pOpacityAction->isVisible());
    // Hidden before the visibility changes, so the next popUp lays out the new set of rows.
    menu->hide();

    // A root's menu again.
    menu->setOpacityActionVisible(true);
    menu->setRenameNodeActionVisible(true);
    menu->setLockMoveNodeTreeActionVisible(true);
    menu->setCopyFileActionVisible(false);
    menu->setCutFileActionVisible(false);
    QVERIFY(popUp(menu.get()));
    const QList<CWidgetAction*> rootRows = {
        menu->m_pNewNodeWidget, menu->m_pOpacityWidget, menu->m_pRenameNodeWidget,
        menu->m_pLockMoveNodeTreeWidget, menu->m_pRemoveNodeWidget};
    for (int i = 0; i < rootRows.size(); ++i) {
        QVERIFY(rootRows.at(i)->isVisible());
        QCOMPARE(rootRows.at(i)->y(), rootRows.first()->y() + 35 * i);
    }
    QVERIFY(!menu->m_pCopyFileWidget->isVisible());
    QVERIFY(!menu->m_pCutFileWidget->isVisible());
}

// Texts set before the first popup must survive being shown, hidden and shown again, and must
// switch back when set again.
void TestXQMenu::switchableTextsStay()
{
    auto menu = makeMenu();
    menu->setLockMoveNodeTreeActionText(QString::fromUtf8("解除固定"));
    menu->setRemoveNodeActionText(QString::fromUtf8("释放到桌面"));
    QVERIFY(popUp(menu.get()));
    menu->hide();
    QVERIFY(popUp(menu.get()));
    QCOMPARE(texts(menu->m_pLockMoveNodeTreeWidget), QStringList{QString::fromUtf8("解除固定")});
    QCOMPARE(texts(menu->m_pRemoveNodeWidget), QStringList{QString::fromUtf8("释放到桌面")});
    menu->setLockMoveNodeTreeActionText(QString::fromUtf8("固定于此"));
    QCOMPARE(texts(menu->m_pLockMoveNodeTreeWidget), QStringList{QString::fromUtf8("固定于此")});
}

void TestXQMenu::clickOnARowTriggersItAndCloses()
{
    auto menu = makeMenu();
    const QList<QWidgetAction*> actions = {
        menu->m_pNewNodeAction,    menu->m_pRenameNodeAction, menu->m_pLockMoveNodeTreeAction,
        menu->m_pRemoveNodeAction, menu->m_pCopyFileAction,   menu->m_pCutFileAction};
    // The menu is popped up again for each action, because every click closes it. Both the trigger
    // and the close are polled.
    for (QWidgetAction* action : actions) {
        QVERIFY(popUp(menu.get()));
        QSignalSpy triggered(action, &QAction::triggered);
        QWidget* row = action->defaultWidget();
        // On the text label, and once on the row's own empty right end.
        clickAt(menu.get(), row, QPoint(50, 17));
        QTRY_COMPARE(triggered.count(), 1);
        QTRY_VERIFY(!menu->isVisible());
    }
    QVERIFY(popUp(menu.get()));
    QSignalSpy triggered(menu->m_pCutFileAction, &QAction::triggered);
    // x = 180 lies past the caption at the row's right end, so the whole row is clickable.
    clickAt(menu.get(), menu->m_pCutFileWidget, QPoint(180, 17));
    QTRY_COMPARE(triggered.count(), 1);

    // The opacity row's label area only closes the menu.
    QVERIFY(popUp(menu.get()));
    QSignalSpy adds(menu.get(), &XQMenu::sigSetOpacityAdd);
    QSignalSpy subtracts(menu.get(), &XQMenu::sigSetOpacitySubtract);
    // x = 40 hits the opacity caption, clear of the buttons: the menu closes without stepping.
    clickAt(menu.get(), menu->m_pOpacityWidget, QPoint(40, 17));
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(adds.count() + subtracts.count(), 0);
}

void TestXQMenu::stepButtonsKeepTheMenuOpen()
{
    auto menu = makeMenu();
    // From 0.5, plus twice reaches 0.7 and minus once gives 0.6. That 0.6 is the value the
    // subtract signal carries and the label shows. The menu stays open and its opacity action is
    // not triggered.
    menu->setOpacityValue(0.5);
    QVERIFY(popUp(menu.get()));
    QSignalSpy adds(menu.get(), &XQMenu::sigSetOpacityAdd);
    QSignalSpy subtracts(menu.get(), &XQMenu::sigSetOpacitySubtract);
    QSignalSpy triggered(menu->m_pOpacityAction, &QAction::triggered);
    clickAt(menu.get(), plusButton(menu.get()), QPoint(12, 12));
    clickAt(menu.get(), plusButton(menu.get()), QPoint(12, 12));
    clickAt(menu.get(), minusButton(menu.get()), QPoint(12, 12));
    QTRY_COMPARE(adds.count(), 2);
    QTRY_COMPARE(subtracts.count(), 1);
    QVERIFY(qFuzzyCompare(subtracts.at(0).at(0).toReal(), 0.6));
    QCOMPARE(percent(menu.get()), QString("60%"));
    QVERIFY(menu->isVisible());
    QCOMPARE(triggered.count(), 0);
}

void TestXQMenu::hoverPaintsTheFrame()
{
    // A single row on its own, rendered into transparent images. Unhovered, only a line at y = 34
    // has any alpha, while the left edge and the top stay clear.
    CWidgetAction row(nullptr);
    row.setAttribute(Qt::WA_TranslucentBackground);
    QImage plain(row.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    row.render(&plain, QPoint(), QRegion(), QWidget::DrawChildren);
    // The faint line along the bottom only.
    QVERIFY(qAlpha(plain.pixel(100, 34)) > 0);
    QCOMPARE(qAlpha(plain.pixel(0, 10)), 0);
    QCOMPARE(qAlpha(plain.pixel(100, 0)), 0);

    // An Enter event sets the hover state. The frame is opaque at the left edge and at the bottom
    // right, its green is more than 40 higher at the top left than at the bottom right, and the
    // middle stays transparent.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&row, &enter);
    QVERIFY(row.isHovered());
    QImage hovered(row.size(), QImage::Format_ARGB32_Premultiplied);
    hovered.fill(Qt::transparent);
    row.render(&hovered, QPoint(), QRegion(), QWidget::DrawChildren);
    // The gradient frame: cyan at the top left, blue at the bottom right.
    QCOMPARE(qAlpha(hovered.pixel(0, 10)), 255);
    QVERIFY(qGreen(hovered.pixel(0, 1)) > qGreen(hovered.pixel(206, 33)) + 40);
    QCOMPARE(qAlpha(hovered.pixel(206, 33)), 255);
    QCOMPARE(qAlpha(hovered.pixel(100, 17)), 0);

    QEvent leave(QEvent::Leave);
    // A Leave event clears the hover state again.
    QCoreApplication::sendEvent(&row, &leave);
    QVERIFY(!row.isHovered());
}

FENROT_TEST_MAIN(TestXQMenu)
#include "tst_xqmenu.moc"
