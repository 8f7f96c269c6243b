// The whole program under a real X server: files dragged onto its cell from
// another program, the program ended with SIGTERM or killed amid drops, a
// dissolve, a rename or a copy across file systems, and started again; the
// next start shows every file with its node and no node without its file.

#include "support/dragsource.h"
#include "support/programcopy.h"
#include "support/rawnames.h"
#include "support/runtoend.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/tmpfsmount.h"
#include "support/xdotool.h"

#include "cells/pathhelpers.h"
#include "dialogs/xmsgbox.h"
#include "platform/entrynames.h"
#include "platform/fontsubstitution.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>
#include <csignal>

using namespace fenrot::test;

namespace {

const QRect kSourceBox(1500, 600, 300, 300);
// The default cell of a first start: the top centre of the 1920x1080 screen.
const QPoint kCellRoot(960, 100);

// The screen, once two pictures in a row agree (animations have ended).
QImage settledScreen(const QString& file)
{
    QImage last;
    for (int i = 0; i < 40; ++i) {
        if (!runToEnd(binPath("fenrotshot"), {file})) {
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
    xdotool({"mousedown", "1"});
    if (!QTest::qWaitFor([&] { return source.said("dragging"); }, 10000)) {
        xdotool({"mouseup", "1"});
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
    xdotool({"mouseup", "1"});
    return QTest::qWaitFor([&] { return source.result() >= 0; }, 10000);
}

// Waits until the program's window is mapped: from then on SIGTERM reaches
// its close, not the default action.
bool waitForWindow(const ProgramCopy& program)
{
    return xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(program.pid())});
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

// Where config.json and the cell folders disagree after a run: a folder
// whose entries are not exactly the files its cell's members name, or a cell
// whose members name files in a folder that is not there. Empty when every
// file of a cell folder has its node and every node its file.
QStringList disagreements(const QString& root)
{
    QMap<QString, QStringList> shown;
    QString current;
    for (const QString& line : cellsOf(readFile(root + "/config/config.json"))) {
        if (line.startsWith("cell ")) {
            current = line.mid(5);
            shown[current];
        } else {
            shown[current] << getFileNameOfPath(line);
        }
    }
    QStringList out;
    const QStringList folders = QDir(root + "/config").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        QStringList stored = QDir(root + "/config/" + folder)
                                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        stored.sort();
        QStringList members = shown.value(folder);
        members.sort();
        if (members != stored) {
            out << folder + ": files " + stored.join('|') + " nodes " + members.join('|');
        }
    }
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (!it.value().isEmpty() && !folders.contains(it.key())) {
            out << it.key() + ": no folder for nodes " + it.value().join('|');
        }
    }
    return out;
}

// A config.json of one named cell whose root stands at centre and whose
// members are the files, all in the cell's folder.
QByteArray oneCellConfig(const QString& name, QPoint centre, const QStringList& files)
{
    const auto key = [](const QString& text) {
        return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    };
    QJsonArray members;
    for (const QString& file : files) {
        const QString path = "/config/" + name + "/" + file;
        members.append(QJsonObject{{"nodeKey", key(file)},
                                   {"viewText", file},
                                   {"fullpath", path},
                                   {"configfullpath", path},
                                   {"realName", file}});
    }
    const QJsonObject root{{"nodeKey", key(name)}, {"isRootNode", true},
                           {"viewText", name},     {"fullpath", "/config/" + name},
                           {"realName", name},     {"x", centre.x()},
                           {"y", centre.y()}};
    return QJsonDocument(QJsonArray{QJsonObject{{"rootNode", root}, {"treeMember", members}}})
        .toJson();
}

// The context menu's row of a root node, counted from the top ("新建收纳格"
// 0, opacity 1, "重命名" 2, pin 3, "解散收纳格" 4): rows of 207 x 35 below a
// 1-pixel border, the menu's corner at the pressed point.
QPoint menuRow(QPoint pressed, int row)
{
    return pressed + QPoint(1 + 103, 1 + 35 * row + 17);
}

// Where the button of that caption lies on the screen in the program's box
// of that text and type: the same box, made here, centred as it centres
// itself.
QPoint boxButton(const QString& text, int type, const QString& caption)
{
    XMsgBox box(nullptr, text, type);
    box.show();
    if (!QTest::qWaitForWindowExposed(&box)) {
        return QPoint();
    }
    QPoint at;
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == caption) {
            at = button->mapTo(&box, button->rect().center());
        }
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return at + QPoint(screen.x() + (screen.width() - box.width()) / 2,
                       screen.y() + (screen.height() - box.height()) / 2);
}

// The whole of every file, wherever it is now: on the desktop or in one of
// the cell folders. Empty when all are whole; else the missing names.
QStringList missingFiles(const QString& root, const QMap<QString, QByteArray>& made)
{
    QStringList missing;
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        QStringList places{TestEnv::instance().desktopDir() + "/" + it.key()};
        for (const QString& folder :
             QDir(root + "/config").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            places << root + "/config/" + folder + "/" + it.key();
        }
        int whole = 0;
        for (const QString& place : qAsConst(places)) {
            whole += QFileInfo::exists(place) && readFile(place) == it.value();
        }
        if (whole != 1) {
            missing << it.key() + " (" + QString::number(whole) + " whole copies)";
        }
    }
    return missing;
}

} // namespace

class TestX11Config : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void droppedFilesComeBackAfterRestart();
    void killedDuringDropsHidesNoFile();
    void oddNamesAreAdoptedOnce();
    void killedDuringADissolveLeavesNoEmptyNode();
    void killedDuringARenameKeepsOneCell();
    void killedCopyGoesAndUserFilesStay();
};

void TestX11Config::initTestCase()
{
    // The boxes measured here look as the program's do.
    installFontSubstitutions();
}

void TestX11Config::init()
{
    // Each case's first start finds its own data root beside its program.
    QFile::remove(TestEnv::instance().configHome() + "/ZELNOR.ini");
}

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

void TestX11Config::killedDuringDropsHidesNoFile()
{
    // A round (a start, a real drag, a kill) takes about three seconds here;
    // FENROT_KILL_ROUNDS asks for more.
    const int rounds = qEnvironmentVariableIsSet("FENROT_KILL_ROUNDS")
                           ? qEnvironmentVariableIntValue("FENROT_KILL_ROUNDS")
                           : 20;
    const QString scratch = TestEnv::instance().makeScratchDir("kills");
    QVERIFY(QDir().mkpath(scratch + "/AppData"));
    const QString root = scratch + "/AppData/Fenrot";
    const QString desk = TestEnv::instance().desktopDir();
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo() << "seed" << seed;

    ProgramCopy program(scratch + "/App");
    QMap<QString, QByteArray> made;
    for (int round = 0; round < rounds; ++round) {
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            const QString name = QString("round %1 file %2.txt").arg(round).arg(i);
            made.insert(name, name.toUtf8().repeated(100));
            QVERIFY(writeFile(desk + "/" + name, made.value(name)));
            paths << desk + "/" + name;
        }
        QDir(scratch + "/App/logs").removeRecursively();
        QVERIFY(program.start());
        QVERIFY(program.waitForLog("treeList size: "));
        DragSource source;
        QVERIFY(source.start(kSourceBox, "urls", paths));
        QVERIFY(dragTo(source, kCellRoot));
        // Somewhere among the moves and saves of the three files.
        QTest::qWait(int(random.bounded(150)));
        ::kill(pid_t(program.pid()), random.bounded(2) ? SIGKILL : SIGTERM);
        QVERIFY(program.waitForEnd());
    }

    // One more start shows every file of every cell folder; its close saves
    // them. (A round killed before its first save may have left an empty
    // folder, and the next start a second cell beside it.)
    QDir(scratch + "/App/logs").removeRecursively();
    QVERIFY(program.start());
    QVERIFY(program.waitForLog("treeList size: "));
    QVERIFY(waitForWindow(program));
    QVERIFY2(program.endWith(SIGTERM), qPrintable(QString("status %1 code %2: ")
                                                      .arg(program.process().exitStatus())
                                                      .arg(program.process().exitCode()) +
                                                  program.errorOutput().right(1500)));
    const QStringList differ = disagreements(root);
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join('\n')));
    int storedFiles = 0;
    for (const QString& folder :
         QDir(root + "/config").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        storedFiles += QDir(root + "/config/" + folder).entryList(QDir::Files).size();
    }
    QVERIFY(storedFiles > 0);
    // And no file is lost: each is whole, in a cell or still on the desktop.
    const QStringList missing = missingFiles(root, made);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
}

void TestX11Config::killedDuringADissolveLeavesNoEmptyNode()
{
    const QString scratch = TestEnv::instance().makeScratchDir("dissolve");
    const QString root = scratch + "/AppData/Fenrot";
    const QString cell = root + "/config/Work";
    const QString desk = TestEnv::instance().desktopDir();
    const QPoint centre(700, 400);
    QMap<QString, QByteArray> made;
    QStringList files;
    for (int i = 0; i < 600; ++i) {
        files << QString("member %1.txt").arg(i, 3, 10, QChar('0'));
        made.insert(files.last(), files.last().toUtf8().repeated(50));
        QVERIFY(writeFile(cell + "/" + files.last(), made.value(files.last())));
    }
    QVERIFY(writeFile(root + "/config/config.json", oneCellConfig("Work", centre, files)));
    const QPoint confirm =
        boxButton(QString::fromUtf8("确认解散所有文件？"), 0, QString::fromUtf8("确定"));
    QVERIFY(!confirm.isNull());

    ProgramCopy program(scratch + "/App");
    QVERIFY(program.start());
    QVERIFY(program.waitForLog("treeList size: "));
    QVERIFY(waitForWindow(program));
    QVERIFY(clickAt(centre, 3));
    QTest::qWait(300);
    QVERIFY(clickAt(menuRow(centre, 4)));
    QTest::qWait(300);
    // Somewhere amid the releases, which take a moment only: the desktop is
    // read in one pass of its names, again and again, from the click on.
    const auto released = [&desk] {
        const QStringList names = platformEntryNames(desk);
        return std::count_if(names.cbegin(), names.cend(),
                             [](const QString& name) { return name.startsWith("member "); });
    };
    QVERIFY(QProcess::startDetached("xdotool", {"mousemove", QString::number(confirm.x()),
                                                QString::number(confirm.y()), "click", "1"}));
    QElapsedTimer timer;
    timer.start();
    while (released() < 50 && timer.elapsed() < 30000) {
    }
    ::kill(pid_t(program.pid()), SIGKILL);
    QVERIFY(program.waitForEnd());
    const int atKill = int(released());
    QVERIFY2(atKill >= 50 && atKill < 600, qPrintable(QString::number(atKill)));

    // One start, ended as a user ends it: its close writes what it loaded.
    QDir(scratch + "/App/logs").removeRecursively();
    QVERIFY(program.start());
    QVERIFY(program.waitForLog("treeList size: "));
    QVERIFY(waitForWindow(program));
    QVERIFY(program.endWith(SIGTERM));
    const QStringList differ = disagreements(root);
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join('\n')));
    const QStringList missing = missingFiles(root, made);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    for (const QString& file : qAsConst(files)) {
        QFile::remove(desk + "/" + file);
    }
}

void TestX11Config::killedDuringARenameKeepsOneCell()
{
    const QString scratch = TestEnv::instance().makeScratchDir("rename");
    const QString root = scratch + "/AppData/Fenrot";
    const QPoint centre(700, 400);
    QMap<QString, QByteArray> made;
    QStringList files;
    for (int i = 0; i < 50; ++i) {
        files << QString("stored %1.txt").arg(i);
        made.insert(files.last(), files.last().toUtf8());
        QVERIFY(writeFile(root + "/config/Old/" + files.last(), made.value(files.last())));
    }
    QVERIFY(writeFile(root + "/config/config.json", oneCellConfig("Old", centre, files)));

    // Killed the moment the folder has its new name, in each round the other
    // way round; the save that follows the rename comes a moment later, and
    // most rounds are killed before it.
    ProgramCopy program(scratch + "/App");
    QString name = "Old";
    int beforeTheSave = 0;
    for (int round = 0; round < 4; ++round) {
        const QString next = name == "Old" ? "New" : "Old";
        QDir(scratch + "/App/logs").removeRecursively();
        QVERIFY(program.start());
        QVERIFY(program.waitForLog("treeList size: "));
        QVERIFY(waitForWindow(program));
        QVERIFY(clickAt(centre, 3));
        QTest::qWait(300);
        QVERIFY(clickAt(menuRow(centre, 2)));
        QVERIFY(program.waitForLog("MyLog Widget::renameNode()-----" + name));
        QTest::qWait(300);
        QVERIFY(xdotool({"key", "ctrl+a"}));
        QVERIFY(xdotool({"type", "--delay", "20", next}));
        const QString renamed = root + "/config/" + next;
        QVERIFY(QProcess::startDetached("xdotool", {"key", "Return"}));
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(renamed) && timer.elapsed() < 10000) {
        }
        ::kill(pid_t(program.pid()), SIGKILL);
        QVERIFY(program.waitForEnd());
        QVERIFY2(QFileInfo(renamed).isDir(), qPrintable(program.log().right(2000)));
        beforeTheSave +=
            !readFile(root + "/config/config.json").contains("\"" + next.toUtf8() + "\"");

        // One cell with all its files, under the new name.
        QDir(scratch + "/App/logs").removeRecursively();
        QVERIFY(program.start());
        QVERIFY(program.waitForLog("treeList size: "));
        QVERIFY2(program.log().contains("treeList size: 1\r\n"),
                 qPrintable(program.log().right(3000)));
        QVERIFY(waitForWindow(program));
        QVERIFY(program.endWith(SIGTERM));
        const QStringList cells = cellsOf(readFile(root + "/config/config.json"));
        QCOMPARE(cells.value(0), "cell " + next);
        QCOMPARE(cells.size(), files.size() + 1);
        const QStringList differ = disagreements(root);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join('\n')));
        const QStringList missing = missingFiles(root, made);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
        name = next;
    }
    qInfo() << beforeTheSave << "of 4 rounds killed between the rename and its save";
    // The moment that matters came at least once.
    QVERIFY2(beforeTheSave > 0, "every round was killed after the rename's save");
}

void TestX11Config::killedCopyGoesAndUserFilesStay()
{
    const QString scratch = TestEnv::instance().makeScratchDir("leftovers");
    const QString root = scratch + "/AppData/Fenrot";
    const QString config = root + "/config";
    const QString desk = TestEnv::instance().desktopDir();
    // The desktop on a file system of its own: a drop copies across.
    TmpfsMount disk;
    MOUNT_TMPFS(disk, desk, "size=200m");
    const QByteArray big(128 * 1024 * 1024, 'b');
    QVERIFY(writeFile(desk + "/big.bin", big));
    QVERIFY(writeFile(config + "/config.json", oneCellConfig("Big", kCellRoot, {})));
    QVERIFY(QDir().mkpath(config + "/Big"));
    // The user's own files, named like the program's temporaries.
    const QStringList mine{config + "/config.json.backup", config + "/config.json.aB3xQ9",
                           config + "/.config.json.fenrot-save-1234abcd",
                           config + "/Big/.fenrot-move-1f2e", desk + "/.fenrot-move-abc"};
    for (const QString& path : mine) {
        QVERIFY(writeFile(path, "mine"));
    }

    ProgramCopy program(scratch + "/App");
    QVERIFY(program.start());
    QVERIFY(program.waitForLog("treeList size: "));
    QString partial;
    {
        DragSource source;
        QVERIFY(source.start(kSourceBox, "urls", {desk + "/big.bin"}));
        QVERIFY(dragTo(source, kCellRoot));
        // Killed while the copy grows under its hidden name.
        QElapsedTimer timer;
        timer.start();
        while (partial.isEmpty() && timer.elapsed() < 20000) {
            for (const QString& name :
                 QDir(config + "/Big").entryList(QDir::Files | QDir::Hidden)) {
                if (name.startsWith(".fenrot-move-") && name != ".fenrot-move-1f2e") {
                    partial = config + "/Big/" + name;
                }
            }
        }
        ::kill(pid_t(program.pid()), SIGKILL);
        QVERIFY(program.waitForEnd());
    }
    QVERIFY(!partial.isEmpty());
    QVERIFY(QFileInfo::exists(partial));

    QDir(scratch + "/App/logs").removeRecursively();
    QVERIFY(program.start());
    QVERIFY(program.waitForLog("treeList size: "));
    QVERIFY(!QFileInfo::exists(partial));
    QVERIFY2(program.log().contains("removed the partial copy of a move that did not finish: " +
                                    partial),
             qPrintable(program.log().right(3000)));
    QVERIFY(readFile(desk + "/big.bin") == big);
    for (const QString& path : mine) {
        QCOMPARE(readFile(path), QByteArray("mine"));
    }
    QVERIFY(waitForWindow(program));
    QVERIFY(program.endWith(SIGTERM));
}

// Files put into a cell folder under names that are no UTF-8 or hold a
// backslash: the first start adopts them and saves them at its end, the
// second finds each of them named and adopts nothing.
void TestX11Config::oddNamesAreAdoptedOnce()
{
    const QString scratch = TestEnv::instance().makeScratchDir("odd names");
    const QString root = scratch + "/AppData/Fenrot";
    QVERIFY(QDir().mkpath(root + "/config"));
    const QByteArray cell = QFile::encodeName(root) + "/config/names";
    QVERIFY(makeRawFolder(cell));
    // In the byte order a listing is sorted in: a folder "a" holding b.txt,
    // which the backslash must not lead to.
    const QList<QByteArray> names{"a", "a\\b.txt", "bad\xFF.txt"};
    QVERIFY(makeRawFolder(cell + "/a"));
    QVERIFY(writeRawFile(cell + "/a/b.txt"));
    QVERIFY(writeRawFile(cell + "/a\\b.txt"));
    QVERIFY(writeRawFile(cell + "/bad\xFF.txt"));
    const auto storedNames = [&root] {
        QList<QByteArray> stored;
        for (const QJsonValue value :
             QJsonDocument::fromJson(readFile(root + "/config/config.json")).array()) {
            for (const QJsonValue member : value["treeMember"].toArray()) {
                stored << QFile::encodeName(member["realName"].toString());
                if (stored.last() !=
                    QFile::encodeName(getFileNameOfPath(member["fullpath"].toString()))) {
                    stored.last() += " named by another path";
                }
            }
        }
        std::sort(stored.begin(), stored.end());
        return stored;
    };

    ProgramCopy first(scratch + "/App");
    QVERIFY(first.start());
    QVERIFY(waitForWindow(first));
    QVERIFY(first.endWith(SIGTERM));
    QCOMPARE(first.log().count("that no node names, adopted: "), names.size());
    QCOMPARE(storedNames(), names);
    const QByteArray text = readFile(root + "/config/config.json");

    ProgramCopy second(scratch + "/App2");
    QVERIFY(second.start());
    QVERIFY(waitForWindow(second));
    QVERIFY(second.endWith(SIGTERM));
    QVERIFY2(!second.log().contains("adopted"), qPrintable(second.log()));
    QCOMPARE(readFile(root + "/config/config.json"), text);
    QCOMPARE(rawEntries(cell), names);
}

FENROT_TEST_MAIN(TestX11Config)
#include "tst_x11_config.moc"
