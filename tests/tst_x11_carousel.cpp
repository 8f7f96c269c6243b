#include "support/presscounter.h"
#include "support/solidimage.h"
#include "support/testenv.h"
#include "support/widgetstate.h"
#include "support/x11shape.h"
#include "support/xdotool.h"

#include "carousel/xthirdstatusview.h"
#include "carousel/xthirdstatuswidget.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include <QScreen>
#include <QSequentialAnimationGroup>
#include <QWriteLocker>
#include <QX11Info>

using namespace fenrot::test;

namespace {

// What the X server shows of the window at a point.
QColor shownAt(Widget& w, QPoint p)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(w.winId(), p.x(), p.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

// The cards of a cell, as the double click on its root hands them over.
QList<XThirdStatusItemData> cardsOf(XHexagonTree* tree)
{
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    QList<XThirdStatusItemData> items;
    for (XHexagon* node : qAsConst(nodes)) {
        if (node != tree->getRootNode()) {
            items.append({node->getIcon().pixmap(256, 256).toImage(), node->getShortName(),
                          node->getFullPath()});
        }
    }
    return items;
}

} // namespace

class TestX11Carousel : public QObject
{
    Q_OBJECT

private slots:
    void layerOverARealCell();
    void wheelButtonsScroll();
};

void TestX11Carousel::layerOverARealCell()
{
    QVERIFY(QX11Info::isPlatformX11());
    Widget w(false, 0);
    PressCounter behind;
    w.installEventFilter(&behind);
    const QPoint centre(300, 200);
    auto* tree = new XHexagonTree("carousel-cell", &w, centre);
    const QString desktop = TestEnv::instance().desktopDir();
    for (const char* name : {"a.txt", "b.pdf", "c.png", "d.txt"}) {
        QVERIFY(writeFile(desktop + "/" + name, name));
        QVERIFY(w.addNode(tree->getRootNode(), desktop + "/" + name));
    }
    {
        QWriteLocker locker(&WidgetState(w).rwLock());
        WidgetState(w).xHexagonTreeList().append(tree);
    }
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(inputShape(w.winId()).contains(centre));
    QTest::qWait(300);
    const QColor cell = shownAt(w, centre);
    const QPoint empty(1700, 150);
    QVERIFY(!inputShape(w.winId()).contains(empty));

    XThirdStatusWidget* layer = WidgetState(w).pThirdStatusWidget();
    const QList<XThirdStatusItemData> items = cardsOf(tree);
    QCOMPARE(items.size(), 4);
    for (const XThirdStatusItemData& item : items) {
        QVERIFY(QFileInfo(item.path).isFile());
        QCOMPARE(item.image.size(), QSize(256, 256));
    }

    for (int round = 0; round < 2; ++round) {
        layer->setItems(items);
        w.xShowRootNode(false);
        QTRY_COMPARE(layer->showGroup()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(layer->view()->cards().size(), 4);
        // The layer covers the screen and takes the pointer everywhere; the
        // cell lies hidden under it.
        QTRY_VERIFY(inputShape(w.winId()).contains(empty));
        QTRY_VERIFY(shownAt(w, centre) != cell);

        // A click (then a double click) where the root node lies behind it:
        // the layer closes, and nothing reaches the main window.
        if (round == 0) {
            // A right click first: no menu of the hidden cell.
            QVERIFY(clickAt(centre, 3));
            QTest::qWait(400);
            QVERIFY(layer->isVisible());
            QVERIFY(clickAt(centre));
        } else {
            QVERIFY(movePointer(centre));
            QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        }
        QTRY_VERIFY(!layer->isVisible());
        QCOMPARE(behind.presses, 0);
        QCOMPARE(behind.doubleClicks, 0);
        QCOMPARE(behind.contextMenus, 0);
        QCOMPARE(layer->view()->cards().size(), 0);
        // The cells come back, and the empty desktop takes its presses again.
        QTRY_COMPARE(shownAt(w, centre), cell);
        QTRY_VERIFY(!inputShape(w.winId()).contains(empty));
    }
    {
        QWriteLocker locker(&WidgetState(w).rwLock());
        WidgetState(w).xHexagonTreeList().clear();
    }
    delete tree;
}

// The X server's wheel buttons, turned (4 away, 5 towards the user) and
// tilted (6 left, 7 right): a left tilt goes towards the start like a turn
// away.
void TestX11Carousel::wheelButtonsScroll()
{
    QVERIFY(QX11Info::isPlatformX11());
    Widget w(false, 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage icon = solidImage(256, 256, Qt::red);
    QList<XThirdStatusItemData> items;
    for (int i = 0; i < 20; ++i) {
        items.append({icon, QString("f%1").arg(i), QString("/nowhere/f%1").arg(i)});
    }
    XThirdStatusWidget* layer = WidgetState(w).pThirdStatusWidget();
    layer->setItems(items);
    w.xShowRootNode(false);
    QTRY_COMPARE(layer->showGroup()->state(), QAbstractAnimation::Stopped);
    XThirdStatusView* view = layer->view();
    QCOMPARE(view->centerIndex(), 10);
    const QPoint at = view->viewport()->mapToGlobal(QPoint(view->width() / 2, 100));
    for (const auto& [button, centre] : {std::pair{6, 9}, {7, 10}, {4, 9}, {5, 10}}) {
        QVERIFY(clickAt(at, button));
        QTRY_COMPARE(view->centerIndex(), centre);
    }
    layer->hideLayer();
}

FENROT_TEST_MAIN(TestX11Carousel)
#include "tst_x11_carousel.moc"
