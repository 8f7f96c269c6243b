/*
 * Runs the program and helper executables end to end on an X11 display to check how the program
 * ends. endRequested starts sessionwatch and asks it to end in one of three ways: by a signal, by
 * losing an owner window, or through a stub session manager. It then expects sessionwatch to exit
 * cleanly with code 0. programEndsFromEveryState starts a copy of the program on a data folder
 * holding one file, uses xdotool to put it into a menu, box, field, carousel or drag, sends
 * SIGTERM and checks that the data folder is unchanged. Pointer positions come from fixed screen
 * points and from the menu geometry that xdotool reads back.
 */
#include "support/childlines.h"
#include "support/childprocess.h"
#include "support/fileholder.h"
#include "support/programcopy.h"
#include "support/runtoend.h"
#include "support/standin.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/xdotool.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSettings>

#include <csignal>
#include <optional>

using namespace fenrot::test;

namespace {

// Where the whole program shows the cell of a folder "Work" in its config
// folder, made at the start with the one file there beside its root: the top
// centre of the 1920x1080 screen.
const QPoint kRoot(960, 100);
// The single file's cell sits 64 pixels left of the root's cell, on the same row.
const QPoint kMember(896, 100);
// Rows of the context menu are 35 pixels high, below its 1-pixel border.
QPoint menuRow(const QRect& menu, int row)
{
    // Aims 50 pixels in from the left edge, at the middle of a row: for row 4 of a menu at (x, y)
    // that is (x + 50, y + 1 + 140 + 17) = (x + 50, y + 158).
    return menu.topLeft() + QPoint(50, 1 + 35 * row + 17);
}

// Reads a window's position and size from xdotool's shell output, which has one KEY=value line per
// value. It returns an empty rect when xdotool fails, and any key that is not printed counts as 0.
QRect geometryOf(WId window)
{
    QByteArray out;
    if (!runToEnd("xdotool", {"getwindowgeometry", "--shell", QString::number(window)}, &out)) {
        return QRect();
    }
    QMap<QByteArray, int> values;
    for (const QByteArray& line : out.split('\n')) {
        const int at = line.indexOf('=');
        // at > 0 skips lines with no '=' and lines that begin with one.
        if (at > 0) {
            values.insert(line.left(at), line.mid(at + 1).toInt());
        }
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"),
                 values.value("HEIGHT"));
}

// The program's one visible window besides main (a menu, a box), once it shows.
WId otherWindow(const ProgramCopy& program, WId main)
{
    WId other = 0;
    (void)QTest::qWaitFor(
        [&] {
            const QList<WId> windows = program.visibleWindows();
            // Only exactly two windows count, so a moment with just main, or with a third window,
            // keeps the wait going. If that never happens within 10 seconds the result is 0, which
            // callers check.
            other =
                windows.size() == 2 ? (windows.at(0) == main ? windows.at(1) : windows.at(0)) : 0;
            return other != 0;
        },
        10000);
    return other;
}

} // namespace

class TestSessionEnd : public QObject
{
    Q_OBJECT

private slots:
    void endRequested_data();
    void endRequested();
    void programEndsFromEveryState_data();
    void programEndsFromEveryState();
};

void TestSessionEnd::endRequested_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("SIGHUP") << "SIGHUP";
    QTest::newRow("SIGINT") << "SIGINT";
    QTest::newRow("owner window destroyed") << "owner-destroyed";
    QTest::newRow("owner's program killed") << "owner-killed";
    QTest::newRow("session manager: logout") << "logout";
    QTest::newRow("session manager: die") << "die";
}

void TestSessionEnd::endRequested()
{
    QFETCH(QString, source);
    const bool viaOwner = source.startsWith("owner");
    const bool viaSession = source == "logout" || source == "die";

    std::optional<StandIn> owner;
    QStringList args;
    if (viaOwner) {
        owner.emplace("desktop");
        QVERIFY(owner->id());
        args << QString::number(owner->id());
    }

    ChildProcess manager(5000);
    ChildLines managerLines(manager);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed for every row, so sessionwatch reaches a session manager only in the logout and die
    // rows, where it is given the stub's address.
    env.remove("SESSION_MANAGER");
    if (viaSession) {
        manager.start(binPath("sessionmanagerstub"), QStringList());
        const QString address = managerLines.next("SESSION_MANAGER ");
        QVERIFY(!address.isEmpty());
        // The stub prints "SESSION_MANAGER <address>"; that prefix with its space is 16
        // characters, so mid(16) keeps only the address.
        env.insert("SESSION_MANAGER", address.mid(16));
    }

    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.start(binPath("sessionwatch"), args);
    ChildLines watchLines(watch);
    // Nothing is sent before sessionwatch reports ready, so no request can arrive before it
    // listens; on failure the lines seen so far are shown.
    QVERIFY2(watchLines.waitFor("ready"), qPrintable(watchLines.seen().join('|')));

    if (viaSession) {
        // Registration brings a local save, and so does a checkpoint: the
        // session goes on, so the program must too.
        QVERIFY(managerLines.waitFor("registered"));
        QVERIFY(managerLines.waitFor("save-done"));
        manager.write("checkpoint\n");
        QVERIFY(managerLines.waitFor("save-done"));
        watch.waitForReadyRead(100); // anything said before the save was done is here now
        QVERIFY2(!watchLines.seen().contains("end"), qPrintable(watchLines.seen().join('|')));
        // Only now is the logout or die command sent; the stub's closed line is awaited after the
        // exit below.
        manager.write(source.toUtf8() + "\n");
        QVERIFY(manager.waitForBytesWritten(10000));
    } else if (viaOwner) {
        if (source == "owner-destroyed") {
            QVERIFY(owner->destroyWindow());
        } else {
            owner->kill();
        }
    } else {
        // Anything that is neither SIGTERM nor SIGHUP becomes SIGINT; only those three rows reach
        // this branch.
        const int signal = source == "SIGTERM" ? SIGTERM : source == "SIGHUP" ? SIGHUP : SIGINT;
        QVERIFY(fenrot::test::signalChild(watch, signal));
    }

    QVERIFY2(watchLines.waitFor("end"), qPrintable(watchLines.seen().join('|')));
    QVERIFY(watch.waitForFinished(10000));
    // The request reached the program; the signal did not end it.
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 0);
    if (viaSession) {
        QVERIFY2(managerLines.waitFor("closed"), qPrintable(managerLines.seen().join("|")));
    }
    manager.finish();
}

void TestSessionEnd::programEndsFromEveryState_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("context menu") << "menu";
    QTest::newRow("dissolve confirmation") << "confirm";
    QTest::newRow("in-use box of the menu's release") << "menu-in-use";
    QTest::newRow("in-use box of a drag's release") << "drag-in-use";
    QTest::newRow("rename field") << "rename";
    QTest::newRow("carousel") << "carousel";
    QTest::newRow("member dragged") << "drag";
}

void TestSessionEnd::programEndsFromEveryState()
{
    QFETCH(QString, state);
    const QString scratch =
        TestEnv::instance().makeScratchDir(QString("every-state-") + QTest::currentDataTag());
    const QString data = scratch + "/data";
    const QString stored = data + "/config/Work/a.txt";
    QVERIFY(writeFile(stored, "stored"));
    // Points the program at the scratch data folder, written with backslashes as the setting is
    // stored.
    QSettings(TestEnv::instance().configHome() + "/ZELNOR.ini", QSettings::IniFormat)
        .setValue("zelnorFenrotDir", QString(data).replace('/', '\\'));
    // Another program holds the stored file: a release must ask.
    FileHolder holder;
    if (state.endsWith("in-use")) {
        QVERIFY(holder.start(stored));
    }
    // The destructor releases mouse button 1 on every way out of the test, including a failed
    // QVERIFY that returns mid-drag, so a held button does not carry into the next row.
    struct Button
    {
        ~Button() { xdotool({"mouseup", "1"}); }
    } button;

    ProgramCopy fenrot(scratch + "/app");
    QVERIFY(fenrot.start());
    const WId main = fenrot.waitForWindow();
    QVERIFY2(main, qPrintable(fenrot.errorOutput()));
    QVERIFY(fenrot.waitForLog("treeList size: 1"));
    // The window takes presses where the cell is once it has been painted.
    QTest::qWait(500);

    if (state == "menu" || state == "confirm" || state == "rename" || state == "menu-in-use") {
        // The in-use box reached through the menu comes from the member's menu; the other states
        // use the root's menu.
        const QPoint at = state == "menu-in-use" ? kMember : kRoot;
        QVERIFY(movePointer(at) && xdotool({"click", "3"}));
        const WId menu = otherWindow(fenrot, main);
        QVERIFY2(menu, qPrintable(fenrot.log()));
        // A root's rows: new cell, opacity, rename, pin, dissolve; a member's:
        // new cell, release, copy, cut.
        const int row = state == "confirm"       ? 4
                        : state == "rename"      ? 2
                        : state == "menu-in-use" ? 1
                                                 : -1;
        // For the menu row, row is -1, so the menu stays open with nothing chosen.
        if (row >= 0) {
            const QRect geometry = geometryOf(menu);
            QVERIFY(!geometry.isEmpty());
            // Clicks dissolve (row 4), rename (row 2) or release (row 1), following the row order
            // given above.
            QVERIFY(movePointer(menuRow(geometry, row)) && xdotool({"click", "1"}));
        }
        if (state == "rename") {
            QVERIFY(fenrot.waitForLog("MyLog Widget::renameNode()-----Work"));
        } else if (row >= 0) {
            QVERIFY(fenrot.waitForLog(state == "confirm"
                                          ? "MyLog Widget::removeNode pNode: Work"
                                          : "MyLog Widget::fileIsOpen---file is opened"));
            // After the click a second window must show again: either the dissolve confirmation or
            // the in-use box.
            QVERIFY2(otherWindow(fenrot, main), qPrintable(fenrot.log()));
        }
    } else if (state == "carousel") {
        QVERIFY(movePointer(kRoot));
        // A double click on the root, with 60 ms between presses, opens the carousel.
        QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
        QVERIFY(fenrot.waitForLog("Widget::xShowRootNode---bShow"));
    } else {
        QVERIFY(movePointer(kMember) && xdotool({"mousedown", "1"}));
        for (int step = 1; step <= 8; ++step) {
            // Moves in eight steps from the member's cell toward (600, 500); step 4, for example,
            // lands on (896 - 148, 100 + 200) = (748, 300).
            QVERIFY(movePointer(kMember + (QPoint(600, 500) - kMember) * step / 8));
        }
        QVERIFY(fenrot.waitForLog("XHexagon::ShowType_GONE m_pLBPressedHitNode text:a.txt"));
        if (state == "drag-in-use") {
            // Dropping the dragged file while another program holds it brings up the in-use box;
            // the plain drag row keeps the button down until the end.
            QVERIFY(xdotool({"mouseup", "1"}));
            QVERIFY(fenrot.waitForLog("MyLog Widget::fileIsOpen---file is opened"));
            QVERIFY2(otherWindow(fenrot, main), qPrintable(fenrot.log()));
        }
    }

    // SIGTERM is sent while the state is still open; if endWith fails, the program's log is shown.
    QVERIFY2(fenrot.endWith(SIGTERM), qPrintable(fenrot.log()));
    // Nothing the interrupted command would have done has happened.
    QCOMPARE(readFile(stored), QByteArray("stored"));
    QCOMPARE(QDir(data + "/config").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"Work"});
}

FENROT_TEST_MAIN(TestSessionEnd)
#include "tst_x11_sessionend.moc"
