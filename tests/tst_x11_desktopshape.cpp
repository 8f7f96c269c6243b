// The organiser on a plain X11 desktop, as LXQt and LXDE set it up: openbox
// as window manager and pcmanfm-qt drawing the desktop icons, first without a
// compositing manager, then with xcompmgr, then without again.

#include "support/presscounter.h"
#include "support/sessionprogram.h"
#include "support/testenv.h"
#include "support/widgetstate.h"
#include "support/x11shape.h"
#include "support/xdotool.h"

#include "app/desktopattachment.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "platform/desktopowner.h"
#include "platform/platformsessionwatcher.h"
#include "window/widget.h"

#include <KX11Extras>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWriteLocker>
#include <QX11Info>

#include <cstdlib>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

using namespace fenrot::test;

namespace {

const QRgb kBackground = qRgb(0x2f, 0x6f, 0x4f); // the desktop's colour, no wallpaper
const QPoint kEmptySpot(1500, 900);              // bare desktop, no icon, no cell
const QPointF kCellCentre(900, 500);

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The box around every pixel near the top-left corner that is not the
// desktop's colour: the one icon pcmanfm-qt lays out there.
QRect iconBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (image.pixel(x, y) != kBackground) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Polls condition until it holds once; unlike QTRY_VERIFY it does not ask
// again, so a state that comes and goes while a program starts is not missed.
bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class TestX11DesktopShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void withoutCompositor();
    void compositorStarts();
    void compositorStops();

private:
    // The icons and the cell are seen, a click on the icon reaches the
    // desktop program and one on the cell the organiser; the window's shape
    // is what the compositing state asks for.
    void checkDesktop(bool composited);

    SessionProgram m_windowManager;
    SessionProgram m_bus;
    SessionProgram m_desktop;
    SessionProgram m_compositor;
    std::unique_ptr<PlatformSessionWatcher> m_watcher;
    std::unique_ptr<Widget> m_widget;
    PressCounter m_presses;
    QRect m_icon;
    QImage m_iconPicture; // the upper half of the icon's box: the picture, not the name
};

void TestX11DesktopShape::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
    for (const char* program : {"openbox", "pcmanfm-qt", "xcompmgr", "dbus-daemon", "xdotool"}) {
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(), program);
    }
    const TestEnv& env = TestEnv::instance();
    QVERIFY(writeFile(env.configHome() + "/pcmanfm-qt/default/settings.conf",
                      "[System]\nIconThemeName=oxygen\n"
                      "[Desktop]\nDesktopShortcuts=\nWallpaperMode=none\nBgColor=#2f6f4f\n"
                      "FgColor=#ffffff\nShadowColor=#000000\n"));
    QVERIFY(writeFile(env.desktopDir() + "/note.txt", "a file on the desktop"));

    QVERIFY(m_windowManager.start("openbox", {}));
    QVERIFY(waitFor(windowManagerRuns, 20000));

    // pcmanfm-qt asks the session bus whether it runs already.
    QVERIFY(m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"}));
    QVERIFY(m_bus.process().waitForReadyRead(10000));
    const QString address = QString::fromUtf8(m_bus.process().readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(m_desktop.start("pcmanfm-qt", {"--desktop"}, environment));
    QVERIFY(waitFor([] { return platformFindDesktopWindow() != 0; }, 20000));
    QVERIFY(movePointer(kEmptySpot));
    QVERIFY(waitFor([] { return !iconBox(screen()).isEmpty(); }, 20000));
    // Laid out and drawn: the same picture twice.
    QImage shot;
    QVERIFY(waitFor(
        [&] {
            const QImage before = screen();
            QTest::qWait(300);
            shot = screen();
            return shot == before;
        },
        20000));
    m_icon = iconBox(shot);
    QVERIFY(m_icon.width() > 16 && m_icon.height() > 16);
    QVERIFY(!m_icon.contains(kEmptySpot));
    m_iconPicture = shot.copy(m_icon.adjusted(0, 0, 0, -m_icon.height() / 2));

    m_widget = std::make_unique<Widget>(false, 0);
    Widget& w = *m_widget;
    auto* tree = new XHexagonTree(QString(), &w, kCellCentre, 37, false);
    XHexagon* member = XHexagon::createHexagon(&w, tree, QPointF(), 37);
    {
        QWriteLocker locker(&WidgetState(w).rwLock());
        QVERIFY(tree->addNodeToNode(tree->getRootNode(), member, 4));
        WidgetState(w).xHexagonTreeList().append(tree);
    }
    w.installEventFilter(&m_presses);
    m_watcher = std::make_unique<PlatformSessionWatcher>();
    // The shapes are set before the window manager takes the window, as they
    // are when the program starts.
    QCoreApplication::processEvents();
    QVERIFY(inputShape(w.winId()).contains(kCellCentre.toPoint()));
    QVERIFY(!inputShape(w.winId()).contains(kEmptySpot));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(attachToDesktop(&w, m_watcher.get()));
    QTRY_VERIFY(inputShape(w.winId()).contains(kCellCentre.toPoint()));
}

void TestX11DesktopShape::cleanupTestCase()
{
    if (m_widget) {
        qDeleteAll(WidgetState(*m_widget).xHexagonTreeList());
        WidgetState(*m_widget).xHexagonTreeList().clear();
    }
    m_widget.reset();
    m_compositor.stop();
    m_desktop.stop();
    m_bus.stop();
    m_windowManager.stop();
}

void TestX11DesktopShape::checkDesktop(bool composited)
{
    Widget& w = *m_widget;
    const WId id = w.winId();
    const QRegion input = inputShape(id);
    QVERIFY(input.contains(kCellCentre.toPoint()));
    QVERIFY(!input.intersects(m_icon));

    // The shape, as the X server has it.
    if (composited) {
        QTRY_VERIFY(!hasBoundingShape(id));
        QCOMPARE(boundingShape(id), QRegion(w.rect()));
    } else {
        QTRY_VERIFY(hasBoundingShape(id));
        QCOMPARE(boundingShape(id), input);
    }

    // The frame the window manager put around the window takes presses
    // only where the window does.
    xcb_connection_t* connection = QX11Info::connection();
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(id)), nullptr),
        &std::free);
    QVERIFY(tree);
    if (tree->parent != tree->root) {
        QTRY_VERIFY(!inputShape(tree->parent).contains(kEmptySpot));
    }

    // What is seen: the bare desktop, the icon beside the cell, and the cell.
    QVERIFY(movePointer(kEmptySpot));
    QImage shot;
    const bool seen = waitFor([&] {
        shot = screen();
        return shot.pixel(kEmptySpot) == kBackground &&
               shot.copy(m_iconPicture.rect().translated(m_icon.topLeft())) == m_iconPicture &&
               shot.pixel(kCellCentre.toPoint()) != kBackground &&
               shot.pixel(kCellCentre.toPoint()) != qRgb(0, 0, 0);
    });
    QVERIFY2(seen, qPrintable(QString("bare desktop %1, cell %2")
                                  .arg(shot.pixel(kEmptySpot), 0, 16)
                                  .arg(shot.pixel(kCellCentre.toPoint()), 0, 16)));

    // A click on the icon selects it in the desktop program, one on the bare
    // desktop clears the selection again; the organiser sees neither.
    const int presses = m_presses.presses;
    const QImage idle = screen().copy(m_icon);
    QVERIFY(clickAt(m_icon.center()));
    QImage selected;
    QVERIFY(waitFor([&] { return (selected = screen().copy(m_icon)) != idle; }));
    QVERIFY(clickAt(kEmptySpot));
    QVERIFY(waitFor([&] { return screen().copy(m_icon) != selected; }));
    QCOMPARE(m_presses.presses, presses);

    // A click on the cell reaches the organiser.
    QVERIFY(clickAt(kCellCentre.toPoint()));
    QTRY_COMPARE(m_presses.presses, presses + 1);
    QVERIFY(movePointer(kEmptySpot));
    // The click's own action (the cell folds, its save shows the busy prompt)
    // comes with the click timer: over before the next clicks on the icons.
    QTest::qWait(450);
    QTRY_VERIFY(!XNodeFileManager::isBusy());
}

void TestX11DesktopShape::withoutCompositor()
{
    QVERIFY(!KX11Extras::compositingActive());
    checkDesktop(false);
}

void TestX11DesktopShape::compositorStarts()
{
    QSignalSpy changed(KX11Extras::self(), &KX11Extras::compositingChanged);
    QVERIFY(m_compositor.start("xcompmgr", {}));
    QTRY_VERIFY_WITH_TIMEOUT(KX11Extras::compositingActive(), 20000);
    QCOMPARE(changed.count(), 1);
    checkDesktop(true);
}

void TestX11DesktopShape::compositorStops()
{
    QVERIFY(m_compositor.running());
    m_compositor.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!KX11Extras::compositingActive(), 20000);
    checkDesktop(false);
}

FENROT_TEST_MAIN(TestX11DesktopShape)
#include "tst_x11_desktopshape.moc"
