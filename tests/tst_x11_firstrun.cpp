// The whole program's first run under a virtual X server, with a temporary
// home and no settings: the guide shows, is stepped through with real
// pointer input (on the bare server and under openbox), and its confirmed
// lists become the starting cells; Escape and a close by the window manager
// end it without moving anything.
#include "support/programcopy.h"
#include "support/sessionprogram.h"
#include "support/testenv.h"
#include "support/x11shape.h"
#include "support/xdotool.h"

#include <KX11Extras>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QX11Info>

#include <xcb/xcb.h>

#include <csignal>

using namespace fenrot::test;

namespace {

QRect windowGeometry(WId window)
{
    xcb_connection_t* c = QX11Info::connection();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr), &free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> origin(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xcb_window_t(window), QX11Info::appRootWindow(), 0, 0),
            nullptr),
        &free);
    if (!geometry || !origin) {
        return QRect();
    }
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

WId inputFocus()
{
    xcb_connection_t* c = QX11Info::connection();
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &free);
    return focus ? WId(focus->focus) : 0;
}

WId parentOf(WId window)
{
    xcb_connection_t* c = QX11Info::connection();
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window)), nullptr), &free);
    return tree ? WId(tree->parent) : 0;
}

// Moves the frame the window manager put around window to topLeft without
// the manager, so that neither it nor the window hears of it: the window
// then lies elsewhere than its toolkit last heard.
bool moveFrameUntold(WId window, QPoint topLeft)
{
    xcb_connection_t* c = QX11Info::connection();
    const xcb_window_t frame = xcb_window_t(parentOf(window));
    if (!frame || frame == QX11Info::appRootWindow()) {
        return false;
    }
    // Configure requests of an override-redirect window are not redirected
    // to the manager.
    const uint32_t on = 1;
    const uint32_t off = 0;
    const uint32_t place[] = {uint32_t(topLeft.x()), uint32_t(topLeft.y())};
    xcb_change_window_attributes(c, frame, XCB_CW_OVERRIDE_REDIRECT, &on);
    xcb_configure_window(c, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_change_window_attributes(c, frame, XCB_CW_OVERRIDE_REDIRECT, &off);
    xcb_flush(c);
    return QTest::qWaitFor([&] { return windowGeometry(window).topLeft() == topLeft; }, 5000);
}

// What a window manager sends when the user closes a window.
void sendDeleteWindow(WId window)
{
    xcb_connection_t* c = QX11Info::connection();
    auto atom = [c](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    };
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

QJsonArray configCells()
{
    return QJsonDocument::fromJson(readFile(TestEnv::instance().configDir() + "/config.json"))
        .array();
}

QJsonObject cellNamed(const QString& name)
{
    for (const QJsonValue& cell : configCells()) {
        const QJsonObject root = cell.toObject().value("rootNode").toObject();
        if (root.value("viewText").toString() == name) {
            return cell.toObject();
        }
    }
    return QJsonObject();
}

bool firstStartStored()
{
    return QSettings(TestEnv::instance().firstRunSettings(), QSettings::IniFormat)
        .value("firstStart", true)
        .toBool();
}

} // namespace

class TestFirstRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void confirmedGuideMakesCells_data();
    void confirmedGuideMakesCells();
    void escapeEndsTheProcess();
    void closedGuideMovesNothing();

private:
    // Starts a copy of the program and waits for the guide; its geometry.
    QRect startGuide(ProgramCopy& fenrot);
    void clickAt(QPoint global, int button = 1);
    // Presses the left button at from, moves to to in ten steps, releases.
    void dragFromTo(QPoint from, QPoint to);
    // The guide's window and the frame around it show the rounded picture
    // alone while no compositing manager runs, their whole rectangle while one does.
    void checkGuideShape(WId guide, bool composited);

    QString m_scratch;
};

void TestFirstRun::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
}

void TestFirstRun::init()
{
    // No settings at all, an empty data root, a prepared desktop.
    QFile::remove(TestEnv::instance().firstRunSettings());
    QSettings(TestEnv::instance().configHome() + "/ZELNOR.ini", QSettings::IniFormat)
        .setValue("zelnorFenrotDir", QString(TestEnv::instance().dataRoot()).replace('/', '\\'));
    QDir(TestEnv::instance().configDir()).removeRecursively();
    QDir().mkpath(TestEnv::instance().configDir());
    const QString d = TestEnv::instance().desktopDir();
    QDir(d).removeRecursively();
    QVERIFY(writeFile(d + "/editor.desktop",
                      "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n"
                      "Icon=accessories-text-editor\n"));
    QVERIFY(writeFile(d + "/notes.txt", "notes"));
    QVERIFY(writeFile(d + "/plan.docx", "plan"));
    QVERIFY(writeFile(d + "/photo.png", "png"));
    QVERIFY(writeFile(d + "/projects/readme.txt", "inside"));
    m_scratch = TestEnv::instance().makeScratchDir(QTest::currentTestFunction());
}

QRect TestFirstRun::startGuide(ProgramCopy& fenrot)
{
    if (!fenrot.start()) {
        return QRect();
    }
    const WId guide = fenrot.waitForWindow();
    if (!guide) {
        return QRect();
    }
    QTest::qWait(500); // mapped and placed
    return windowGeometry(guide);
}

void TestFirstRun::clickAt(QPoint global, int button)
{
    QVERIFY(movePointer(global));
    QTest::qWait(100);
    QVERIFY(xdotool({"click", QString::number(button)}));
    QTest::qWait(300);
}

void TestFirstRun::dragFromTo(QPoint from, QPoint to)
{
    QVERIFY(movePointer(from));
    QTest::qWait(100);
    QVERIFY(xdotool({"mousedown", "1"}));
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        QVERIFY(movePointer(p));
        QTest::qWait(30);
    }
    QVERIFY(xdotool({"mouseup", "1"}));
    QTest::qWait(300);
}

void TestFirstRun::checkGuideShape(WId guide, bool composited)
{
    QList<WId> windows = {guide};
    const WId frame = parentOf(guide);
    if (frame && frame != QX11Info::appRootWindow()) {
        windows << frame;
    }
    for (const WId window : windows) {
        if (composited) {
            QTRY_VERIFY(!hasBoundingShape(window));
            continue;
        }
        QTRY_VERIFY(hasBoundingShape(window));
        const QRegion seen = boundingShape(window);
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(1199, 0), QPoint(0, 719), QPoint(1199, 719)}) {
            QVERIFY2(
                !seen.contains(corner),
                qPrintable(
                    QString("%1,%2 of window %3").arg(corner.x()).arg(corner.y()).arg(window)));
        }
        for (const QPoint inside : {QPoint(600, 0), QPoint(0, 360), QPoint(1199, 360),
                                    QPoint(600, 719), QPoint(600, 360), QPoint(30, 30)}) {
            QVERIFY(seen.contains(inside));
        }
    }
    // Presses on the cut corners reach what lies below.
    QVERIFY(!inputShape(guide).contains(QPoint(0, 0)));
}

void TestFirstRun::confirmedGuideMakesCells_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("bare X server") << false;
    QTest::newRow("openbox, no compositor") << true;
}

void TestFirstRun::confirmedGuideMakesCells()
{
    QFETCH(bool, windowManager);
    SessionProgram openbox;
    SessionProgram compositor;
    if (windowManager) {
        QVERIFY(openbox.start("openbox", {}));
        QVERIFY(QTest::qWaitFor(windowManagerRuns, 20000));
    }
    ProgramCopy fenrot(m_scratch + "/App");
    QCOMPARE(startGuide(fenrot).size(), QSize(1200, 720));
    QVERIFY(!firstStartStored()); // written before the guide showed
    const WId id = fenrot.visibleWindows().value(0);
    QVERIFY(id);
    // Cut to its picture while no compositing manager runs, whole while one
    // does, following one that starts and stops while it shows.
    checkGuideShape(id, false);
    if (windowManager) {
        QVERIFY(compositor.start("xcompmgr", {}));
        QTRY_VERIFY_WITH_TIMEOUT(KX11Extras::compositingActive(), 20000);
        checkGuideShape(id, true);
        compositor.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!KX11Extras::compositingActive(), 20000);
        checkGuideShape(id, false);
    }
    if (QTest::currentTestFailed()) {
        return;
    }
    if (windowManager) {
        // openbox places its frame after the toolkit asked where the window
        // is and tells it nothing when it loses that race; here the frame is
        // put elsewhere past the manager, so that this is so on every run.
        QVERIFY(moveFrameUntold(id, windowGeometry(id).topLeft() + QPoint(-150, 90)));
    }
    QPoint o = windowGeometry(id).topLeft();
    const auto okButton = [&o] { return o + QPoint(600, 656); };

    // Step 1: drag the logo onto the root node.
    dragFromTo(o + QPoint(425, 355), o + QPoint(774, 355));
    clickAt(okButton());

    // The strip along the top moves the window from where it shows.
    const QPoint moved(-120, -70);
    dragFromTo(o + QPoint(300, 20), o + QPoint(300, 20) + moved);
    QTRY_COMPARE(windowGeometry(id).topLeft(), o + moved);
    o += moved;

    // Step 2: right-click the root, then the menu picture's first row.
    clickAt(o + QPoint(599, 323), 3);
    clickAt(o + QPoint(700, 338));
    clickAt(okButton());

    // Step 3: once the boxes stand, tick the first document and the folder;
    // the launcher is ticked already.
    QTest::qWait(1200);
    clickAt(o + QPoint(474 + 70, 118 + 40 + 20));
    clickAt(o + QPoint(766 + 70, 118 + 40 + 20));

    // No key but Escape acts, not even on the button clicked last.
    QVERIFY2(QTest::qWaitFor([&] { return inputFocus() == id; }, 20000), qPrintable(fenrot.log()));
    for (const char* key : {"Return", "KP_Enter", "space"}) {
        QVERIFY(xdotool({"key", key}));
    }
    QTest::qWait(500);
    QCOMPARE(fenrot.visibleWindows(), QList<WId>({id}));
    QVERIFY(QFile::exists(TestEnv::instance().desktopDir() + "/editor.desktop"));

    clickAt(okButton());

    const QString config = TestEnv::instance().configDir();
    const auto members = [](const QString& name) {
        return cellNamed(name).value("treeMember").toArray().size();
    };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return QFile::exists(config + "/快捷方式/editor.desktop") &&
                            QFile::exists(config + "/文档/notes.txt") &&
                            QFile::exists(config + "/文件夹/projects/readme.txt") &&
                            // Each cell is saved before its file is moved in.
                            members("文件夹") == 1 && members("文档") == 1 &&
                            members("快捷方式") == 1;
                 },
                 20000),
             qPrintable(fenrot.log()));
    const QString d = TestEnv::instance().desktopDir();
    QVERIFY(!QFile::exists(d + "/editor.desktop"));
    QVERIFY(QFile::exists(d + "/plan.docx")); // not ticked, stays
    QVERIFY(QFile::exists(d + "/photo.png"));
    QVERIFY(
        fenrot.log().contains("splash is run! but nCount is Not Zero!don't create default Node!"));

    // Three lists across the 1920-pixel primary screen, 150 below its top.
    const QList<QPair<QString, int>> expected = {
        {"快捷方式", 320}, {"文档", 960}, {"文件夹", 1600}};
    for (const auto& cell : expected) {
        const QJsonObject root = cellNamed(cell.first).value("rootNode").toObject();
        QCOMPARE(root.value("x").toDouble(), double(cell.second));
        QCOMPARE(root.value("y").toDouble(), 150.0);
        QCOMPARE(cellNamed(cell.first).value("treeMember").toArray().size(), 1);
    }
    QCOMPARE(configCells().size(), 3); // no default cell
    QVERIFY(fenrot.endWith(SIGTERM));

    // A second start shows the main window, no guide.
    ProgramCopy again(m_scratch + "/Again");
    QVERIFY(again.start());
    const WId window = again.waitForWindow();
    QVERIFY(window);
    QVERIFY(windowGeometry(window).size() != QSize(1200, 720));
    QVERIFY(again.waitForLog("treeList size: 3"));
    QVERIFY(!again.log().contains("splash"));
    QVERIFY(again.endWith(SIGTERM));
}

void TestFirstRun::escapeEndsTheProcess()
{
    ProgramCopy fenrot(m_scratch + "/App");
    QVERIFY(!startGuide(fenrot).isEmpty());
    const WId guide = fenrot.visibleWindows().value(0);
    QVERIFY(guide);
    // Typed into the focused guide, press and release both through the
    // server: aimed at the guide's id, the release may find the window gone
    // with the process (BadWindow), and Escape stays held for the next start.
    QVERIFY2(QTest::qWaitFor([&] { return inputFocus() == guide; }, 20000),
             qPrintable(fenrot.log()));
    QVERIFY(xdotool({"key", "Escape"}));
    QVERIFY(fenrot.waitForEnd());
    QCOMPARE(fenrot.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(fenrot.process().exitCode(), 0);
    // Written before the end, not lost with the writer thread.
    QVERIFY2(fenrot.log().contains("MyLog XSplashActivity Escape, process exit!"),
             qPrintable(fenrot.log()));
    QVERIFY(!firstStartStored());
    QVERIFY(configCells().isEmpty());
    QVERIFY(QFile::exists(TestEnv::instance().desktopDir() + "/editor.desktop"));

    // The next start is a later start.
    ProgramCopy again(m_scratch + "/Again");
    QVERIFY(again.start());
    // Its signal handling stands once the window shows.
    QVERIFY(again.waitForWindow());
    QVERIFY(again.waitForLog("treeList size: 1"));
    QVERIFY(!again.log().contains("splash"));
    QVERIFY(again.endWith(SIGTERM));
}

void TestFirstRun::closedGuideMovesNothing()
{
    ProgramCopy fenrot(m_scratch + "/App");
    QVERIFY(!startGuide(fenrot).isEmpty());
    const WId guide = fenrot.visibleWindows().value(0);
    sendDeleteWindow(guide);
    // The main window follows, with its default cell only.
    QVERIFY2(
        QTest::qWaitFor([&] { return fenrot.visibleWindows().value(0, guide) != guide; }, 20000),
        qPrintable(fenrot.log()));
    QVERIFY(fenrot.waitForLog("treeList size: 1"));
    QVERIFY(fenrot.log().contains("splash closed without confirm"));
    QTest::qWait(500);
    QVERIFY(!fenrot.log().contains("runInitNode"));
    QVERIFY(QFile::exists(TestEnv::instance().desktopDir() + "/editor.desktop"));
    QVERIFY(cellNamed("快捷方式").isEmpty());
    QVERIFY(!QDir(TestEnv::instance().configDir() + "/快捷方式").exists());
    QVERIFY(fenrot.endWith(SIGTERM));
}

FENROT_TEST_MAIN(TestFirstRun)
#include "tst_x11_firstrun.moc"
