/*
 * Tests the Widget calls that move files between the desktop, the cell folders and the trash, and
 * that swap, rename and delete them. A single Widget is built in initTestCase and shared by every
 * row. Before each row, init empties the desktop, the config folder, the scratch folders and the
 * trash, and clears the two key maps. Each test then makes its files, runs one Widget call inside
 * logDuring to capture the log, and checks three things: what is on disk, what entry() reads from
 * the maps, and which log lines appeared. Guard objects undo chattr flags, user-dirs.dirs and
 * g_userFilePath in their destructors, so a failed or skipped row still leaves the next one clean.
 */
#include "support/logreader.h"
#include "support/testenv.h"
#include "support/testpaths.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "window/widget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <memory>

using namespace fenrot::test;

namespace {

// Returned by entry() for a key that a map lacks, so a stored empty name or path is told apart
// from no entry at all.
const QString kNone = QStringLiteral("<none>");

// The cell folders are made below this folder: the same-folder test expects the used cell folder
// to be its only entry.
QString configDir()
{
    return TestEnv::instance().configDir();
}

// The freedesktop trash layout keeps trashed items under Trash/files of the data home, which is
// where deleteGoesToTrash looks for them. An unset XDG_DATA_HOME gives an empty string here and so
// the root-level path "/Trash/files".
QString trashFiles()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
}

// What the two key maps hold for a key; kNone where there is no entry.
QStringList entry(const QString& key)
{
    // The maps are globals that Widget writes too, so both values are read under one lock and form
    // a consistent pair.
    QMutexLocker locker(&g_nodeMapMutex);
    // value() falls back to kNone only when the key is absent, never for a stored empty string.
    return {g_nodeRealNameMap.value(key, kNone), g_nodeFullPathMap.value(key, kNone)};
}

// Seeds a key through the program's own setters, as if a file had been stored before. Release,
// cell-to-cell moves and swaps read the real name and the full path from here, not from their path
// argument.
void setEntry(const QString& key, const QString& name, const QString& path)
{
    setNodeRealName(key, name);
    setNodeFullPath(key, path);
}

// The names in a folder, hidden ones included, sorted.
QStringList names(const QString& dir)
{
    // QDir::System also lists broken symlinks, so a dangling link shows up as an entry. Sorting by
    // name makes the result comparable with the expected lists, which are written in that order.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Makes paths immutable for one test (chattr +i): even root can then neither
// rename such a file nor add or remove entries of such a folder. Undone at
// the end of the test, whatever happened.
class Immutable
{
public:
    // Records the path only after chattr exits with 0. A failed start makes QProcess::execute
    // return a negative value, so set() returns false and the destructor never touches that path.
    bool set(const QString& path)
    {
        if (QProcess::execute(QStringLiteral("chattr"), {"+i", path}) != 0) {
            return false;
        }
        m_paths << path;
        return true;
    }
    // Clears the flag on every recorded path. Without this, init's removeRecursively could not
    // delete the folders in the next row.
    ~Immutable()
    {
        for (const QString& path : m_paths) {
            QProcess::execute(QStringLiteral("chattr"), {"-i", path});
        }
    }

private:
    // The paths set immutable so far, in the order they were set.
    QStringList m_paths;
};

// A macro because QSKIP must return from the test function itself. The guard is declared before it
// is used, so its destructor still clears flags that were already set when a later check returns
// early.
#define MAKE_IMMUTABLE(guard, path)                                                                \
    if (!(guard).set(path)) {                                                                      \
        QSKIP("chattr +i is not available here (needs root and a file system that has it)");       \
    }

// A long folder chain below base: the result is longer than length characters
// and every name stays below the file system's 255-byte limit.
QString longFolder(const QString& base, int length)
{
    // Example: a base of 40 characters with length 300 grows to 161, then 282, then 403, which
    // ends the loop with three parts of 120 characters each.
    QString path = base;
    // The loop tests <= so that the result ends strictly longer than length. The letter cycles a
    // to z, one per level.
    for (int i = 0; path.size() <= length; ++i) {
        path += "/" + QString(120, QChar('a' + i % 26));
    }
    return path;
}

// Points the desktop folder and the data root elsewhere for one test, as
// user-dirs.dirs and the registry value do; both come back at its end.
class DesktopAndDataRoot
{
public:
    // Saves user-dirs.dirs and replaces it with a single XDG_DESKTOP_DIR line. The $HOME in the
    // entry is written as it stands, because the file format lets QStandardPaths expand it. The
    // data root global is swapped in the same way.
    DesktopAndDataRoot(const QString& desktopEntry, const QString& dataRoot)
    {
        const QString dirs = TestEnv::instance().configHome() + "/user-dirs.dirs";
        m_dirs = readFile(dirs);
        writeFile(dirs, "XDG_DESKTOP_DIR=\"" + desktopEntry.toUtf8() + "\"\n");
        m_dataRoot = g_userFilePath;
        g_userFilePath = dataRoot;
    }
    // Writes the saved bytes back and restores g_userFilePath, so later tests see the usual
    // desktop and data root.
    ~DesktopAndDataRoot()
    {
        writeFile(TestEnv::instance().configHome() + "/user-dirs.dirs", m_dirs);
        g_userFilePath = m_dataRoot;
    }

private:
    // The whole earlier content of user-dirs.dirs.
    QByteArray m_dirs;
    // The value of g_userFilePath before the constructor ran.
    QString m_dataRoot;
};

} // namespace

class TestFileOps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void dropFromDesktopMovesIntoCell_data();
    void dropFromDesktopMovesIntoCell();
    void dropWithClashGetsFreeName_data();
    void dropWithClashGetsFreeName();
    void dropFromElsewhereStays_data();
    void dropFromElsewhereStays();
    void desktopFolders_data();
    void desktopFolders();
    void dropOfMissingFileFails();
    void dropIntoUnmakeableCellFolderFails();
    void dropWithoutFreeNameReplacesNothing();

    void dropIntoPresentCellFolder_data();
    void dropIntoPresentCellFolder();
    void releaseToDesktop_data();
    void releaseToDesktop();
    void releaseWithNothingToMove_data();
    void releaseWithNothingToMove();
    void releaseWithoutDesktopFolderKeepsFile();
    void releaseFollowsRewrittenDesktopEntry();

    void moveBetweenCells_data();
    void moveBetweenCells();
    void moveBetweenSameFolderMovesNothing_data();
    void moveBetweenSameFolderMovesNothing();

    void renameStaysWhenMoveFails_data();
    void renameStaysWhenMoveFails();

    void swap_data();
    void swap();
    void swapFailureRecovers_data();
    void swapFailureRecovers();
    void swapOfMissingFileFails();

    void shellCallsRefuseAndCollapse();
    void deleteGoesToTrash();
    void longPaths();

private:
    // The one Widget under test. It is held by pointer so that cleanupTestCase can destroy it
    // before the test application shuts down.
    std::unique_ptr<Widget> m_widget;
};

void TestFileOps::initTestCase()
{
    // The tests rely on the one desktop folder of the temporary home.
    QCOMPARE(QStandardPaths::standardLocations(QStandardPaths::DesktopLocation),
             QStringList{desktop()});
    m_widget = std::make_unique<Widget>(false, 0);
}

// Runs before every data row, so no row depends on what an earlier one left.
void TestFileOps::init()
{
    const QString home = TestEnv::instance().home();
    // The desktop and config folders are recreated empty, so each row starts with no cell folders,
    // which the mkdir log checks rely on.
    for (const QString& dir : {desktop(), configDir()}) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
    // These are folders that some rows make: the lower-case desktop, DesktopOld, the
    // Public/Desktop trees below scratch, and the trash.
    for (const QString& dir :
         {home + "/DesktopOld", home + "/desktop", TestEnv::instance().root() + "/scratch",
          qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"}) {
        QDir(dir).removeRecursively();
    }
    // Cleared so that entry() reports kNone for every key the row's call has not written.
    QMutexLocker locker(&g_nodeMapMutex);
    g_nodeRealNameMap.clear();
    g_nodeFullPathMap.clear();
}

void TestFileOps::cleanupTestCase()
{
    m_widget.reset();
}

// Each row drops one path and names the cell, plus the folder that cell's items should land in.
void TestFileOps::dropFromDesktopMovesIntoCell_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("cellFolder");

    const QString home = TestEnv::instance().home();
    const QString scratch = TestEnv::instance().root() + "/scratch";
    QTest::newRow("desktop file") << desktop() + "/a.txt" << false << "Work"
                                  << "Work";
    QTest::newRow("desktop folder") << desktop() + "/project" << true << "Work"
                                    << "Work";
    // A cell with an empty name stores into the recycleDir folder.
    QTest::newRow("cell without name") << desktop() + "/a.txt" << false << ""
                                       << "recycleDir";
    QTest::newRow("desktop subfolder") << desktop() + "/sub/deeper/a.txt" << false << "Work"
                                       << "Work";
    // These paths also count as desktop files: a desktop folder spelled in another letter case,
    // and any letter case of Users/Public/Desktop, even below scratch.
    QTest::newRow("desktop in other letter case") << home + "/desktop/a.txt" << false << "Work"
                                                  << "Work";
    QTest::newRow("Public/Desktop") << scratch + "/Users/Public/Desktop/a.txt" << false << "Work"
                                    << "Work";
    QTest::newRow("public/desktop") << scratch + "/users/public/desktop/a.txt" << false << "Work"
                                    << "Work";
    QTest::newRow("PUBLIC/DESKTOP subfolder")
        << scratch + "/USERS/PUBLIC/DESKTOP/sub/a.txt" << false << "Work"
        << "Work";
    // Non-ASCII names for both the dropped file and the cell.
    QTest::newRow("Chinese name") << desktop() + QString::fromUtf8("/报告 草稿.txt") << false
                                  << QString::fromUtf8("工作") << QString::fromUtf8("工作");
}

void TestFileOps::dropFromDesktopMovesIntoCell()
{
    QFETCH(QString, source);
    QFETCH(bool, folder);
    QFETCH(QString, cell);
    QFETCH(QString, cellFolder);
    // A folder row gets one file inside it, so the folder's content can be checked after the move.
    QVERIFY(writeFile(folder ? source + "/inner.txt" : source, "content"));
    // The cell folder must not exist yet, because the mkdir line is expected in the log.
    QVERIFY(!QFileInfo::exists(cellDir(cellFolder)));
    const QString name = QFileInfo(source).fileName();

    bool ok = false;
    const QByteArray log = logDuring([&] { ok = m_widget->moveToDir("key", source, cell); });

    QVERIFY(ok);
    QVERIFY(!QFileInfo::exists(source));
    const QString target = cellDir(cellFolder) + "/" + name;
    QCOMPARE(readFile(folder ? target + "/inner.txt" : target), QByteArray("content"));
    // After a drop, the key maps to the moved item's name and to its full path inside the cell
    // folder.
    QCOMPARE(entry("key"), (QStringList{name, target}));
    // The logged cell folder ends with a slash.
    QVERIFY(log.contains(logLine(
        "Normal", "moveToDir file is not exists, mkdir success! :" + cellDir(cellFolder) + "/")));
    // Index 0 is the first desktop location, the one initTestCase checked is the only one.
    QVERIFY(log.contains(logLine("Normal", "moveToDir strDesktop [0] : " + desktop())));
    QVERIFY(log.contains(logLine("Normal", "MyLog Widget::xMoveFile  success")));
}

void TestFileOps::dropWithClashGetsFreeName_data()
{
    QTest::addColumn<QStringList>("onDesktop"); // a.txt is the dropped one
    QTest::addColumn<QStringList>("inCell");
    QTest::addColumn<QString>("expected");

    // A name counts as taken in either folder. The drop renames in the source folder first, so the
    // new name must be free on the desktop as well as in the cell.
    QTest::newRow("taken in cell") << QStringList{"a.txt"} << QStringList{"a.txt"} << "a(1).txt";
    QTest::newRow("next name taken on desktop")
        << QStringList{"a.txt", "a(1).txt"} << QStringList{"a.txt"} << "a(2).txt";
    QTest::newRow("next name taken in cell")
        << QStringList{"a.txt"} << QStringList{"a.txt", "a(1).txt"} << "a(2).txt";
}

void TestFileOps::dropWithClashGetsFreeName()
{
    QFETCH(QStringList, onDesktop);
    QFETCH(QStringList, inCell);
    QFETCH(QString, expected);
    for (const QString& name : onDesktop) {
        // Every file is tagged with its own name, so a file that was swapped or overwritten would
        // show.
        QVERIFY(writeFile(desktop() + "/" + name, "desk " + name.toUtf8()));
    }
    for (const QString& name : inCell) {
        QVERIFY(writeFile(cellDir("Work") + "/" + name, "cell " + name.toUtf8()));
    }

    bool ok = false;
    const QByteArray log =
        logDuring([&] { ok = m_widget->moveToDir("key", desktop() + "/a.txt", "Work"); });

    QVERIFY(ok);
    QCOMPARE(entry("key"), (QStringList{expected, cellDir("Work") + "/" + expected}));
    // The renamed file carries the dropped a.txt's content, not that of a cell file.
    QCOMPARE(readFile(cellDir("Work") + "/" + expected), QByteArray("desk a.txt"));
    // Nothing that was there before is touched.
    for (const QString& name : inCell) {
        QCOMPARE(readFile(cellDir("Work") + "/" + name), "cell " + name.toUtf8());
    }
    // Only a.txt leaves the desktop. The other files stay, in the sorted order names() returns.
    QCOMPARE(names(desktop()), onDesktop.mid(1));
    QVERIFY(log.contains(
        logLine("Normal", "moveToDir srcFileName need rename! to:" + expected + " | from:a.txt")));
}

// Paths that are not desktop files, even though they look close to one.
void TestFileOps::dropFromElsewhereStays_data()
{
    QTest::addColumn<QString>("source");

    const QString home = TestEnv::instance().home();
    const QString scratch = TestEnv::instance().root() + "/scratch";
    QTest::newRow("documents") << TestEnv::instance().documentsDir() + "/a.txt";
    QTest::newRow("home, above the desktop") << home + "/a.txt";
    // Desk is a string prefix of Desktop, and DesktopOld begins with it. Neither folder is the
    // desktop.
    QTest::newRow("Desk, a prefix of the desktop's name") << home + "/Desk/a.txt";
    QTest::newRow("DesktopOld, beginning with the desktop's name") << home + "/DesktopOld/a.txt";
    // Public without Desktop, and Public-Desktop in place of Public/Desktop, do not match either.
    QTest::newRow("Public without Desktop") << scratch + "/Users/Public/a.txt";
    QTest::newRow("Public-Desktop") << scratch + "/Users/Public-Desktop/a.txt";
}

void TestFileOps::dropFromElsewhereStays()
{
    QFETCH(QString, source);
    QVERIFY(writeFile(source, "content"));
    // An earlier entry is seeded so the test can show that a declined drop leaves the maps as they
    // were.
    setEntry("key", "before.txt", "/before/before.txt");

    bool ok = false;
    const QByteArray log = logDuring([&] { ok = m_widget->moveToDir("key", source, "Work"); });

    // A declined drop still returns true: the log says it continues.
    QVERIFY(ok);
    QCOMPARE(readFile(source), QByteArray("content"));
    // No cell folder is made for a file that stays.
    QVERIFY(!QFileInfo::exists(cellDir("Work")));
    QCOMPARE(entry("key"), (QStringList{"before.txt", "/before/before.txt"}));
    QVERIFY(log.contains(logLine("Normal", "moveToDir notDesktopFile, return true for continue! "
                                           "desktop:" +
                                               desktop() + " | filepath:" + source)));
    // init does not clear the documents folder or the home itself, so the row removes its own
    // file.
    QFile::remove(source);
}

// Which dropped paths count as desktop files, on real folders: the desktop a
// folder of its own or the home folder itself (as xdg-user-dirs sets it for a
// user without one), and the data root inside the desktop or beside it.
void TestFileOps::desktopFolders_data()
{
    QTest::addColumn<QString>("desktopEntry"); // XDG_DESKTOP_DIR
    QTest::addColumn<QString>("dataRoot");     // below the home; empty: the usual one
    QTest::addColumn<QString>("source");       // below the home
    QTest::addColumn<bool>("moves");

    // Both values are written into XDG_DESKTOP_DIR with a literal $HOME, which QStandardPaths
    // expands.
    const QString own = "$HOME/Desktop";
    const QString home = "$HOME/";
    QTest::newRow("own: direct entry") << own << ""
                                       << "Desktop/a.txt" << true;
    QTest::newRow("own: in a sub-folder") << own << ""
                                          << "Desktop/sub/a.txt" << true;
    QTest::newRow("own: a folder") << own << ""
                                   << "Desktop/project" << true;
    QTest::newRow("own: Desktop2 beside it") << own << ""
                                             << "Desktop2/a.txt" << false;
    QTest::newRow("own: Desktop2 sub-folder") << own << ""
                                              << "Desktop2/sub/a.txt" << false;
    QTest::newRow("own: the home above it") << own << ""
                                            << "a.txt" << false;
    // When the home is the desktop, only its direct entries count as desktop files; anything one
    // level deeper stays.
    QTest::newRow("home: direct entry") << home << ""
                                        << "a.txt" << true;
    QTest::newRow("home: a folder") << home << ""
                                    << "project" << true;
    QTest::newRow("home: in a sub-folder") << home << ""
                                           << "Documents/a.txt" << false;
    QTest::newRow("home: a hidden folder's file") << home << ""
                                                  << ".config/a.txt" << false;
    QTest::newRow("home: the data root's cell folder")
        << home << ".local/share/Fenrot"
        << ".local/share/Fenrot/config/Other/a.txt" << false;
    // The data root never counts as a desktop file, not even as a direct entry of a home desktop.
    QTest::newRow("home: the data root itself") << home << "Fenrot"
                                                << "Fenrot" << false;
    QTest::newRow("own: the data root inside it") << own << "Desktop/Fenrot"
                                                  << "Desktop/Fenrot/config/Other/a.txt" << false;
    QTest::newRow("own: the data root's own file") << own << "Desktop/Fenrot"
                                                   << "Desktop/Fenrot/notes.txt" << false;
    // A folder whose name has the data root's name as a prefix is still an ordinary desktop
    // folder.
    QTest::newRow("own: beside the data root inside it") << own << "Desktop/Fenrot"
                                                         << "Desktop/Fenrot2/a.txt" << true;
    // The data-root rule wins over the Public/Desktop rule.
    QTest::newRow("own: Public/Desktop in the data root")
        << own << "Desktop/Users/Public/Desktop/Fenrot"
        << "Desktop/Users/Public/Desktop/Fenrot/config/Other/a.txt" << false;
}

void TestFileOps::desktopFolders()
{
    QFETCH(QString, desktopEntry);
    QFETCH(QString, dataRoot);
    QFETCH(QString, source);
    QFETCH(bool, moves);
    const QString home = TestEnv::instance().home();
    // An empty dataRoot keeps the current data root.
    const QString dataRootPath = dataRoot.isEmpty() ? g_userFilePath : home + "/" + dataRoot;
    DesktopAndDataRoot guard(desktopEntry, dataRootPath);
    // The config folder is made so the data root exists, even for rows whose source lies
    // elsewhere.
    QVERIFY(QDir().mkpath(dataRootPath + "/config"));
    // cleanPath drops the trailing slash of "$HOME/", so for the home rows the expected desktop is
    // the home itself.
    const QString expectedDesktop = QDir::cleanPath(QString(desktopEntry).replace("$HOME", home));
    // Proves the rewritten user-dirs.dirs is what QStandardPaths reads before the drop runs.
    QCOMPARE(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
             expectedDesktop);
    const QString path = home + "/" + source;
    // A source without a dot is made as a folder. For example, "Fenrot" becomes a folder holding
    // inner.txt, while ".config/a.txt" stays a file.
    const bool folder = !source.contains('.');
    QVERIFY(writeFile(folder ? path + "/inner.txt" : path, "content"));
    // Moved items go into the Work folder under the data root's config folder, under their last
    // path part.
    const QString cellFolder = dataRootPath + "/config/Work";
    const QString target = cellFolder + "/" + QFileInfo(path).fileName();
    auto content = [folder](const QString& at) {
        return readFile(folder ? at + "/inner.txt" : at);
    };

    bool ok = false;
    const QByteArray log = logDuring([&] { ok = m_widget->moveToDir("key", path, "Work"); });

    QVERIFY(ok);
    // A moved item leaves its place, lands in the cell and is recorded. A staying item keeps its
    // place, no cell folder is made and the maps stay empty.
    if (moves) {
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(content(target), QByteArray("content"));
        QCOMPARE(entry("key"), (QStringList{QFileInfo(path).fileName(), target}));
    } else {
        QCOMPARE(content(path), QByteArray("content"));
        QVERIFY(!QFileInfo::exists(cellFolder));
        QCOMPARE(entry("key"), (QStringList{kNone, kNone}));
        QVERIFY(log.contains("moveToDir notDesktopFile, return true for continue!"));
    }
    // The source may be a file or a folder, so both removals are tried. The other folders lie
    // under the home, which init does not clear.
    QDir(path).removeRecursively();
    QFile::remove(path);
    QDir(home + "/Desktop2").removeRecursively();
    QDir(home + "/project").removeRecursively();
    QDir(home + "/Fenrot").removeRecursively();
    QDir(home + "/.local/share/Fenrot").removeRecursively();
}

void TestFileOps::dropOfMissingFileFails()
{
    bool ok = true;
    const QByteArray log =
        logDuring([&] { ok = m_widget->moveToDir("key", desktop() + "/gone.txt", "Work"); });
    // A missing source is the one drop case shown here that returns false before anything is
    // touched.
    QVERIFY(!ok);
    QCOMPARE(entry("key"), (QStringList{kNone, kNone}));
    QVERIFY(log.contains(logLine("Warning", "moveToDir file is not exists! return false break!")));
}

void TestFileOps::dropIntoUnmakeableCellFolderFails()
{
    // A file holds the cell folder's name, so the folder cannot be made.
    QVERIFY(writeFile(cellDir("Work"), "in the way"));
    // The source is a plain desktop file, so the drop does get as far as making the cell folder.
    QVERIFY(writeFile(desktop() + "/a.txt", "content"));

    bool ok = true;
    const QByteArray log =
        logDuring([&] { ok = m_widget->moveToDir("key", desktop() + "/a.txt", "Work"); });

    // The failed mkdir is logged as a warning, then the failed move to the cell path with its
    // trailing slash, and both files stay as they were.
    QVERIFY(!ok);
    QCOMPARE(readFile(desktop() + "/a.txt"), QByteArray("content"));
    QCOMPARE(readFile(cellDir("Work")), QByteArray("in the way"));
    QCOMPARE(entry("key"), (QStringList{kNone, kNone}));
    QVERIFY(
        log.contains(logLine("Warning", "moveToDir dir make error! : " + cellDir("Work") + "/")));
    QVERIFY(log.contains(logLine("Normal", "moveToDir xMoveFile error! to:" + cellDir("Work") +
                                               "/ | from:" + desktop() + "/a.txt")));
}

// The name search gives up after 100 alternating clashes and hands back the
// taken name: the drop must then stop instead of replacing the cell's file.
void TestFileOps::dropWithoutFreeNameReplacesNothing()
{
    QVERIFY(writeFile(desktop() + "/a.txt", "dropped"));
    QVERIFY(writeFile(cellDir("Work") + "/a.txt", "stored"));
    // Odd numbers go on the desktop and even numbers in the cell, so every candidate from a(1) to
    // a(111) is taken in exactly one of the two folders. That is more than the 100 tries the
    // search makes.
    for (int n = 1; n <= 111; ++n) {
        const QString dir = n % 2 ? desktop() : cellDir("Work");
        QVERIFY(writeFile(dir + "/a(" + QString::number(n) + ").txt", "filler"));
    }
    // Snapshots of both folders, which prove that nothing was renamed, moved or added.
    const QStringList desktopBefore = names(desktop());
    const QStringList cellBefore = names(cellDir("Work"));

    bool ok = true;
    const QByteArray log =
        logDuring([&] { ok = m_widget->moveToDir("key", desktop() + "/a.txt", "Work"); });

    QVERIFY(!ok);
    QCOMPARE(names(desktop()), desktopBefore);
    QCOMPARE(names(cellDir("Work")), cellBefore);
    QCOMPARE(readFile(desktop() + "/a.txt"), QByteArray("dropped"));
    QCOMPARE(readFile(cellDir("Work") + "/a.txt"), QByteArray("stored"));
    QCOMPARE(entry("key"), (QStringList{kNone, kNone}));
    QVERIFY(log.contains(logLine(
        "Warning",
        "moveToDir destination name is taken, nothing moved! to:" + cellDir("Work") + "/a.txt")));
}

void TestFileOps::dropIntoPresentCellFolder_data()
{
    QTest::addColumn<QString>("inCell"); // what a.txt is in the cell folder beforehand
    QTest::addColumn<bool>("moves");

    QTest::newRow("name free") << "" << true;
    // A dangling link holds the name: the drop fails without a rename, as the logged target is the
    // plain cell folder. A folder holding the name makes the drop pick a(1).txt.
    QTest::newRow("name held by a dangling link") << "link" << false;
    QTest::newRow("name held by a folder") << "folder" << true;
}

void TestFileOps::dropIntoPresentCellFolder()
{
    QFETCH(QString, inCell);
    QFETCH(bool, moves);
    const QString source = desktop() + "/a.txt";
    const QString cell = cellDir("Work");
    QVERIFY(writeFile(source, "desk"));
    QVERIFY(QDir().mkpath(cell));
    if (inCell == "link") {
        // The link points at a file that is never made, so it is dangling from the start.
        QVERIFY(QFile::link(cell + "/nowhere", cell + "/a.txt"));
    } else if (inCell == "folder") {
        QVERIFY(QDir().mkpath(cell + "/a.txt"));
    }

    bool ok = false;
    const QByteArray log = logDuring([&] { ok = m_widget->moveToDir("key", source, "Work"); });

    // The row decides whether the drop succeeds.
    QCOMPARE(ok, moves);
    if (!moves) {
        // Nothing is replaced, not even a link to nowhere.
        QCOMPARE(readFile(source), QByteArray("desk"));
        QVERIFY(QFileInfo(cell + "/a.txt").isSymLink());
        QCOMPARE(entry("key"), (QStringList{kNone, kNone}));
        QVERIFY(log.contains(
            logLine("Normal", "moveToDir xMoveFile error! to:" + cell + "/ | from:" + source)));
        return;
    }
    const QString name = inCell.isEmpty() ? "a.txt" : "a(1).txt";
    QCOMPARE(readFile(cell + "/" + name), QByteArray("desk"));
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(entry("key"), (QStringList{name, cell + "/" + name}));
    if (inCell.isEmpty()) {
        // The whole of the road's log for a plain move, line by line.
        QByteArray lines;
        // Log lines end in "\r\n". Splitting at '\n' leaves the '\r' on each piece, and adding
        // '\n' back restores the full ending.
        for (const QByteArray& line : log.split('\n')) {
            // Each kept line is cut to start at the '(' that follows the first "] ", so whatever
            // comes before it is left out of the comparison.
            const int text = line.indexOf("] (");
            // The end marker's line has no text before its own line break.
            if (text >= 0 && !line.trimmed().endsWith('|')) {
                lines += line.mid(text + 2) + '\n';
            }
        }
        // A plain move into an existing folder logs exactly these five lines, with no mkdir line
        // and no rename line.
        const QByteArray expected =
            logLine("Normal",
                    "MyLog Widget::moveToDir fullPath: " + source + ":strRootNodeName:Work") +
            logLine("Normal", "moveToDir strDesktop [0] : " + desktop()) +
            logLine("Normal", "MyLog Widget::xMoveFile strTo: " + cell + "/:strFrom:" + source) +
            logLine("Normal", "xMoveFile pre to:" + cell + "/ | from:" + source) +
            logLine("Normal", "MyLog Widget::xMoveFile  success");
        // Comparing lists of lines rather than whole blocks makes a failure show the first line
        // that differs.
        QCOMPARE(QString::fromUtf8(lines).split("\r\n"), QString::fromUtf8(expected).split("\r\n"));
    } else {
        QVERIFY(log.contains(
            logLine("Normal", "moveToDir srcFileName need rename! to:" + name + " | from:a.txt")));
    }
}

void TestFileOps::releaseToDesktop_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("cellFolder");
    QTest::addColumn<QStringList>("onDesktop");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name") << "Work"
                               << "Work" << QStringList{} << "a.txt";
    // Releasing from a cell with an empty name takes the file from recycleDir.
    QTest::newRow("cell without name") << ""
                                       << "recycleDir" << QStringList{} << "a.txt";
    // Clashes on the desktop give a(1).txt, then a(2).txt.
    QTest::newRow("name taken on desktop") << "Work"
                                           << "Work" << QStringList{"a.txt"} << "a(1).txt";
    QTest::newRow("two names taken on desktop")
        << "Work"
        << "Work" << QStringList{"a.txt", "a(1).txt"} << "a(2).txt";
}

void TestFileOps::releaseToDesktop()
{
    QFETCH(QString, cell);
    QFETCH(QString, cellFolder);
    QFETCH(QStringList, onDesktop);
    QFETCH(QString, expected);
    for (const QString& name : onDesktop) {
        QVERIFY(writeFile(desktop() + "/" + name, "desk " + name.toUtf8()));
    }
    // The stored file sits in the cell folder and the key points at it, as after an earlier drop.
    const QString stored = cellDir(cellFolder) + "/a.txt";
    QVERIFY(writeFile(stored, "stored"));
    setEntry("key", "a.txt", stored);

    bool ok = false;
    // The path argument appears only in the warning line; the file to move is found through the
    // maps.
    const QByteArray log =
        logDuring([&] { ok = m_widget->moveToDesktop("key", "logged only", cell); });

    QVERIFY(ok);
    QCOMPARE(readFile(desktop() + "/" + expected), QByteArray("stored"));
    for (const QString& name : onDesktop) {
        QCOMPARE(readFile(desktop() + "/" + name), "desk " + name.toUtf8());
    }
    // The cell folder stays, but it is left empty.
    QCOMPARE(names(cellDir(cellFolder)), QStringList{});
    // A released key is removed from both maps.
    QCOMPARE(entry("key"), (QStringList{kNone, kNone}));
    QVERIFY(log.contains(logLine("Warning", "Widget::moveToDesktop strRootNodeName: " + cell +
                                                ":FullPath:logged only")));
    if (expected != "a.txt") {
        QVERIFY(log.contains(logLine(
            "Normal", "moveToDesktop srcFileName need rename! to:" + expected + " | from:a.txt")));
    }
    // The move's lines, the same whether or not a clash was solved first.
    const QString moved = cellDir(cellFolder) + "/" + expected;
    // The rename is done inside the cell folder before the move, so the logged source already
    // carries the new name.
    const QByteArray start =
        logLine("Normal", "MyLog Widget::xMoveFile strTo: " + desktop() + ":strFrom:" + moved);
    const QByteArray pre = logLine("Normal", "xMoveFile pre to:" + desktop() + " | from:" + moved);
    const QByteArray done = logLine("Normal", "MyLog Widget::xMoveFile  success");
    QVERIFY(log.contains(start));
    // The start line comes before the pre line, which comes before the success line.
    QVERIFY(log.indexOf(start) < log.indexOf(pre));
    QVERIFY(log.indexOf(pre) < log.indexOf(done));
}

void TestFileOps::releaseWithNothingToMove_data()
{
    QTest::addColumn<QString>("realName");
    QTest::addColumn<QString>("expectedLog");

    // The map points at a file that does not exist. The release logs this and returns true.
    QTest::newRow("file missing") << "gone.txt"
                                  << "movetoDesktop srcFile is not exists! return true for "
                                     "continue!" +
                                         cellDir("Work") + "/gone.txt";
    // No entry at all: the log names the cell and the path argument.
    QTest::newRow("never stored") << ""
                                  << "moveToDesktop realFileName is Empty! rootNodeName: "
                                     "Work:FullPath:/elsewhere/x.txt";
    // A link whose target is gone counts as missing: it stays where it is.
    QTest::newRow("dangling link") << "link.txt"
                                   << "movetoDesktop srcFile is not exists! return true for "
                                      "continue!" +
                                          cellDir("Work") + "/link.txt";
}

void TestFileOps::releaseWithNothingToMove()
{
    QFETCH(QString, realName);
    QFETCH(QString, expectedLog);
    // The never-stored row leaves the key without entries.
    if (!realName.isEmpty()) {
        setEntry("key", realName, cellDir("Work") + "/" + realName);
    }
    const bool link = realName == "link.txt";
    if (link) {
        QVERIFY(QDir().mkpath(cellDir("Work")));
        QVERIFY(QFile::link(cellDir("Work") + "/gone-target", cellDir("Work") + "/link.txt"));
    }
    // The maps are snapshotted so the test can show the release leaves them unchanged.
    const QStringList before = entry("key");

    bool ok = false;
    const QByteArray log =
        logDuring([&] { ok = m_widget->moveToDesktop("key", "/elsewhere/x.txt", "Work"); });

    // Nothing to move still counts as success, and nothing reaches the desktop.
    QVERIFY(ok);
    QCOMPARE(names(desktop()), QStringList{});
    QCOMPARE(entry("key"), before);
    QVERIFY(log.contains(logLine("Warning", expectedLog)));
    if (link) {
        QVERIFY(QFileInfo(cellDir("Work") + "/link.txt").isSymLink());
        QVERIFY(QFile::remove(cellDir("Work") + "/link.txt"));
    }
}

void TestFileOps::releaseWithoutDesktopFolderKeepsFile()
{
    const QString stored = cellDir("Work") + "/a.txt";
    QVERIFY(writeFile(stored, "stored"));
    setEntry("key", "a.txt", stored);
    // With no desktop folder, the move step fails.
    QVERIFY(QDir(desktop()).removeRecursively());

    bool ok = true;
    const QByteArray log = logDuring([&] { ok = m_widget->moveToDesktop("key", stored, "Work"); });

    // A failed release keeps the file in its cell and the key's entry, and logs the full target
    // path.
    QVERIFY(!ok);
    QCOMPARE(readFile(stored), QByteArray("stored"));
    QCOMPARE(entry("key"), (QStringList{"a.txt", stored}));
    QVERIFY(log.contains(logLine("Warning", "movetoDesktop xMoveFile error! to:" + desktop() +
                                                "/a.txt | from:" + stored)));
    QVERIFY(QDir().mkpath(desktop()));
}

// user-dirs.dirs rewritten within a few milliseconds, with names of one
// length: the file's stat may not change, and each release must still go to
// the desktop the file names at that moment.
void TestFileOps::releaseFollowsRewrittenDesktopEntry()
{
    const QString base = TestEnv::instance().makeScratchDir("desktops");
    // All folder names have one length, so user-dirs.dirs keeps its size. Going back to deskA
    // shows that an earlier answer is not reused.
    const QStringList desktops{base + "/deskA", base + "/deskB", base + "/deskA"};
    for (const QString& dir : desktops) {
        QVERIFY(QDir().mkpath(dir));
    }
    const QString dirs = TestEnv::instance().configHome() + "/user-dirs.dirs";
    // Saved here and written back at the end.
    const QByteArray saved = readFile(dirs);
    for (int i = 0; i < desktops.size(); ++i) {
        // Each round stores a new name, r0, r1 and r2, so each release is checked on its own file.
        const QString name = QString("r%1.txt").arg(i);
        const QString stored = cellDir("Work") + "/" + name;
        QVERIFY(writeFile(stored, "stored"));
        setEntry("key", name, stored);
        QVERIFY(writeFile(dirs, "XDG_DESKTOP_DIR=\"" + desktops.at(i).toUtf8() + "\"\n"));
        QVERIFY(m_widget->moveToDesktop("key", stored, "Work"));
        QCOMPARE(readFile(desktops.at(i) + "/" + name), QByteArray("stored"));
    }
    QVERIFY(writeFile(dirs, saved));
    QVERIFY(QDir(base).removeRecursively());
}

void TestFileOps::moveBetweenCells_data()
{
    QTest::addColumn<QString>("oldCell");
    QTest::addColumn<QString>("oldFolder");
    QTest::addColumn<QString>("newCell");
    QTest::addColumn<QString>("newFolder");
    QTest::addColumn<QStringList>("inNewCell");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name") << "A"
                               << "A"
                               << "B"
                               << "B" << QStringList{} << "a.txt";
    // A cell with an empty name stands for recycleDir on either side of the move.
    QTest::newRow("from cell without name") << ""
                                            << "recycleDir"
                                            << "B"
                                            << "B" << QStringList{} << "a.txt";
    QTest::newRow("into cell without name") << "A"
                                            << "A"
                                            << ""
                                            << "recycleDir" << QStringList{} << "a.txt";
    // The name is taken in the target cell, so the file arrives as a(1).txt.
    QTest::newRow("name taken") << "A"
                                << "A"
                                << "B"
                                << "B" << QStringList{"a.txt"} << "a(1).txt";
}

void TestFileOps::moveBetweenCells()
{
    QFETCH(QString, oldCell);
    QFETCH(QString, oldFolder);
    QFETCH(QString, newCell);
    QFETCH(QString, newFolder);
    QFETCH(QStringList, inNewCell);
    QFETCH(QString, expected);
    const QString stored = cellDir(oldFolder) + "/a.txt";
    QVERIFY(writeFile(stored, "stored"));
    for (const QString& name : inNewCell) {
        QVERIFY(writeFile(cellDir(newFolder) + "/" + name, "there"));
    }
    setEntry("key", "a.txt", stored);

    bool ok = false;
    // As with release, the path argument is only logged: the stored path comes from the maps.
    const QByteArray log =
        logDuring([&] { ok = m_widget->moveToMoveAppDir("key", "logged only", oldCell, newCell); });

    QVERIFY(ok);
    // The source cell folder stays, now empty.
    QCOMPARE(names(cellDir(oldFolder)), QStringList{});
    QCOMPARE(readFile(cellDir(newFolder) + "/" + expected), QByteArray("stored"));
    for (const QString& name : inNewCell) {
        QCOMPARE(readFile(cellDir(newFolder) + "/" + name), QByteArray("there"));
    }
    QCOMPARE(entry("key"), (QStringList{expected, cellDir(newFolder) + "/" + expected}));
    QVERIFY(log.contains(logLine("Normal", "MyLog moveToMoveAppDir oldFilePath:" + stored)));
    // The mkdir line appears only when the target cell folder was missing. In the name-taken row,
    // writeFile had already made it.
    if (inNewCell.isEmpty()) {
        QVERIFY(log.contains(logLine(
            "Normal",
            "moveToMoveAppDir dir is not exists, mkdir success! :" + cellDir(newFolder) + "/")));
    }
}

void TestFileOps::moveBetweenSameFolderMovesNothing_data()
{
    QTest::addColumn<QString>("oldCell");
    QTest::addColumn<QString>("newCell");
    QTest::addColumn<QString>("realName");
    QTest::addColumn<QString>("expectedLog");

    // The log line ends with the resolved folder name appended.
    const QString same = "MyLog Widget::moveToMoveAppDir oldRootNodeName and newRootNodeName "
                         "is same!";
    QTest::newRow("both without name") << ""
                                       << ""
                                       << "a.txt" << same + "recycleDir";
    // An empty cell name resolves to recycleDir before the two names are compared, so "" and
    // "recycleDir" are the same folder.
    QTest::newRow("one named recycleDir") << "recycleDir"
                                          << ""
                                          << "a.txt" << same + "recycleDir";
    QTest::newRow("same name") << "A"
                               << "A"
                               << "a.txt" << same + "A";
    // Different cells, but with no entry or a missing file there is nothing to move.
    QTest::newRow("never stored") << "A"
                                  << "B"
                                  << ""
                                  << "moveToMoveAppDir realFileName is Empty!";
    QTest::newRow("file missing")
        << "A"
        << "B"
        << "gone.txt"
        << "moveToMoveAppDir oldFilePath not exists! return true continue!" + cellDir("A") +
               "/gone.txt";
}

void TestFileOps::moveBetweenSameFolderMovesNothing()
{
    QFETCH(QString, oldCell);
    QFETCH(QString, newCell);
    QFETCH(QString, realName);
    QFETCH(QString, expectedLog);
    // An empty old cell name means the recycleDir folder.
    const QString folder = oldCell.isEmpty() ? QStringLiteral("recycleDir") : oldCell;
    // a.txt exists even in the gone.txt row, which shows the move follows the stored name and not
    // what is in the folder.
    QVERIFY(writeFile(cellDir(folder) + "/a.txt", "stored"));
    if (!realName.isEmpty()) {
        setEntry("key", realName, cellDir(folder) + "/" + realName);
    }
    const QStringList before = entry("key");

    bool ok = false;
    const QByteArray log =
        logDuring([&] { ok = m_widget->moveToMoveAppDir("key", "x", oldCell, newCell); });

    QVERIFY(ok);
    // The config folder still holds only the source cell folder, so no target folder was made.
    QCOMPARE(names(configDir()), QStringList{folder});
    QCOMPARE(readFile(cellDir(folder) + "/a.txt"), QByteArray("stored"));
    QCOMPARE(entry("key"), before);
    QVERIFY(log.contains(logLine("Warning", expectedLog)));
}

// Each move renames in place first; when the move itself then fails, the file
// keeps its new name in its old folder and the maps say so.
void TestFileOps::renameStaysWhenMoveFails_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("drop") << "moveToDir";
    QTest::newRow("release") << "moveToDesktop";
    QTest::newRow("between cells") << "moveToMoveAppDir";
}

void TestFileOps::renameStaysWhenMoveFails()
{
    QFETCH(QString, operation);
    QString from;
    QString to;
    QByteArray expectedLog;
    std::function<bool()> call;
    // Each branch sets the source and target folders, the call, and the failure line that call
    // logs.
    if (operation == "moveToDir") {
        from = desktop();
        to = cellDir("Work");
        // For a drop, the logged source is the renamed desktop file and the target is the cell
        // folder.
        expectedLog = logLine("Normal", "moveToDir xMoveFile error! to:" + to + "/ | from:" + from +
                                            "/a(1).txt");
        call = [&] { return m_widget->moveToDir("key", from + "/a.txt", "Work"); };
    } else if (operation == "moveToDesktop") {
        from = cellDir("Work");
        to = desktop();
        // Release and cell-to-cell moves read the key's entry; a drop writes it itself.
        setEntry("key", "a.txt", from + "/a.txt");
        // Release logs the renamed target path against the old source name.
        expectedLog = logLine("Warning", "movetoDesktop xMoveFile error! to:" + to +
                                             "/a(1).txt | from:" + from + "/a.txt");
        call = [&] { return m_widget->moveToDesktop("key", from + "/a.txt", "Work"); };
    } else {
        from = cellDir("A");
        to = cellDir("B");
        setEntry("key", "a.txt", from + "/a.txt");
        expectedLog = logLine("Warning", "moveToMoveAppDir xMoveFile error! to:" + to +
                                             "/ | from:" + from + "/a(1).txt");
        call = [&] { return m_widget->moveToMoveAppDir("key", from + "/a.txt", "A", "B"); };
    }
    // Both files are written before the target folder becomes immutable, since nothing can be
    // added to it afterwards.
    QVERIFY(writeFile(from + "/a.txt", "moving"));
    QVERIFY(writeFile(to + "/a.txt", "there"));
    Immutable guard;
    // The rename in the source folder succeeds, but the immutable target folder refuses the new
    // entry, so the move fails after the rename.
    MAKE_IMMUTABLE(guard, to);

    bool ok = true;
    const QByteArray log = logDuring([&] { ok = call(); });

    QVERIFY(!ok);
    QCOMPARE(names(from), QStringList{"a(1).txt"});
    QCOMPARE(readFile(from + "/a(1).txt"), QByteArray("moving"));
    QCOMPARE(names(to), QStringList{"a.txt"});
    QCOMPARE(readFile(to + "/a.txt"), QByteArray("there"));
    // The maps record the new name in the old folder.
    QCOMPARE(entry("key"), (QStringList{"a(1).txt", from + "/a(1).txt"}));
    // On failure, the captured log is printed to help find which line is missing.
    QVERIFY2(log.contains(expectedLog), log.constData());
}

void TestFileOps::swap_data()
{
    QTest::addColumn<QStringList>("inA"); // the first is file 1
    QTest::addColumn<QStringList>("inB"); // the first is file 2
    QTest::addColumn<QString>("name1");   // file 1's name in B afterwards
    QTest::addColumn<QString>("name2");   // file 2's name in A afterwards

    // The first name in each list is the file being swapped. The others stay where they are.
    QTest::newRow("different names") << QStringList{"a.txt"} << QStringList{"b.txt"} << "a.txt"
                                     << "b.txt";
    // File 1 takes a(1).txt, which frees a.txt in A for file 2.
    QTest::newRow("same name") << QStringList{"a.txt"} << QStringList{"a.txt"} << "a(1).txt"
                               << "a.txt";
    // A bystander b.txt in A makes file 2 arrive there as b(1).txt.
    QTest::newRow("file 2's name taken in A")
        << QStringList{"a.txt", "b.txt"} << QStringList{"b.txt"} << "a.txt"
        << "b(1).txt";
    QTest::newRow("both renamed") << QStringList{"a.txt", "b.txt"} << QStringList{"b.txt", "a.txt"}
                                  << "a(1).txt"
                                  << "b(1).txt";
    // A trailing slash marks a folder, which holds one file named inner.
    QTest::newRow("folders") << QStringList{"dir1/"} << QStringList{"dir2/"} << "dir1"
                             << "dir2";
}

void TestFileOps::swap()
{
    QFETCH(QStringList, inA);
    QFETCH(QStringList, inB);
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    // A folder name is made by writing its inner file, which creates the folder.
    auto make = [](const QString& dir, const QString& name, const QByteArray& content) {
        return name.endsWith('/') ? writeFile(dir + "/" + name + "inner", content)
                                  : writeFile(dir + "/" + name, content);
    };
    auto read = [](const QString& path) {
        return QFileInfo(path).isDir() ? readFile(path + "/inner") : readFile(path);
    };
    for (const QString& name : inA) {
        // Files 1 and 2 hold "one" and "two"; bystanders hold "A other" or "B other".
        QVERIFY(make(cellDir("A"), name, name == inA.first() ? "one" : "A other"));
    }
    for (const QString& name : inB) {
        QVERIFY(make(cellDir("B"), name, name == inB.first() ? "two" : "B other"));
    }
    // The slash is removed, so a folder is addressed by its plain path.
    const QString file1 = cellDir("A") + "/" + QString(inA.first()).remove('/');
    const QString file2 = cellDir("B") + "/" + QString(inB.first()).remove('/');
    setEntry("k1", QFileInfo(file1).fileName(), file1);
    setEntry("k2", QFileInfo(file2).fileName(), file2);

    // Keys and paths are given in pairs: k1 goes with file1 and k2 with file2.
    QVERIFY(m_widget->xSwitchFile("k1", "k2", file1, file2));

    QCOMPARE(read(cellDir("B") + "/" + name1), QByteArray("one"));
    QCOMPARE(read(cellDir("A") + "/" + name2), QByteArray("two"));
    QCOMPARE(entry("k1"), (QStringList{name1, cellDir("B") + "/" + name1}));
    QCOMPARE(entry("k2"), (QStringList{name2, cellDir("A") + "/" + name2}));
    // Bystanders keep their names and contents.
    for (const QString& name : inA.mid(1)) {
        QCOMPARE(readFile(cellDir("A") + "/" + name), QByteArray("A other"));
    }
    for (const QString& name : inB.mid(1)) {
        QCOMPARE(readFile(cellDir("B") + "/" + name), QByteArray("B other"));
    }
    // Equal counts show that no temporary name was left behind in either folder.
    QCOMPARE(names(cellDir("A")).size(), inA.size());
    QCOMPARE(names(cellDir("B")).size(), inB.size());
}

// A file made immutable can neither be renamed nor leave its folder, so one
// step of the swap fails for real.
void TestFileOps::swapFailureRecovers_data()
{
    QTest::addColumn<QString>("name2"); // file 2's name in B; file 1 is A/a.txt
    QTest::addColumn<int>("stuck");     // the immutable file: 1 or 2
    QTest::addColumn<QString>("name1"); // file 1's name in A afterwards
    QTest::addColumn<QByteArray>("expectedLog");

    // File 1 is renamed to a(1).txt in A, moves into B, file 2 cannot follow.
    QTest::newRow("second move fails: file 1 comes back")
        << "a.txt" << 2 << "a(1).txt"
        << logLine("Warning", "xSwitchFile failed! recover file1 operate! true");
    // With different names there is no rename. File 1 is immutable, so the first move fails and
    // both files stay put.
    QTest::newRow("first move fails")
        << "b.txt" << 1 << "a.txt"
        << logLine("Warning", "xSwitchFile failed! move file1 operate failed!");
    // With the same name, file 1 would be renamed, but it is immutable, so the rename is the step
    // that fails.
    QTest::newRow("rename of file 1 fails")
        << "a.txt" << 1 << "a.txt" << logLine("Normal", "xSwitchFile renameFile1 error!");
}

void TestFileOps::swapFailureRecovers()
{
    QFETCH(QString, name2);
    QFETCH(int, stuck);
    QFETCH(QString, name1);
    QFETCH(QByteArray, expectedLog);
    const QString file1 = cellDir("A") + "/a.txt";
    const QString file2 = cellDir("B") + "/" + name2;
    QVERIFY(writeFile(file1, "one"));
    QVERIFY(writeFile(file2, "two"));
    setEntry("k1", "a.txt", file1);
    setEntry("k2", name2, file2);
    Immutable guard;
    // The flag is set on the file, not on its folder.
    MAKE_IMMUTABLE(guard, stuck == 1 ? file1 : file2);

    bool ok = true;
    const QByteArray log = logDuring([&] { ok = m_widget->xSwitchFile("k1", "k2", file1, file2); });

    // Every failure row returns false. A holds only file 1 under its final name and B holds only
    // file 2.
    QVERIFY(!ok);
    QVERIFY2(log.contains(expectedLog), log.constData());
    QCOMPARE(names(cellDir("A")), QStringList{name1});
    QCOMPARE(readFile(cellDir("A") + "/" + name1), QByteArray("one"));
    QCOMPARE(names(cellDir("B")), QStringList{name2});
    QCOMPARE(readFile(file2), QByteArray("two"));
    // A rename that happened stays, and the maps follow it.
    QCOMPARE(entry("k1"), (QStringList{name1, cellDir("A") + "/" + name1}));
    QCOMPARE(entry("k2"), (QStringList{name2, file2}));
}

void TestFileOps::swapOfMissingFileFails()
{
    const QString file1 = cellDir("A") + "/a.txt";
    QVERIFY(writeFile(file1, "one"));
    setEntry("k1", "a.txt", file1);

    bool ok = true;
    // k2 was never seeded and its path does not exist. The swap stops at once and file 1 keeps its
    // name and entry.
    const QByteArray log = logDuring(
        [&] { ok = m_widget->xSwitchFile("k1", "k2", file1, cellDir("B") + "/gone.txt"); });

    QVERIFY(!ok);
    QCOMPARE(readFile(file1), QByteArray("one"));
    QCOMPARE(entry("k1"), (QStringList{"a.txt", file1}));
    QVERIFY(log.contains(logLine("Warning", "xSwitchFile file1 or file2 is not exists!")));
}

void TestFileOps::shellCallsRefuseAndCollapse()
{
    const QString dir = TestEnv::instance().makeScratchDir("shell");
    QVERIFY(writeFile(dir + "/from/a.txt", "moving"));
    QVERIFY(writeFile(dir + "/to/a.txt", "there"));
    QVERIFY(writeFile(dir + "/from/b.txt", "b"));
    QVERIFY(QDir().mkpath(dir + "/empty"));

    QList<bool> results;
    const QByteArray log = logDuring([&] {
        // In order: a missing source, a missing target folder, a target that already holds the
        // name, a rename onto an existing b.txt, and a rename of a missing file all fail. For
        // xRenameFile, the second argument is the new path and the third is the old one.
        results << m_widget->xMoveFile(dir + "/to", dir + "/from/gone.txt")
                << m_widget->xMoveFile(dir + "/nowhere", dir + "/from/a.txt")
                // Never replaces, in a move or in a rename.
                << m_widget->xMoveFile(dir + "/to", dir + "/from/a.txt")
                << m_widget->xRenameFile("key", dir + "/from/b.txt", dir + "/from/a.txt")
                << m_widget->xRenameFile("key", dir + "/from/c.txt", dir + "/from/gone.txt")
                // Runs of "/" collapse; a backslash stays part of the name.
                << m_widget->xRenameFile("key", dir + "//from///back\\slash.txt",
                                         dir + "/from//b.txt")
                << m_widget->xMoveFile(dir + "//empty//", dir + "///from/back\\slash.txt");
    });

    // Only the last two calls succeed: the rename of b.txt to back\slash.txt, and the move of that
    // file into empty.
    QCOMPARE(results, (QList<bool>{false, false, false, false, false, true, true}));

    QCOMPARE(readFile(dir + "/from/a.txt"), QByteArray("moving"));
    QCOMPARE(readFile(dir + "/to/a.txt"), QByteArray("there"));
    // After both successes, from holds only the untouched a.txt.
    QCOMPARE(names(dir + "/from"), QStringList{"a.txt"});
    QCOMPARE(readFile(dir + "/empty/back\\slash.txt"), QByteArray("b"));
    QVERIFY(log.contains(logLine("Normal", "xMoveFile failed, srcFile is not exists!")));
    QVERIFY(
        log.contains(logLine("Normal", "===MyLog Widget::xMoveFile failed,toDir is not exists!")));
    QVERIFY(log.contains(
        logLine("Normal", "xMoveFile error! to: " + dir + "/to | from:" + dir + "/from/a.txt")));
    QVERIFY(
        log.contains(logLine("Normal", "renameFile error! to: " + dir + "/from/b.txt:error:0")));
    QVERIFY(log.contains(logLine("Normal", "xRenameFile failed, srcFile is not exists!")));
    // The logged move shows the collapsed paths, with a trailing slash on the target folder.
    QVERIFY(log.contains(logLine("Normal", "xMoveFile pre to:" + dir + "/empty/ | from:" + dir +
                                               "/from/back\\slash.txt")));
}

void TestFileOps::deleteGoesToTrash()
{
    const QString file = cellDir("Work") + "/a.txt";
    QVERIFY(writeFile(file, "file"));
    QVERIFY(writeFile(cellDir("Old") + "/inner.txt", "inner"));
    setEntry("file", "a.txt", file);
    setEntry("cell", "Old", cellDir("Old"));
    // An unrelated key, which shows that deletion removes only its own entries.
    setEntry("other", "b.txt", "/x/b.txt");

    bool fileOk = false;
    bool folderOk = false;
    // Starts as true, so a false result must come from the call itself.
    bool missingOk = true;
    const QByteArray log = logDuring([&] {
        fileOk = m_widget->xDeleteFile("file", file);
        folderOk = m_widget->xDeleteFile("cell", cellDir("Old"));
        missingOk = m_widget->xDeleteFile("other", cellDir("Work") + "/gone.txt");
    });

    QVERIFY(fileOk);
    QVERIFY(folderOk);
    QVERIFY(!missingOk);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(cellDir("Old")));
    // A trashed folder keeps its content, as Old/inner.txt shows.
    QCOMPARE(readFile(trashFiles() + "/a.txt"), QByteArray("file"));
    QCOMPARE(readFile(trashFiles() + "/Old/inner.txt"), QByteArray("inner"));
    QCOMPARE(entry("file"), (QStringList{kNone, kNone}));
    QCOMPARE(entry("cell"), (QStringList{kNone, kNone}));
    QCOMPARE(entry("other"), (QStringList{"b.txt", "/x/b.txt"}));
    // The logged length counts the path in QChars.
    QVERIFY(log.contains(
        logLine("Normal", "===xDeleteFile file----strLen: len:" + QString::number(file.size()))));
    // Each entry of the folder is logged, made absolute against the working folder.
    QVERIFY(log.contains(logLine("Normal", "===MyLog Widget::xDeleteFile----: " +
                                               QFileInfo("inner.txt").absoluteFilePath())));
    QVERIFY(log.contains(logLine("Normal", "xDeleteFile failed, file is not exisit!")));
}

// Paths far beyond the old 260-unit buffers: a drop from deep below the
// desktop into a long-named cell, a move to another one, the release and the
// deletion.
void TestFileOps::longPaths()
{
    // The desktop path plus chains of 120-character folders, ending longer than 300 characters.
    const QString deep = longFolder(desktop(), 300);
    // 204 characters: far beyond the old limit, yet within one name's 255 bytes.
    const QString name = QString(200, 'n') + ".txt";
    const QString cellA = QString(240, 'A');
    const QString cellB = QString(240, 'B');
    QVERIFY(writeFile(deep + "/" + name, "deep"));
    // B already holds the name, so the later move into B must rename to n…n(1).txt.
    QVERIFY(writeFile(cellDir(cellB) + "/" + name, "in the way"));

    QVERIFY(m_widget->moveToDir("key", deep + "/" + name, cellA));
    // The stored path, cell folder plus name, is longer than 300 characters.
    QVERIFY(getNodeFullPath("key").size() > 300);
    QCOMPARE(entry("key"), (QStringList{name, cellDir(cellA) + "/" + name}));

    // An empty path argument is enough, because the file is found through the maps.
    QVERIFY(m_widget->moveToMoveAppDir("key", "", cellA, cellB));
    const QString renamed = QString(200, 'n') + "(1).txt";
    QCOMPARE(entry("key"), (QStringList{renamed, cellDir(cellB) + "/" + renamed}));
    QCOMPARE(readFile(cellDir(cellB) + "/" + renamed), QByteArray("deep"));

    const QString other = cellDir(cellB) + "/" + name;
    setEntry("other", name, other);
    // The file that held the name in B is released onto the desktop. Its name is free there, as
    // the dropped file came from the deep folder.
    QVERIFY(m_widget->moveToDesktop("other", other, cellB));
    QCOMPARE(readFile(desktop() + "/" + name), QByteArray("in the way"));

    // Deleting the renamed file sends it to the trash under its name, and the key's entries go
    // away.
    QVERIFY(m_widget->xDeleteFile("key", cellDir(cellB) + "/" + renamed));
    QCOMPARE(readFile(trashFiles() + "/" + renamed), QByteArray("deep"));
    QCOMPARE(entry("key"), (QStringList{kNone, kNone}));
}

FENROT_TEST_MAIN(TestFileOps)
#include "tst_fileops.moc"
