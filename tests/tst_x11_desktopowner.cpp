/*
 * Tests the X11 desktop-window helpers: finding the desktop window among StandIn windows of the
 * given kinds, owning a tool window by that desktop with taskbar, pager and all-desktops states,
 * and reporting when a watched window is destroyed. Window properties are read back with
 * KWindowInfo, and StandIn objects supply the other windows, which can be destroyed or killed on
 * demand.
 */
#include "support/standin.h"
#include "support/testenv.h"

#include "platform/desktopowner.h"
#include "platform/platformwindowdestroywatch.h"

#include <KWindowInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

using namespace fenrot::test;

namespace {

std::unique_ptr<QWidget> shownToolWindow()
{
    // A frameless tool window without a parent, the kind of window these tests give an owner.
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->resize(200, 100);
    window->show();
    // Returns null when the window was not exposed in time; callers check with QVERIFY.
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}

WId transientFor(const QWidget& window)
{
    // Asks only for WM_TRANSIENT_FOR; no NET properties are fetched.
    return KWindowInfo(window.winId(), NET::Properties(), NET::WM2TransientFor).transientFor();
}

} // namespace

class TestDesktopOwner : public QObject
{
    Q_OBJECT

private slots:
    void findDesktopWindow_data();
    void findDesktopWindow();
    void ownerSetKeptAndStates();
    void noOwnerLeavesWindowUnowned();
    void ownerDestructionReported();
};

void TestDesktopOwner::findDesktopWindow_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("expected"); // index into kinds, -1 for none

    QTest::newRow("no other window") << QStringList() << -1;
    QTest::newRow("a normal window") << QStringList({"normal"}) << -1;
    QTest::newRow("an unmapped desktop") << QStringList({"unmapped-desktop"}) << -1;
    // The expected index 1 is the desktop window, beside the normal one at index 0.
    QTest::newRow("a desktop beside a normal window") << QStringList({"normal", "desktop"}) << 1;
}

void TestDesktopOwner::findDesktopWindow()
{
    QFETCH(QStringList, kinds);
    QFETCH(int, expected);
    std::vector<std::unique_ptr<StandIn>> windows;
    for (const QString& kind : kinds) {
        windows.push_back(std::make_unique<StandIn>(kind));
        QVERIFY(windows.back()->id() != 0);
    }
    const WId found = platformFindDesktopWindow();
    // An index of -1 means no window should be found, so the result must be 0.
    QCOMPARE(found, expected < 0 ? WId(0) : windows[size_t(expected)]->id());
}

void TestDesktopOwner::ownerSetKeptAndStates()
{
    StandIn desktop("desktop");
    std::unique_ptr<QWidget> window = shownToolWindow();
    QVERIFY(window);
    // True when the owner was set.
    QVERIFY(platformSetWindowOwner(window.get(), desktop.id()));

    QCOMPARE(transientFor(*window), desktop.id());
    const KWindowInfo info(window->winId(), NET::WMState | NET::WMDesktop);
    QVERIFY(info.hasState(NET::SkipTaskbar));
    QVERIFY(info.hasState(NET::SkipPager));
    QVERIFY(info.onAllDesktops());

    // Qt rewrites WM_TRANSIENT_FOR whenever it maps the window.
    window->hide();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The owner must still be set after the window is mapped again.
    QCOMPARE(transientFor(*window), desktop.id());
}

void TestDesktopOwner::noOwnerLeavesWindowUnowned()
{
    StandIn desktop("desktop");
    std::unique_ptr<QWidget> window = shownToolWindow();
    QVERIFY(window);
    // An owner of 0 returns false, and the window is left without the desktop as owner even though
    // a desktop window exists.
    QVERIFY(!platformSetWindowOwner(window.get(), 0));
    QVERIFY(transientFor(*window) != desktop.id());
    // Skip-taskbar is set even when no owner is given.
    QVERIFY(KWindowInfo(window->winId(), NET::WMState).hasState(NET::SkipTaskbar));
}

void TestDesktopOwner::ownerDestructionReported()
{
    StandIn owner("desktop");
    StandIn other("desktop");
    StandIn killed("desktop");
    PlatformWindowDestroyWatch watch;
    QSignalSpy destroyed(&watch, &PlatformWindowDestroyWatch::windowDestroyed);

    // Another window going changes nothing.
    QVERIFY(watch.watch(owner.id()));
    // destroyWindow on a window that is not watched must not produce a report.
    QVERIFY(other.destroyWindow());
    QTest::qWait(200); // a wrong report would arrive within this
    QCOMPARE(destroyed.count(), 0);

    QVERIFY(owner.destroyWindow());
    QVERIFY(destroyed.wait(10000));
    QCOMPARE(destroyed.takeFirst().at(0).value<WId>(), owner.id());
    // Watching an id that no longer names a window fails.
    QVERIFY(!watch.watch(owner.id())); // gone

    // The owner's program dying takes the window with it.
    QVERIFY(watch.watch(killed.id()));
    killed.kill();
    QVERIFY(destroyed.wait(10000));
    QCOMPARE(destroyed.takeFirst().at(0).value<WId>(), killed.id());
}

FENROT_TEST_MAIN(TestDesktopOwner)
#include "tst_x11_desktopowner.moc"
