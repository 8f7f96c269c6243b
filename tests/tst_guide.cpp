// The first-run guide on the offscreen platform: its steps driven by real
// mouse events at the cursor's position, the desktop scan on prepared
// desktops, ticking, select-all and scrolling of the last step's lists.
#include "support/hostileicons.h"
#include "support/testenv.h"
#include "support/testpaths.h"

#include "guide/xsplashactivity.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <sys/stat.h>

using namespace fenrot::test;

namespace {

// Writes the XDG user-dirs file under the test's config home, and the guide's desktop scan reads
// its desktop folder from it. Truncate drops whatever an earlier test pointed at. dir goes in as
// given, so "$HOME/Desktop" stays in that form in the file.
void pointDesktopAt(const QString& dir)
{
    QFile dirs(TestEnv::instance().configHome() + "/user-dirs.dirs");
    QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dirs.write("XDG_DESKTOP_DIR=\"" + dir.toUtf8() + "\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
}

// An empty desktop at the test environment's usual place.
void resetDesktop()
{
    // Removing and then recreating gives each test an empty folder whatever the previous one left,
    // since init calls this. cleanupTestCase calls it too, so the last test's files and desktop
    // setting do not outlive the run.
    QDir(desktop()).removeRecursively();
    QVERIFY(QDir().mkpath(desktop()));
    pointDesktopAt("$HOME/Desktop");
}

// Item names in list order, so one QCOMPARE checks both which entries the scan kept and how it
// sorted them.
QStringList names(const QList<XDesktopItem>& items)
{
    QStringList out;
    for (const XDesktopItem& item : items) {
        out << item.strName;
    }
    return out;
}

// Tick state of each item in list order, compared against expected lists of the same length.
QList<bool> ticks(const QList<XDesktopItem>& items)
{
    QList<bool> out;
    for (const XDesktopItem& item : items) {
        out << item.bChecked;
    }
    return out;
}

} // namespace

class TestGuide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void startsOnStepOne();
    void logoDrop_data();
    void logoDrop();
    void logoStaysInside();
    void stepTwoMenuRow();
    void furthestStep();
    void boxesSlideIn();
    void scanSorts();
    void scanListsAFolderOnce();
    void publicDesktopAppended();
    void scanReadsIconsWithinBounds();
    void missingDesktop();
    void tickAndSelectAll();
    void wheelScrolling();
    void scrollBarDragging_data();
    void scrollBarDragging();
    void renderedCells();
    void scrolledSliceShowsItsRows();

private:
    // Real events at a window position; the cursor goes there first, since
    // the guide tests what lies under the cursor.
    void press(XSplashActivity& guide, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(XSplashActivity& guide, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton);
    void release(XSplashActivity& guide, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
    void click(XSplashActivity& guide, QPoint pos);
    void wheel(XSplashActivity& guide, QPoint pos, int delta);
    // Shows the guide on step 3 with its boxes arrived and painted.
    void openStep3(XSplashActivity& guide);
    // Where the tick circle of item index of list box shows in the window.
    QPoint tickPoint(XSplashActivity& guide, int box, int index);

    QPushButton* okButton(XSplashActivity& guide) { return guide.m_pOkStepBtn; }
    XGuideLogoScene& logo(XSplashActivity& guide) { return guide.m_logoScene; }
    XGuideMenuScene& menu(XSplashActivity& guide) { return guide.m_menuScene; }
    XGuideListsScene& lists(XSplashActivity& guide) { return guide.m_listsScene; }
    // 0 shortcuts, 1 documents, 2 folders.
    const XGuideListBox& listBox(XSplashActivity& guide, int box)
    {
        return guide.m_listsScene.box(box);
    }
};

// The user icon folder is made once for the whole case, before any guide is built.
void TestGuide::initTestCase()
{
    makeUserIconFolder();
}

void TestGuide::init()
{
    resetDesktop();
}

void TestGuide::cleanupTestCase()
{
    resetDesktop();
}

// sendEvent delivers synchronously, so the guide's state can be checked right after the call. A
// press carries button both as the changed button and as the held buttons.
void TestGuide::press(XSplashActivity& guide, QPoint pos, Qt::MouseButton button)
{
    const QPoint global = guide.mapToGlobal(pos);
    QCursor::setPos(global);
    QMouseEvent event(QEvent::MouseButtonPress, pos, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(&guide, &event);
}

// A move changes no button; buttons is what is held, left by default since most moves here are
// drags.
void TestGuide::moveTo(XSplashActivity& guide, QPoint pos, Qt::MouseButtons buttons)
{
    const QPoint global = guide.mapToGlobal(pos);
    QCursor::setPos(global);
    QMouseEvent event(QEvent::MouseMove, pos, global, Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&guide, &event);
}

// After a release no button is held any more, hence Qt::NoButton for the buttons state.
void TestGuide::release(XSplashActivity& guide, QPoint pos, Qt::MouseButton button)
{
    const QPoint global = guide.mapToGlobal(pos);
    QCursor::setPos(global);
    QMouseEvent event(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&guide, &event);
}

void TestGuide::click(XSplashActivity& guide, QPoint pos)
{
    // A press and release at one point, then a synchronous repaint, so paint-time work has run
    // before the caller looks at the guide again.
    press(guide, pos);
    release(guide, pos);
    guide.repaint();
}

void TestGuide::wheel(XSplashActivity& guide, QPoint pos, int delta)
{
    // Only angleDelta is set, with no pixel delta. In wheelScrolling each 120 of delta scrolls 15
    // pixels, and a negative delta scrolls down. Unlike press, this does not move the cursor.
    QWheelEvent event(QPointF(pos), QPointF(guide.mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&guide, &event);
    guide.repaint();
}

void TestGuide::openStep3(XSplashActivity& guide)
{
    guide.move(0, 0);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    // Two ok clicks take the guide from step 1 to step 3. The slot is called directly, so step 1's
    // disabled button and unfinished step do not block it, as furthestStep also shows.
    guide.okStepClick();
    guide.okStepClick();
    QCOMPARE(guide.step(), 3);
    // boxesSlideIn shows that 21 ticks bring the boxes home at alpha 252 and a 22nd reaches 255;
    // 25 ticks leaves a margin.
    for (int tick = 0; tick < 25; ++tick) {
        guide.animationTimer();
    }
    QCOMPARE(lists(guide).m_boxAlpha, 255);
    guide.repaint();
}

QPoint TestGuide::tickPoint(XSplashActivity& guide, int box, int index)
{
    const XGuideListBox& list = listBox(guide, box);
    // Item rectangles are relative to the list's content, which starts 40 pixels below the box top
    // and moves up by the scroll offset. For example, a row-3 circle at content y 339 with
    // m_nScroll 62 shows 40 - 62 + 339 = 317 below the box top.
    return list.m_boxRect.topLeft() + QPoint(0, 40 - list.m_nScroll) +
           list.m_items.at(index).rcCheck.center();
}

void TestGuide::startsOnStepOne()
{
    XSplashActivity guide;
    QCOMPARE(guide.size(), QSize(1200, 720));
    QVERIFY(guide.windowFlags() & Qt::FramelessWindowHint);
    // The timer runs from construction at 30 ms; the tests below call animationTimer directly
    // instead of waiting on it.
    QCOMPARE(guide.m_pTimer->interval(), 30);
    QVERIFY(guide.m_pTimer->isActive());
    QCOMPARE(guide.step(), 1);
    QVERIFY(guide.m_pPreStepBtn->isHidden());
    QVERIFY(guide.m_pNextStepBtn->isHidden());
    QCOMPARE(okButton(guide)->text(), QString("下一步"));
    QVERIFY(!okButton(guide)->isEnabled());
    // x 520 centres the 160-wide button in the 1200-wide window: (1200 - 160) / 2.
    QCOMPARE(okButton(guide)->geometry(), QRect(520, 636, 160, 40));
    // Start positions of the logo scene's pieces; logoDrop and stepTwoMenuRow aim their events by
    // these numbers.
    QCOMPARE(logo(guide).m_logoPoint, QPoint(387, 317));
    QCOMPARE(logo(guide).m_rootPoint, QPoint(729, 303));
    QCOMPARE(logo(guide).m_glowPoint, QPoint(714, 350));
    QCOMPARE(logo(guide).m_handStart, QPoint(483, 370));
}

void TestGuide::logoDrop_data()
{
    QTest::addColumn<QPoint>("drop"); // relative to the root's top-left
    QTest::addColumn<bool>("done");
    // The first two rows both land inside the root's rectangle, so only the pixel under the drop
    // decides between them. stepTwoMenuRow uses the same (45,52) offset to hit its root.
    QTest::newRow("opaque middle of the root") << QPoint(45, 52) << true;
    QTest::newRow("transparent corner of the root") << QPoint(1, 1) << false;
    QTest::newRow("beside the root") << QPoint(-60, 52) << false;
}

void TestGuide::logoDrop()
{
    QFETCH(QPoint, drop);
    QFETCH(bool, done);
    XSplashActivity guide;
    guide.move(0, 0);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    // Grabs at the logo's start plus 38 each way. logoStaysInside clamps x at 1200 - 76, so the
    // logo is 76 wide and this point is its centre.
    const QPoint grab(387 + 38, 317 + 38);
    press(guide, grab);
    QVERIFY(logo(guide).m_bLogoDragging);
    const QPoint target = QPoint(729, 303) + drop;
    // A midway move comes first, so the drop arrives by two moves rather than one jump.
    moveTo(guide, (grab + target) / 2);
    moveTo(guide, target);
    // The logo keeps the grab offset. For the middle drop its corner is (729 + 45 - 38, 303 + 52 -
    // 38) = (736, 317).
    QCOMPARE(logo(guide).m_logoPoint, target - QPoint(38, 38));
    release(guide, target);

    QCOMPARE(guide.m_bStepDone, done);
    QCOMPARE(okButton(guide)->isEnabled(), done);
    if (!done) {
        QCOMPARE(logo(guide).m_logoPoint, QPoint(387, 317)); // home again, the scene starts over
        return;
    }
    // The root glides to x 600 in 7 moves of 21, one every third tick, the
    // hexagon fading in by 42 a move.
    QList<int> xs;
    QList<int> alphas;
    // Only ticks that move the root are recorded, giving one entry per move however the ticks
    // fall. Thirty ticks cover seven moves at one every third tick.
    for (int tick = 0; tick < 30; ++tick) {
        const int before = logo(guide).m_rootCurrent.x();
        guide.animationTimer();
        if (logo(guide).m_rootCurrent.x() != before) {
            xs << logo(guide).m_rootCurrent.x();
            alphas << logo(guide).m_hexagonAlpha;
        }
    }
    // 729 minus 21 per move gives 708 down to 603, and the seventh move stops at 600 instead of
    // 582. The alpha rises by 42 per move, and the seventh step clamps 294 to 255.
    QCOMPARE(xs, QList<int>({708, 687, 666, 645, 624, 603, 600}));
    QCOMPARE(alphas, QList<int>({42, 84, 126, 168, 210, 252, 255}));
    // The hexagon ends 91 pixels left of the root's final x.
    QCOMPARE(logo(guide).m_hexagonPoint, QPoint(600 - 91, 303));
}

void TestGuide::logoStaysInside()
{
    XSplashActivity guide;
    guide.move(0, 0);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    // (425,355) is the logo's centre, as in logoDrop's grab. Moving to y 0 stops the logo's top at
    // 40. Moving to x 1199 stops its left edge at 1124, so its right edge meets the window's edge.
    press(guide, QPoint(425, 355));
    moveTo(guide, QPoint(425, 0));
    QCOMPARE(logo(guide).m_logoPoint.y(), 40);
    moveTo(guide, QPoint(1199, 355));
    QCOMPARE(logo(guide).m_logoPoint.x(), 1200 - 76);
    release(guide, QPoint(1199, 355));

    // A press in the top strip moves the window, in any step.
    const QPoint start = guide.pos();
    // y 10 lies in the strip. The window follows the cursor by the move's delta: (650,30) -
    // (600,10) = (50,20).
    press(guide, QPoint(600, 10));
    QVERIFY(guide.m_bWindowDragging);
    moveTo(guide, QPoint(650, 30));
    QCOMPARE(guide.pos(), start + QPoint(50, 20));
    release(guide, QPoint(650, 30));
}

void TestGuide::stepTwoMenuRow()
{
    XSplashActivity guide;
    guide.move(0, 0);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    guide.okStepClick();
    QCOMPARE(guide.step(), 2);
    QVERIFY(!okButton(guide)->isEnabled());
    // The step-2 root's top-left (554,271) plus the same opaque-middle offset (45,52) used in
    // logoDrop.
    const QPoint root(554 + 45, 271 + 52);
    press(guide, root, Qt::RightButton);
    release(guide, root, Qt::RightButton);
    QVERIFY(menu(guide).m_bMenuShown);
    QCOMPARE(menu(guide).m_menuPoint, QPoint(630, 323));

    // The second row ("重命名") is no success.
    press(guide, QPoint(700, 323 + 50));
    release(guide, QPoint(700, 323 + 50));
    QVERIFY(!guide.m_bStepDone);
    // y 323 + 15 lies in the first row, which completes the step.
    press(guide, QPoint(700, 323 + 15));
    release(guide, QPoint(700, 323 + 15));
    QVERIFY(guide.m_bStepDone);
    QVERIFY(okButton(guide)->isEnabled());
    // Twenty ticks let the success animation finish. The root ends at x 479, and a second root
    // stands fully opaque at (630,271).
    for (int tick = 0; tick < 20; ++tick) {
        guide.animationTimer();
    }
    QCOMPARE(menu(guide).m_rootCurrent, QPoint(479, 271));
    QCOMPARE(menu(guide).m_secondRootPoint, QPoint(630, 271));
    QCOMPARE(menu(guide).m_secondRootAlpha, 255);
}

void TestGuide::furthestStep()
{
    XSplashActivity guide;
    // No show is needed for step changes, since the window is never painted or clicked here.
    guide.okStepClick();
    guide.okStepClick();
    QCOMPARE(guide.step(), 3);
    QCOMPARE(okButton(guide)->text(), QString("确认收纳文件"));
    QVERIFY(okButton(guide)->isEnabled());
    QVERIFY(guide.m_pNextStepBtn->isHidden());
    // Going back twice and forward once shows that the next button appears whenever a step beyond
    // the current one has been reached.
    guide.preStepBtn();
    guide.preStepBtn();
    QCOMPARE(guide.step(), 1);
    QVERIFY(!guide.m_pNextStepBtn->isHidden());
    guide.nextStepBtn();
    QCOMPARE(guide.step(), 2);
    QVERIFY(!guide.m_pNextStepBtn->isHidden()); // step 3 was reached before
    guide.preStepBtn();
    // Completing step 1 again sets the furthest step back to 2.
    guide.m_bStepDone = true;
    guide.okStepClick();
    QCOMPARE(guide.step(), 2);
    QVERIFY(guide.m_pNextStepBtn->isHidden());
}

void TestGuide::boxesSlideIn()
{
    XSplashActivity guide;
    guide.okStepClick();
    guide.okStepClick();
    int ticks = 0;
    // Counts ticks until box 0 reaches x 182; the cap of 100 stops the loop if it never arrives.
    // The boxes stand 292 apart: 182, 474 and 766.
    while (lists(guide).m_boxPoint[0].x() != 182 && ticks < 100) {
        guide.animationTimer();
        ++ticks;
    }
    QCOMPARE(ticks, 21);
    QCOMPARE(lists(guide).m_boxPoint[1], QPoint(474, 118));
    QCOMPARE(lists(guide).m_boxPoint[2], QPoint(766, 118));
    // Twenty-one ticks at 12 alpha each give 252; the next tick clamps to 255.
    QCOMPARE(lists(guide).m_boxAlpha, 252);
    guide.animationTimer();
    QCOMPARE(lists(guide).m_boxAlpha, 255);
    // Each box is 252 wide and 384 high; tickPoint and the scroll limits below rest on these
    // numbers.
    QCOMPARE(listBox(guide, 1).m_boxRect, QRect(474, 118, 252, 384));
}

void TestGuide::scanSorts()
{
    const QString d = desktop();
    QVERIFY(writeFile(d + "/a.desktop", launcherText("accessories-calculator")));
    QVERIFY(writeFile(d + "/b.DOCX"));
    QVERIFY(writeFile(d + "/c.pdf"));
    QVERIFY(QDir().mkpath(d + "/d"));
    QVERIFY(writeFile(d + "/notes.txt"));
    QVERIFY(writeFile(d + "/Data.XML"));
    QVERIFY(writeFile(d + "/sheet.xlsm"));
    QVERIFY(writeFile(d + "/old.ppt"));
    QVERIFY(writeFile(d + "/run.sh"));
    QVERIFY(writeFile(d + "/.hidden.txt"));
    QVERIFY(writeFile(d + "/.hidden.desktop", launcherText("x")));
    QVERIFY(QDir().mkpath(d + "/.hiddendir"));
    QVERIFY(QDir().mkpath(d + "/Zeta"));
    QVERIFY(writeFile(d + "/lnk.lnk"));
    // Named like documents and launchers, but no regular files: left out,
    // and nothing waits on them.
    QCOMPARE(::mkfifo(QFile::encodeName(d + "/pipe.txt").constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(d + "/pipe.desktop").constData(), 0600), 0);
    QVERIFY(QFile::link(d + "/pipe.txt", d + "/linked.docx"));
    QLocalServer socket;
    QVERIFY(socket.listen(d + "/talk.doc"));

    XSplashActivity guide;
    // Only .desktop files count as shortcuts; the hidden one and the FIFO are dropped.
    QCOMPARE(names(guide.lnkItems()), QStringList({"a.desktop"}));
    QCOMPARE(ticks(guide.lnkItems()), QList<bool>({true}));
    // Extensions match regardless of case, and the order ignores case too, so b.DOCX comes before
    // Data.XML. c.pdf, run.sh, lnk.lnk and the hidden file are left out.
    QCOMPARE(names(guide.fileItems()),
             QStringList({"b.DOCX", "Data.XML", "notes.txt", "old.ppt", "sheet.xlsm"}));
    QCOMPARE(ticks(guide.fileItems()), QList<bool>({false, false, false, false, false}));
    // Folders sort the same way, and the hidden folder is skipped.
    QCOMPARE(names(guide.dirItems()), QStringList({"d", "Zeta"}));
    QCOMPARE(guide.fileItems().first().strFullPath, d + "/b.DOCX");
    QVERIFY(!guide.lnkItems().first().pixIcon.isNull());
    // The scan sets no tick rectangle. rcCheck is filled only when a list is rendered, as
    // renderedCells shows.
    QVERIFY(guide.lnkItems().first().rcCheck.isNull());
    // Select-all starts set only for shortcuts, matching their items starting ticked.
    QVERIFY(listBox(guide, 0).m_bSelectAll);
    QVERIFY(!listBox(guide, 1).m_bSelectAll);
    QVERIFY(!listBox(guide, 2).m_bSelectAll);

    // The getChecked methods replace the caller's list rather than append to it: "stale" is gone
    // after the call.
    QStringList out{"stale"};
    QVERIFY(guide.getCheckedLnks(out));
    QCOMPARE(out, QStringList({d + "/a.desktop"}));
    // With nothing ticked the result is false and out is left empty, not holding the previous
    // shortcut path.
    QVERIFY(!guide.getCheckedFiles(out));
    QVERIFY(out.isEmpty());
    QVERIFY(!guide.getCheckedDirs(out));
}

void TestGuide::scanListsAFolderOnce()
{
    // The desktop's path has no Users folder: the public desktop made from it
    // is the same folder, listed once. So is a public desktop that is a link
    // to the user's own.
    QVERIFY(writeFile(desktop() + "/a.desktop", launcherText("x")));
    QVERIFY(QDir().mkpath(desktop() + "/d"));
    {
        XSplashActivity guide;
        QCOMPARE(names(guide.lnkItems()), QStringList({"a.desktop"}));
        QCOMPARE(names(guide.dirItems()), QStringList({"d"}));
    }
    // A tree in which both the user's desktop and the public one are links to the same folder, so
    // a.desktop and d must still each appear once.
    const QString scratch = TestEnv::instance().makeScratchDir("linkedPublic");
    QVERIFY(QDir().mkpath(scratch + "/users/u1"));
    QVERIFY(QDir().mkpath(scratch + "/Users"));
    QVERIFY(QFile::link(desktop(), scratch + "/users/u1/Desktop"));
    QVERIFY(QFile::link(desktop(), scratch + "/Users/public"));
    pointDesktopAt(scratch + "/users/u1/Desktop");
    XSplashActivity guide;
    QCOMPARE(names(guide.lnkItems()), QStringList({"a.desktop"}));
    QCOMPARE(names(guide.dirItems()), QStringList({"d"}));
}

void TestGuide::publicDesktopAppended()
{
    const QString scratch = TestEnv::instance().makeScratchDir("public");
    const QString own = scratch + "/users/u1/Desktop";
    const QString shared = scratch + "/Users/public/Desktop";
    QVERIFY(writeFile(own + "/mine.txt"));
    QVERIFY(writeFile(shared + "/a.txt"));
    QVERIFY(writeFile(shared + "/tool.desktop", launcherText("x")));
    pointDesktopAt(own);
    XSplashActivity guide;
    // The own desktop's entries come first and the public desktop's follow, so a.txt comes after
    // mine.txt despite the alphabet.
    QCOMPARE(names(guide.fileItems()), QStringList({"mine.txt", "a.txt"}));
    QCOMPARE(guide.fileItems().last().strFullPath, shared + "/a.txt");
    QCOMPARE(names(guide.lnkItems()), QStringList({"tool.desktop"}));
}

void TestGuide::scanReadsIconsWithinBounds()
{
    // A launcher naming a FIFO by a name that climbs out of the icon theme,
    // and one naming an SVG that unpacks to 16 MiB.
    const QString scratch = TestEnv::instance().makeScratchDir("hostile");
    QCOMPARE(::mkfifo(QFile::encodeName(scratch + "/evil.png").constData(), 0600), 0);
    // 16 << 20 bytes is 16 MiB.
    QVERIFY(writeFile(scratch + "/bomb.svgz", packedSvg(16 << 20)));
    const QString d = desktop();
    QVERIFY(writeFile(d + "/a.desktop", launcherText(climbingIconName(scratch + "/evil"))));
    QVERIFY(writeFile(d + "/b.desktop", launcherText(scratch + "/bomb.svgz")));
    QVERIFY(writeFile(d + "/c.desktop", launcherText("no-such-icon-anywhere")));

    // Set up before the guide is built, since the guide already has its items once constructed.
    FifoRelease release(scratch + "/evil.png");
    XSplashActivity guide;
    QVERIFY2(!release.stop(), "the scan read an icon from a FIFO");
    QCOMPARE(names(guide.lnkItems()), QStringList({"a.desktop", "b.desktop", "c.desktop"}));
    // c.desktop names an icon that exists nowhere, so its pixmap serves as the plain reference
    // that the other two must equal.
    const QImage plain = guide.lnkItems().at(2).pixIcon.toImage();
    QVERIFY(guide.lnkItems().at(0).pixIcon.toImage() == plain);
    QVERIFY(guide.lnkItems().at(1).pixIcon.toImage() == plain);
}

void TestGuide::missingDesktop()
{
    const QString scratch = TestEnv::instance().makeScratchDir("missing");
    pointDesktopAt(scratch + "/no-such-folder");
    XSplashActivity guide;
    QVERIFY(guide.lnkItems().isEmpty() && guide.fileItems().isEmpty() &&
            guide.dirItems().isEmpty());
    QVERIFY(listBox(guide, 0).m_bSelectAll); // the flags keep their first values
    QStringList out;
    // Each getter returns false for an empty list.
    QVERIFY(!guide.getCheckedLnks(out));
    QVERIFY(!guide.getCheckedFiles(out));
    QVERIFY(!guide.getCheckedDirs(out));
    QVERIFY(out.isEmpty());
}

void TestGuide::tickAndSelectAll()
{
    const QString d = desktop();
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        QVERIFY(writeFile(d + "/" + name));
    }
    QVERIFY(writeFile(d + "/x.desktop", launcherText("x")));
    XSplashActivity guide;
    openStep3(guide);
    // The select-all rectangle is non-null once step 3 has been painted.
    QVERIFY(!listBox(guide, 1).m_selectAllRect.isNull());

    // The documents' select-all toggle ticks every document.
    click(guide, listBox(guide, 1).m_selectAllRect.center());
    QVERIFY(listBox(guide, 1).m_bSelectAll);
    QCOMPARE(ticks(guide.fileItems()), QList<bool>({true, true, true, true}));
    // Unticking one clears the flag; ticking it again sets it.
    click(guide, tickPoint(guide, 1, 2));
    QCOMPARE(ticks(guide.fileItems()), QList<bool>({true, true, false, true}));
    QVERIFY(!listBox(guide, 1).m_bSelectAll);
    QStringList out;
    QVERIFY(guide.getCheckedFiles(out));
    QCOMPARE(out, QStringList({d + "/a.txt", d + "/b.txt", d + "/d.txt"}));
    click(guide, tickPoint(guide, 1, 2));
    QVERIFY(listBox(guide, 1).m_bSelectAll);

    // Only the tick circle toggles: the icon does not.
    const QRect icon = guide.fileItems().at(0).rcCheck.translated(-42, 8);
    click(guide,
          listBox(guide, 1).m_boxRect.topLeft() + QPoint(0, 40) + icon.topLeft() + QPoint(20, 20));
    QCOMPARE(ticks(guide.fileItems()), QList<bool>({true, true, true, true}));

    // The shortcut starts ticked; its toggle unticks it.
    click(guide, listBox(guide, 0).m_selectAllRect.center());
    QVERIFY(!guide.getCheckedLnks(out));
    // An empty list ignores its toggle.
    click(guide, listBox(guide, 2).m_selectAllRect.center());
    QVERIFY(!listBox(guide, 2).m_bSelectAll);
}

void TestGuide::wheelScrolling()
{
    for (int i = 0; i < 10; ++i) {
        QVERIFY(QDir().mkpath(desktop() + QString("/folder%1").arg(i)));
    }
    for (int i = 0; i < 9; ++i) {
        QVERIFY(writeFile(desktop() + QString("/doc%1.txt").arg(i)));
    }
    XSplashActivity guide;
    openStep3(guide);
    // Rows of three are 109 high: ten folders make four rows (436), and nine documents make three
    // (327).
    QCOMPARE(listBox(guide, 2).m_pixmap.height(), 436);
    QCOMPARE(listBox(guide, 1).m_pixmap.height(), 327);
    // The content area is 384 - 40 = 344 high. The 327 list fits; the 436 list needs a bar, and
    // its scroll range is 436 - 344 = 92.
    QVERIFY(listBox(guide, 1).m_scrollBarPoint.isNull()); // nine items: no bar
    QCOMPARE(listBox(guide, 2).m_scrollBarPoint, QPoint(766 + 247, 118 + 45));

    const QPoint inFolders = listBox(guide, 2).m_boxRect.center();
    wheel(guide, inFolders, -120);
    // Ten more notches would reach 15 + 150 = 165, but the scroll stops at 92.
    QCOMPARE(listBox(guide, 2).m_nScroll, 15);
    for (int i = 0; i < 10; ++i) {
        wheel(guide, inFolders, -120);
    }
    QCOMPARE(listBox(guide, 2).m_nScroll, 92);
    // The bar sits 247 pixels right of the box and 45 below its top, plus int(149 * scroll /
    // 96.0), which is 142 at scroll 92.
    QCOMPARE(listBox(guide, 2).m_scrollBarPoint,
             QPoint(766 + 247, 118 + 45 + int(149 * 92 / 96.0)));
    wheel(guide, inFolders, 240);
    // +240 scrolls back 30 pixels: 92 - 30 = 62.
    QCOMPARE(listBox(guide, 2).m_nScroll, 62);
    // A tick circle clicked while scrolled toggles the item shown there.
    click(guide, tickPoint(guide, 2, 9));
    QCOMPARE(ticks(guide.dirItems()).last(), true);
    QCOMPARE(ticks(guide.dirItems()).count(true), 1);
    // The documents' list fits: it does not scroll.
    wheel(guide, listBox(guide, 1).m_boxRect.center(), -120);
    QCOMPARE(listBox(guide, 1).m_nScroll, 0);
    // 12000 of delta would be 1500 pixels up, clamped to 0.
    wheel(guide, inFolders, 12000);
    QCOMPARE(listBox(guide, 2).m_nScroll, 0);
}

void TestGuide::scrollBarDragging_data()
{
    QTest::addColumn<int>("box");
    QTest::newRow("shortcuts") << 0;
    QTest::newRow("documents") << 1;
    QTest::newRow("folders") << 2;
}

void TestGuide::scrollBarDragging()
{
    QFETCH(int, box);
    for (int i = 0; i < 12; ++i) {
        // Two-digit numbers keep the text order equal to the numeric order.
        const QString stem = desktop() + QString("/item%1").arg(i, 2, 10, QChar('0'));
        if (box == 0) {
            QVERIFY(writeFile(stem + ".desktop", launcherText("x")));
        } else if (box == 1) {
            QVERIFY(writeFile(stem + ".txt"));
        } else {
            QVERIFY(QDir().mkpath(stem));
        }
    }
    XSplashActivity guide;
    openStep3(guide);
    const XGuideListBox& list = listBox(guide, box);
    // Twelve items make four rows, 436 high, in whichever box they go.
    QCOMPARE(list.m_pixmap.height(), 436);
    const QPoint bar = list.m_scrollBarPoint;
    QVERIFY(!bar.isNull());
    const int top = list.m_boxRect.top();

    // Grabbed 10 pixels below its top; 79 pixels down is half the 158 track
    // from the track's top at box top + 40.
    const QPoint grab = bar + QPoint(2, 10);
    press(guide, grab);
    // The grabbed bar is numbered from 1, so box 0 reads as 1.
    QCOMPARE(lists(guide).m_nGrabbedScrollBar, box + 1);
    moveTo(guide, QPoint(grab.x(), top + 40 + 79 + 10));
    // Moving the grab point 79 down puts the bar in the middle of the 158-pixel track, so the
    // scroll is half of the 92 range, computed here the same way.
    QCOMPARE(list.m_nScroll, int(92 / 158.0 * 79));
    // Moves far past either end clamp the scroll to 92 and 0.
    moveTo(guide, QPoint(grab.x(), 5000));
    QCOMPARE(list.m_nScroll, 92);
    moveTo(guide, QPoint(grab.x(), -5000));
    QCOMPARE(list.m_nScroll, 0);
    release(guide, QPoint(grab.x(), 0));
    QVERIFY(!lists(guide).m_bScrollDragging);
    // The press grabbed the bar: no item was ticked or unticked.
    QCOMPARE(ticks(list.m_items).count(box == 0), 12);
}

void TestGuide::renderedCells()
{
    XSplashActivity guide;
    const XGuideListBox& box = listBox(guide, 0);
    QList<XDesktopItem> items;
    // An empty list renders to a null pixmap.
    QCOMPARE(box.renderItemsPixmap(items).isNull(), true);
    for (int i = 0; i < 4; ++i) {
        XDesktopItem item;
        item.strName = "abcdefghij";
        items << item;
    }
    const XItemsPixmap pixmap = box.renderItemsPixmap(items);
    // Three items per row: four items make two rows of 109, 218 high and 252 wide.
    QCOMPARE(pixmap.size(), QSize(252, 218));
    // Circles are 17 square at (62,12) in each cell; cells are 69 apart across and 109 down, so
    // item 3 wraps to the second row.
    QCOMPARE(items.at(0).rcCheck, QRect(62, 12, 17, 17));
    QCOMPARE(items.at(2).rcCheck, QRect(62 + 2 * 69, 12, 17, 17));
    QCOMPARE(items.at(3).rcCheck, QRect(62, 12 + 109, 17, 17));
}

void TestGuide::scrolledSliceShowsItsRows()
{
    // Ten items, four rows: a slice scrolled past row boundaries shows the
    // same pixels as the top slice where they overlap, the last row's tick
    // circles where their rectangles say, and a ticked item once laid out again.
    XSplashActivity guide;
    const XGuideListBox& box = listBox(guide, 0);
    QList<XDesktopItem> items;
    for (int i = 0; i < 10; ++i) {
        XDesktopItem item;
        item.strName = QString("name%1").arg(i); // no icon: the circles show alone
        items << item;
    }
    XItemsPixmap pixmap = box.renderItemsPixmap(items);
    int offset = 0;
    // The 340-pixel top slice covers rows 0 to 3, since row 3 starts at 327.
    const QImage top = box.visibleSlice(pixmap, offset, 340).toImage();
    QCOMPARE(pixmap.drawnRows(), 4);
    offset = 500;
    const QImage scrolled = box.visibleSlice(pixmap, offset, 340).toImage();
    // visibleSlice clamps the offset in place: 500 becomes 436 - 340 = 96.
    QCOMPARE(offset, 96);
    QCOMPARE(scrolled.size(), QSize(252, 340));
    QCOMPARE(scrolled.copy(0, 0, 252, 340 - 96), top.copy(0, 96, 252, 340 - 96));
    // Cuts an item's circle out of a slice, shifting it by the current offset, in one pixel format
    // so the images compare pixel by pixel.
    const auto tickAt = [&](const QImage& slice, int index) {
        return slice.copy(items.at(index).rcCheck.translated(0, -offset))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage unticked =
        guide.m_pictures.noSelectRoundImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage ticked =
        guide.m_pictures.itemCheckedImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(tickAt(scrolled, 9), unticked);
    QVERIFY(tickAt(scrolled, 9) != ticked);

    items[9].bChecked = true;
    pixmap = box.renderItemsPixmap(items);
    // A fresh render starts with no rows drawn; rows are drawn only as visibleSlice shows them.
    QCOMPARE(pixmap.drawnRows(), 0);
    QCOMPARE(tickAt(box.visibleSlice(pixmap, offset, 340).toImage(), 9), ticked);
    QCOMPARE(tickAt(box.visibleSlice(pixmap, offset, 340).toImage(), 8), unticked);

    // Rows never shown are never drawn.
    while (items.size() < 30) {
        items << items.first();
    }
    pixmap = box.renderItemsPixmap(items);
    // Thirty items make ten rows of 109.
    QCOMPARE(pixmap.height(), 1090);
    offset = 0;
    box.visibleSlice(pixmap, offset, 340);
    // Only the four rows in the top slice get drawn.
    QCOMPARE(pixmap.drawnRows(), 4);
}

FENROT_TEST_MAIN(TestGuide)
#include "tst_guide.moc"
