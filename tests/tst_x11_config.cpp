// The whole program under a real X server: files dragged onto its cell from
// another program, the program ended with SIGTERM and started again; the
// second start shows the same cell with the same files.

#include "support/dragsource.h"
#include "support/programcopy.h"
#include "support/testenv.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

using namespace fenrot::test;

namespace {

const QRect kSourceBox(1500, 600, 300, 300);
// The default cell of a first start: the top centre of the 1920x1080 screen.
const QPoint kCellRoot(960, 100);

QString bin(const QString& name)
{
    return QString(FENROT_BIN_DIR) + "/" + name;
}

// Runs a program to its end while this process keeps its event loop going.
int run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        return -1;
    }
    (void)QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void movePointer(QPoint global)
{
    run("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y())});
}

// The screen, once two pictures in a row agree (animations have ended).
QImage settledScreen(const QString& file)
{
    QImage last;
    for (int i = 0; i < 40; ++i) {
        if (run(bin("fenrotshot"), {file}) != 0) {
            return QImage();
        }
        QImage now(file);
        if (!now.isNull() && now == last) {
            return now;
        }
        last = now;
        QTest::qWait(100);
    }
    return QImage();
}

// Drags the source's items onto the global point and lets go; true once the
// source has seen the end of the drag.
bool dragTo(DragSource& source, QPoint target)
{
    movePointer(kSourceBox.center());
    run("xdotool", {"mousedown", "1"});
    if (!QTest::qWaitFor([&] { return source.said("dragging"); }, 10000)) {
        run("xdotool", {"mouseup", "1"});
        return false;
    }
    // Moves made before the source grabs the pointer are lost: nudge.
    for (int step = 1; step <= 4; ++step) {
        movePointer(kSourceBox.center() + (target - kSourceBox.center()) * step / 4);
    }
    for (int nudge = 0; nudge < 3; ++nudge) {
        movePointer(target + QPoint(1, 1));
        movePointer(target);
    }
    run("xdotool", {"mouseup", "1"});
    return QTest::qWaitFor([&] { return source.result() >= 0; }, 10000);
}

// The cells of a config.json text: each cell's name, then its members' paths.
QStringList cellsOf(const QByteArray& text)
{
    QStringList out;
    for (const QJsonValue cell : QJsonDocument::fromJson(text).array()) {
        out << "cell " + cell["rootNode"]["viewText"].toString();
        for (const QJsonValue member : cell["treeMember"].toArray()) {
            out << member["fullpath"].toString();
        }
    }
    return out;
}

} // namespace

class TestX11Config : public QObject
{
    Q_OBJECT

private slots:
    void droppedFilesComeBackAfterRestart();
};

void TestX11Config::droppedFilesComeBackAfterRestart()
{
    const QString scratch = TestEnv::instance().makeScratchDir("restart");
    // "AppData" beside the program's folder makes the data root.
    QVERIFY(QDir().mkpath(scratch + "/AppData"));
    const QString root = scratch + "/AppData/Fenrot";
    const QString cell = root + "/config/" + QString::fromUtf8("新分类");
    const QString desk = TestEnv::instance().desktopDir();
    const QString outside = TestEnv::instance().documentsDir() + "/stays.txt";
    QVERIFY(writeFile(desk + "/first.txt", "one"));
    QVERIFY(writeFile(desk + "/second folder/inside.txt", "two"));
    QVERIFY(writeFile(outside, "three"));

    ProgramCopy first(scratch + "/App");
    QVERIFY(first.start());
    QVERIFY(first.waitForLog("treeList size: "));
    {
        DragSource source;
        QVERIFY(source.start(kSourceBox, "urls",
                             {desk + "/first.txt", desk + "/second folder", outside}));
        QVERIFY(dragTo(source, kCellRoot));
        // One save per file; the last one names all three.
        QTRY_COMPARE_WITH_TIMEOUT(cellsOf(readFile(root + "/config/config.json")).size(), 4, 20000);
    }
    const QStringList saved = cellsOf(readFile(root + "/config/config.json"));
    QCOMPARE(saved,
             (QStringList{"cell " + QString::fromUtf8("新分类"),
                          "/config/" + QString::fromUtf8("新分类") + "/first.txt",
                          "/config/" + QString::fromUtf8("新分类") + "/second folder", outside}));
    QCOMPARE(readFile(cell + "/first.txt"), QByteArray("one"));
    QCOMPARE(readFile(cell + "/second folder/inside.txt"), QByteArray("two"));

    movePointer(QPoint(1900, 1060)); // off every cell, so nothing is hovered
    const QImage before = settledScreen(scratch + "/before.png");
    QVERIFY(!before.isNull());
    // The picture holds the root and the member at its side 1, not just the
    // empty desktop.
    const QRgb empty = before.pixel(10, 1000);
    QVERIFY(before.pixel(kCellRoot) != empty);
    QVERIFY(before.pixel(kCellRoot - QPoint(64, 0)) != empty);
    QVERIFY(first.endWith(SIGTERM));
    const QByteArray text = readFile(root + "/config/config.json");

    ProgramCopy second(scratch + "/App2");
    QVERIFY(second.start());
    QVERIFY(second.waitForLog("treeList size: "));
    const QString log = second.log();
    QVERIFY2(log.contains("treeList size: 1\r\n"), qPrintable(log));
    for (const QString& path : {cell + "/first.txt", cell + "/second folder", outside}) {
        QVERIFY2(log.contains(" fullPath: " +
                              (path == outside ? outside : root + "/" + path.mid(root.size())) +
                              " realPath: "),
                 qPrintable(path));
    }
    // The same cell at the same place with the same files: the same picture.
    const QImage after = settledScreen(scratch + "/after.png");
    QVERIFY(!after.isNull());
    const QRect cellArea(kCellRoot - QPoint(300, 100), QSize(600, 300));
    QCOMPARE(after.copy(cellArea), before.copy(cellArea));
    QVERIFY(second.endWith(SIGTERM));
    // Loading never saves.
    QCOMPARE(readFile(root + "/config/config.json"), text);
}

FENROT_TEST_MAIN(TestX11Config)
#include "tst_x11_config.moc"
