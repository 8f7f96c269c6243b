/*
 * Checks the path helpers: existence probing and the PathProbeMemo cache, slash collapsing,
 * splitting a path into name and folder, the "(n)" suffix parser, making unique and collision-free
 * target paths, and the node key maps under concurrent use. File system tests build their fixtures
 * in scratch folders from TestEnv. Memo tests open a PathProbeMemo in a block, so its lifetime
 * bounds the caching, and the assertions after the block check behaviour without one. The key map
 * tests use the global maps directly to see that lookups create no entries and that empty keys are
 * ignored.
 */
#include "support/testenv.h"

#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "platform/entrynames.h"
#include "platform/pathaccess.h"

#include <QDir>

#include <QThread>

using namespace fenrot::test;

class TestPathHelpers : public QObject
{
    Q_OBJECT

private slots:
    void existence();
    void probeMemo();
    void probeMemoEntryNames();
    void probeMemoKinds();
    void collapse_data();
    void collapse();
    void nameAndDir_data();
    void nameAndDir();
    void numberSuffix_data();
    void numberSuffix();
    void uniquePath_data();
    void uniquePath();
    void validFullPath_data();
    void validFullPath();
    void keyMaps();
    void keyMapsAcrossThreads();
};

void TestPathHelpers::existence()
{
    const QString dir = TestEnv::instance().makeScratchDir("exists");
    // writeFile creates missing folders on the way, since sub exists afterwards.
    QVERIFY(writeFile(dir + "/sub/x"));
    QVERIFY(isPathExists(dir + "/sub/x"));
    // Runs of slashes are accepted in the path.
    QVERIFY(isPathExists(dir + "//sub///x"));
    QVERIFY(isPathExists(dir + "/sub"));
    QVERIFY(!isPathExists(dir + "/sub/y"));
    QVERIFY(!isPathExists(QString()));
    // A backslash is part of a name here, not a separator.
    QVERIFY(!isPathExists(dir + "\\sub\\x"));
    QVERIFY(writeFile(dir + "/a\\b"));
    QVERIFY(isPathExists(dir + "/a\\b"));
    // Long paths are handed over whole.
    QString deep = dir;
    while (deep.size() < 400) {
        deep += "/abcdefghijklmnopqrstuvwxyz";
    }
    QVERIFY(writeFile(deep + "/leaf"));
    QVERIFY(isPathExists(deep + "/leaf"));
}

// Inside a memo each path is asked about once on its thread, a missing folder
// answers for what would lie in it, and forget asks again; outside it and on
// other threads every question reaches the file system.
void TestPathHelpers::probeMemo()
{
    const QString dir = TestEnv::instance().makeScratchDir("probememo");
    QVERIFY(writeFile(dir + "/gone"));
    QVERIFY(writeFile(dir + "/also"));
    QVERIFY(QFile::link(dir + "/nowhere", dir + "/dangling"));
    {
        const PathProbeMemo memo;
        // The memo lasts until the end of this block; while it is open, this thread's answers come
        // from what it has recorded.
        QVERIFY(isPathExists(dir + "/gone"));
        // Answered from the folder's one reading, a link by its target.
        QVERIFY(isPathExists(dir + "/also"));
        // The link's target does not exist, so the link counts as absent.
        QVERIFY(!isPathExists(dir + "/dangling"));
        QVERIFY(!isPathExists(dir + "/later"));
        QVERIFY(!isPathExists(dir + "/box/a"));
        // known gives 0 for a path the memo has recorded as missing and -1 for one it knows
        // nothing about, as after the block.
        QCOMPARE(PathProbeMemo::known(dir + "/box"), 0);
        QVERIFY(QFile::remove(dir + "/gone"));
        QVERIFY(writeFile(dir + "/later"));
        QVERIFY(writeFile(dir + "/box/b"));
        // Deleting and creating files is not seen while the memo lasts: gone still exists, and
        // later and box/b are still missing.
        QVERIFY(isPathExists(dir + "/gone"));
        QVERIFY(!isPathExists(dir + "/later"));
        QVERIFY(!isPathExists(dir + "/box/b"));
        bool elsewhere = false;
        std::unique_ptr<QThread> thread(
            QThread::create([&] { elsewhere = isPathExists(dir + "/later"); }));
        thread->start();
        QVERIFY(thread->wait(10000));
        QVERIFY(elsewhere);
        {
            // Opening and closing a nested memo leaves the outer memo's records in place.
            const PathProbeMemo inner;
        }
        QVERIFY(!isPathExists(dir + "/later"));
        PathProbeMemo::forget(dir + "/later");
        // Forgetting a folder also drops what it answered for the paths inside it, so box/b is
        // read again.
        PathProbeMemo::forget(dir + "/box");
        QVERIFY(isPathExists(dir + "/later"));
        QVERIFY(isPathExists(dir + "/box/b"));
    }
    QCOMPARE(PathProbeMemo::known(dir + "/later"), -1);
    // With no memo, each question reaches the file system and sees the removal.
    QVERIFY(!isPathExists(dir + "/gone"));
}

// A folder the memo read whole gives its names as a listing of its own would:
// every entry, hidden ones and links too, sorted; none without a memo, none
// for a folder not read, and none once forgotten.
void TestPathHelpers::probeMemoEntryNames()
{
    const QString dir = TestEnv::instance().makeScratchDir("probememonames");
    QVERIFY(writeFile(dir + "/b.txt"));
    QVERIFY(writeFile(dir + "/.hidden"));
    QVERIFY(writeFile(dir + "/sub/inner"));
    QVERIFY(QFile::link(dir + "/nowhere", dir + "/a link"));
    QStringList names;
    // No memo yet, so there are no names to give.
    QVERIFY(!PathProbeMemo::entryNames(dir, &names));
    {
        const PathProbeMemo memo;
        // The memo exists but has not read this folder; asking about a child on the next line
        // reads it.
        QVERIFY(!PathProbeMemo::entryNames(dir, &names));
        QVERIFY(isPathExists(dir + "/b.txt"));
        QVERIFY(PathProbeMemo::entryNames(dir, &names));
        QCOMPARE(names, platformEntryNames(dir));
        // Plain sorted order, with the hidden file and the dangling link included.
        QCOMPARE(names, (QStringList{".hidden", "a link", "b.txt", "sub"}));
        // sub was never read, only listed as an entry of its parent.
        QVERIFY(!PathProbeMemo::entryNames(dir + "/sub", &names));
        PathProbeMemo::forget(dir);
        QVERIFY(!PathProbeMemo::entryNames(dir, &names));
    }
    QVERIFY(!PathProbeMemo::entryNames(dir, &names));
}

// The kind a folder's reading tells: a regular file or a folder; a link,
// whatever it points to, a missing path, a path asked about by itself and
// a forgotten one are unknown, and so is every path without a memo.
void TestPathHelpers::probeMemoKinds()
{
    using Kind = PathProbeMemo::Kind;
    const QString dir = TestEnv::instance().makeScratchDir("probememokinds");
    QVERIFY(writeFile(dir + "/file.txt"));
    QVERIFY(writeFile(dir + "/sub/inner"));
    QVERIFY(QFile::link(dir + "/file.txt", dir + "/to file"));
    QVERIFY(QFile::link(dir + "/sub", dir + "/to sub"));
    // Without a memo every kind is Unknown.
    QCOMPARE(PathProbeMemo::kind(dir + "/file.txt"), Kind::Unknown);
    {
        const PathProbeMemo memo;
        QCOMPARE(PathProbeMemo::kind(dir + "/file.txt"), Kind::Unknown);
        QVERIFY(isPathExists(dir + "/file.txt"));
        QVERIFY(!isPathExists(dir + "/gone"));
        QVERIFY(isPathExists(dir + "/to file"));
        const struct
        {
            const char* name;
            Kind kind;
        } cases[] = {{"/file.txt", Kind::File},   {"/sub", Kind::Folder},
                     {"/to file", Kind::Unknown}, {"/to sub", Kind::Unknown},
                     {"/gone", Kind::Unknown},    {"", Kind::Unknown}};
        for (const auto& c : cases) {
            QCOMPARE(PathProbeMemo::kind(dir + c.name), c.kind);
        }
        PathProbeMemo::forget(dir + "/file.txt");
        QCOMPARE(PathProbeMemo::kind(dir + "/file.txt"), Kind::Unknown);
    }
    // Outside the memo even a folder read earlier reports Unknown.
    QCOMPARE(PathProbeMemo::kind(dir + "/sub"), Kind::Unknown);
}

void TestPathHelpers::collapse_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("collapsed");
    QTest::newRow("empty") << QString("") << QString("");
    QTest::newRow("no run") << QString("/a/b.txt") << QString("/a/b.txt");
    // A run of slashes shrinks to one, even when the path has nothing else.
    QTest::newRow("only slashes") << QString("////") << QString("/");
    QTest::newRow("runs inside") << QString("C://Users///x") << QString("C:/Users/x");
    QTest::newRow("runs at both ends") << QString("//a/b//") << QString("/a/b/");
    // Only forward slashes are collapsed; backslash runs are kept as written.
    QTest::newRow("backslashes stay") << QString("a\\\\b//c") << QString("a\\\\b/c");
    QTest::newRow("wide characters") << QString::fromUtf8("/数据//新分类///文件.txt")
                                     << QString::fromUtf8("/数据/新分类/文件.txt");
}

void TestPathHelpers::collapse()
{
    QFETCH(QString, path);
    QFETCH(QString, collapsed);
    QCOMPARE(collapseSlashes(path), collapsed);
}

// The folder part keeps its trailing separator, and either slash kind counts with the last one
// winning; a path with neither gives itself as both name and folder, and a trailing slash gives an
// empty name.
void TestPathHelpers::nameAndDir_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dir");

    QTest::newRow("file") << "C:/a/b.txt"
                          << "b.txt"
                          << "C:/a/";
    QTest::newRow("bare name") << "b.txt"
                               << "b.txt"
                               << "b.txt";
    QTest::newRow("trailing slash") << "C:/a/"
                                    << ""
                                    << "C:/a/";
    QTest::newRow("backslashes only") << "C:\\a\\b.txt"
                                      << "b.txt"
                                      << "C:\\a\\";
    QTest::newRow("last slash wins") << "C:/a\\b/c\\d"
                                     << "c\\d"
                                     << "C:/a\\b/";
    QTest::newRow("runs kept") << "/x//y"
                               << "y"
                               << "/x//";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPathHelpers::nameAndDir()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, dir);
    QCOMPARE(getFileNameOfPath(path), name);
    QCOMPARE(getDirOfPath(path), dir);
}

void TestPathHelpers::numberSuffix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Starting from -999, an untouched output shows that no number was parsed.
    QTest::addColumn<int>("number"); // -999: not written

    // Only a bracket pair at the very end counts, with at most one sign; empty or "?" contents
    // read as 0, and any dot in the text leaves it whole with no number.
    QTest::newRow("number") << "C:/x/report(7)"
                            << "C:/x/report" << 7;
    QTest::newRow("no brackets") << "C:/x/report"
                                 << "C:/x/report" << -999;
    QTest::newRow("dot anywhere") << "C:/x/a.b(7)"
                                  << "C:/x/a.b(7)" << -999;
    QTest::newRow("empty") << ""
                           << "" << -999;
    QTest::newRow("empty number") << "a()"
                                  << "a" << 0;
    QTest::newRow("question mark") << "a(?)"
                                   << "a" << 0;
    QTest::newRow("negative") << "a(-3)"
                              << "a" << -3;
    QTest::newRow("plus") << "a(+4)"
                          << "a" << 4;
    QTest::newRow("letters") << "a(x1)"
                             << "a(x1)" << -999;
    QTest::newRow("not at the end") << "a(1)b"
                                    << "a(1)b" << -999;
    QTest::newRow("reversed") << "a)1("
                              << "a)1(" << -999;
    QTest::newRow("last pair counts") << "a(1)(2)"
                                      << "a(1)" << 2;
    QTest::newRow("two signs") << "a(--1)"
                               << "a(--1)" << -999;
}

void TestPathHelpers::numberSuffix()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(int, number);
    // Preset to the sentinel so a call that writes nothing is distinguishable from one that writes
    // 0.
    int got = -999;
    QCOMPARE(parseNumberSuffix(text, &got), result);
    QCOMPARE(got, number);
}

void TestPathHelpers::uniquePath_data()
{
    // An entry ending in "/" is created as a folder, any other as an empty file.
    QTest::addColumn<QStringList>("taken"); // relative to a scratch folder
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << QStringList() << "a.txt"
                          << "a.txt";
    QTest::newRow("taken") << QStringList{"a.txt"} << "a.txt"
                           << "a(1).txt";
    // Numbers are tried upward until one is free: a(1) is taken, so a(2) is used.
    QTest::newRow("taken twice") << QStringList{"a.txt", "a(1).txt"} << "a.txt"
                                 << "a(2).txt";
    QTest::newRow("numbered") << QStringList{"a(2).txt"} << "a(2).txt"
                              << "a(3).txt";
    QTest::newRow("no extension") << QStringList{"notes"} << "notes"
                                  << "notes(1)";
    // The number goes before the last extension only, and a dot file gets it before the whole
    // name.
    QTest::newRow("double extension") << QStringList{"a.tar.gz"} << "a.tar.gz"
                                      << "a.tar(1).gz";
    QTest::newRow("dot file") << QStringList{".profile"} << ".profile"
                              << "(1).profile";
    QTest::newRow("dotted folder") << QStringList{"y.z/notes"} << "y.z/notes"
                                   << "y.z/notes(1)";
    // The dot in the folder name stops the existing "(2)" from being read as a number, so "(1)" is
    // added after it.
    QTest::newRow("dot in folder stops number") << QStringList{"j.d/a(2).txt"} << "j.d/a(2).txt"
                                                << "j.d/a(2)(1).txt";
    QTest::newRow("empty number") << QStringList{"a().txt"} << "a().txt"
                                  << "a(0).txt";
    QTest::newRow("folder") << QStringList{"My.Folder/"} << "My.Folder"
                            << "My(1).Folder";
    // The slash run after the scratch folder collapses to one in the result.
    QTest::newRow("slash runs") << QStringList{"a.txt"} << "//a.txt"
                                << "a(1).txt";
}

void TestPathHelpers::uniquePath()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QString dir = TestEnv::instance().makeScratchDir("unique");
    for (const QString& t : taken) {
        if (t.endsWith('/')) {
            QVERIFY(QDir().mkpath(dir + "/" + t));
        } else {
            QVERIFY(writeFile(dir + "/" + t));
        }
    }
    QCOMPARE(makeUniqueFilePath(dir + "/" + path), dir + "/" + expected);
    // An empty path gives an empty result.
    QCOMPARE(makeUniqueFilePath(QString()), QString());
}

void TestPathHelpers::validFullPath_data()
{
    QTest::addColumn<QStringList>("inSource");
    QTest::addColumn<QStringList>("inDest");
    QTest::addColumn<QString>("expectedName");

    // The moving file itself is always a.txt in the source folder.
    QTest::newRow("free in destination") << QStringList() << QStringList() << "a.txt";
    // The chosen name must be free in both folders: with a.txt and a(1).txt taken in the
    // destination and a(2).txt in the source, the first free number is 3.
    QTest::newRow("taken in destination") << QStringList() << QStringList{"a.txt"} << "a(1).txt";
    QTest::newRow("alternating") << QStringList{"a(2).txt"} << QStringList{"a.txt", "a(1).txt"}
                                 << "a(3).txt";
    QTest::newRow("alternating longer")
        << QStringList{"a(1).txt", "a(3).txt"} << QStringList{"a.txt", "a(2).txt", "a(4).txt"}
        << "a(5).txt";
}

void TestPathHelpers::validFullPath()
{
    QFETCH(QStringList, inSource);
    QFETCH(QStringList, inDest);
    QFETCH(QString, expectedName);
    const QString src = TestEnv::instance().makeScratchDir("valid/src");
    const QString dest = TestEnv::instance().makeScratchDir("valid/dest");
    QVERIFY(writeFile(src + "/a.txt"));
    for (const QString& name : inSource) {
        QVERIFY(writeFile(src + "/" + name));
    }
    for (const QString& name : inDest) {
        QVERIFY(writeFile(dest + "/" + name));
    }
    // The slash run in the source path must not reach the result.
    QCOMPARE(makeValidFullPath(src + "//a.txt", dest), dest + "/" + expectedName);
}

void TestPathHelpers::keyMaps()
{
    const QString key = "0123456789abcdef0123456789abcdef";
    QCOMPARE(getNodeRealName(key), QString());
    // Reading a missing key must not add an entry to the map.
    QVERIFY(!g_nodeRealNameMap.contains(key)); // a lookup creates nothing
    setNodeRealName(key, "a.txt");
    QCOMPARE(getNodeRealName(key), QString("a.txt"));
    setNodeRealName(key, "b.txt");
    QCOMPARE(getNodeRealName(key), QString("b.txt"));
    // removeNodeRealName reports whether an entry was there, so a second removal is false.
    QVERIFY(removeNodeRealName(key));
    QVERIFY(!removeNodeRealName(key));

    // An empty key is ignored by both setters and by the remover.
    setNodeRealName(QString(), "x");
    setNodeFullPath(QString(), "x");
    QVERIFY(!g_nodeRealNameMap.contains(QString()));
    QVERIFY(!g_nodeFullPathMap.contains(QString()));
    QVERIFY(!removeNodeFullPath(QString()));
    QCOMPARE(getNodeFullPath(QString()), QString());

    // Unlike an empty key, an empty value is stored.
    setNodeFullPath(key, QString()); // an empty value may be stored
    QVERIFY(g_nodeFullPathMap.contains(key));
    QVERIFY(removeNodeFullPath(key));
}

void TestPathHelpers::keyMapsAcrossThreads()
{
    // One thread rewrites a key while another reads it: every read is one of
    // the written values, never a torn one.
    const QString key = "ffffffffffffffffffffffffffffffff";
    // The two values differ in length and character, so a read mixing them matches neither.
    const QString oldValue(200, QChar('o'));
    const QString newValue(300, QChar('n'));
    setNodeFullPath(key, oldValue);
    std::atomic<bool> done{false};
    QThread* writer = QThread::create([&] {
        for (int i = 0; i < 20000; ++i) {
            setNodeFullPath(key, (i % 2) ? oldValue : newValue);
        }
        done = true;
    });
    writer->start();
    int reads = 0;
    // Reads continue until the writer finishes and at least 1000 reads are done, so reads overlap
    // writing.
    while (!done || reads < 1000) {
        const QString got = getNodeFullPath(key);
        QVERIFY(got == oldValue || got == newValue);
        ++reads;
    }
    // The writer must finish before it is deleted and the key removed.
    writer->wait();
    delete writer;
    removeNodeFullPath(key);
}

FENROT_TEST_GUILESS_MAIN(TestPathHelpers)
#include "tst_pathhelpers.moc"
