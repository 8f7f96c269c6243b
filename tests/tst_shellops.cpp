/*
 * Tests the file operations XSHMoveFileW(destination folder, source), XSHRenameFileW(new path, old
 * path) and XSHDeleteFileW(path), plus the two no-replace renames. snapshot records a tree's
 * kinds, modes, modification times, contents and link targets, so a before/after comparison shows
 * any change. Failures are checked through the log lines that logDuring captures, each with a ret
 * and lastError pair. Deletes go to a trash folder, whose files and info records (the Path and
 * DeletionDate) are read back. Mounted tmpfs folders give cross file system cases: copying,
 * running out of space, a read-only source and per-mount trash folders.
 */
#include "support/logreader.h"
#include "support/testenv.h"
#include "support/tmpfsmount.h"

#include "engine/xshfileops.h"
#include "platform/fileops.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using namespace fenrot::test;

namespace {

// readlink does not add a terminating zero, so only the first n bytes are the target. On failure
// an empty array is returned, and targets longer than 4096 bytes are cut.
QByteArray linkTarget(const QString& path)
{
    QByteArray buffer(4096, '\0');
    const ssize_t n =
        ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    return n < 0 ? QByteArray() : buffer.left(int(n));
}

// Everything under root, by relative path: kind, mode, content or link target.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    // Keys are paths relative to root, with the empty string for root itself, so trees at
    // different places compare equal when their contents match.
    QMap<QString, QByteArray> result;
    const QFileInfo top(root);
    // A root that is a dangling link still gets an entry; only a path that is missing entirely
    // gives an empty map.
    if (!top.exists() && !top.isSymLink()) {
        return result;
    }
    // lstat and QFileInfo's link check describe a link itself, never what it points at.
    auto describe = [](const QFileInfo& info) {
        struct stat st;
        ::lstat(QFile::encodeName(info.filePath()).constData(), &st);
        // Permission, setuid, setgid and sticky bits in octal; a file set to 0444 shows as "444".
        const QByteArray mode = QByteArray::number(st.st_mode & 07777, 8);
        if (info.isSymLink()) {
            return "link " + linkTarget(info.filePath());
        }
        if (info.isDir()) {
            return "dir " + mode;
        }
        // Includes the modification time in milliseconds, so an operation that moves or copies a
        // file must keep its timestamp for snapshots to match.
        return "file " + mode + " " + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) +
               " " + readFile(info.filePath());
    };
    // The iterator includes hidden and system entries, and a root that is a link to a folder is
    // not entered.
    result.insert(QString(), describe(top));
    if (top.isDir() && !top.isSymLink()) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            result.insert(it.filePath().mid(root.size()), describe(it.fileInfo()));
        }
    }
    return result;
}

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// A folder with what a desktop folder may hold: nested files, an empty
// folder, a relative link, a hidden and a read-only file, a name in Chinese
// with a blank, and a file larger than one copy chunk.
void makeTree(const QString& root)
{
    // Each helper is checked with QVERIFY or QCOMPARE, so a failure returns from makeTree only;
    // callers carry on after it.
    QVERIFY(writeFile(root + "/a.txt", "alpha"));
    // 1572864 bytes (1.5 MiB). The i / 4096 term shifts the byte pattern every 4096 bytes, so
    // blocks of the file differ from each other.
    QByteArray big(3 * 1024 * 1024 / 2, '\0');
    for (int i = 0; i < big.size(); ++i) {
        big[i] = char(i * 7 + i / 4096);
    }
    QVERIFY(writeFile(root + "/sub/big.bin", big));
    QVERIFY(QDir().mkpath(root + "/sub/empty"));
    // A relative target, so it must still point at a.txt after the tree is moved.
    QCOMPARE(::symlink("../a.txt", QFile::encodeName(root + "/sub/link").constData()), 0);
    QVERIFY(writeFile(root + "/.hidden", "h"));
    QVERIFY(writeFile(root + "/readonly.txt", "ro"));
    // Mode 0444, which snapshot shows as "444" and which a copy must keep.
    QCOMPARE(::chmod(QFile::encodeName(root + "/readonly.txt").constData(), 0444), 0);
    QVERIFY(writeFile(root + QString::fromUtf8("/中文 名.txt"), "zh"));
}

// The per-user trash under the data home set by the environment.
QString trashHome()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
}

// The Path and DeletionDate of a trash record.
QMap<QString, QString> trashInfo(const QString& infoFile)
{
    // A record must begin with the "[Trash Info]" line, or nothing is read.
    QMap<QString, QString> values;
    const QList<QByteArray> lines = readFile(infoFile).split('\n');
    if (lines.isEmpty() || lines.first() != "[Trash Info]") {
        return values;
    }
    // Each later line is split at its first "=": "Path=/a%20b" gives key "Path" and value
    // "/a%20b". Lines with no "=" or with nothing before it are skipped.
    for (const QByteArray& line : lines.mid(1)) {
        const int equals = line.indexOf('=');
        if (equals > 0) {
            values.insert(QString::fromLatin1(line.left(equals)),
                          QString::fromLatin1(line.mid(equals + 1)));
        }
    }
    return values;
}

} // namespace

class TestShellOps : public QObject
{
    Q_OBJECT

private slots:
    void moveKeepsNameAndMakesFolders();
    void neverReplaces_data();
    void neverReplaces();
    void refusedMoves_data();
    void refusedMoves();
    void renameInPlace();
    void renameWithoutReplacing_data();
    void renameWithoutReplacing();
    void longPaths();
    void deleteGoesToTrash();
    void trashNameClashes();
    void trashMadeWhenDataHomeMissing();
    void moveAcrossFileSystems();
    void failedCopyLeavesSourceWhole();
    void sourceThatCannotBeRemovedIsNotCopied();
    void trashOnOtherFileSystem();
};

void TestShellOps::moveKeepsNameAndMakesFolders()
{
    const QString dir = TestEnv::instance().makeScratchDir("move");
    makeTree(dir + "/tree");
    QVERIFY(writeFile(dir + "/single.txt", "one"));
    const QMap<QString, QByteArray> tree = snapshot(dir + "/tree");

    // The destination folders "new/deeper/dest" do not exist yet and must be made; the item keeps
    // its own name under them. The second call gives the same folder with a trailing slash.
    QVERIFY(XSHMoveFileW(dir + "/new/deeper/dest", dir + "/tree"));
    QVERIFY(XSHMoveFileW(dir + "/new/deeper/dest/", dir + "/single.txt"));
    QCOMPARE(snapshot(dir + "/new/deeper/dest/tree"), tree);
    QCOMPARE(readFile(dir + "/new/deeper/dest/single.txt"), QByteArray("one"));
    QVERIFY(!QFileInfo::exists(dir + "/tree"));
    QVERIFY(!QFileInfo::exists(dir + "/single.txt"));

    // A link is moved as a link, not as what it points at.
    QCOMPARE(::symlink("new", QFile::encodeName(dir + "/pointer").constData()), 0);
    // The link's target "new" is a folder, but the moved entry must still be a link to "new", and
    // the folder itself stays where it is.
    QVERIFY(XSHMoveFileW(dir + "/links", dir + "/pointer"));
    QCOMPARE(linkTarget(dir + "/links/pointer"), QByteArray("new"));
    QVERIFY(QFileInfo(dir + "/new").isDir());
}

void TestShellOps::neverReplaces_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<bool>("sourceIsFolder");
    QTest::addColumn<QString>("present"); // what already has the name: file, folder, empty

    // Each case runs once as a rename onto the clashing name and once as a move into the folder
    // that holds it.
    for (const bool rename : {false, true}) {
        const char* op = rename ? "rename" : "move";
        QTest::addRow("%s file onto file", op) << rename << false << "file";
        QTest::addRow("%s file onto folder", op) << rename << false << "folder";
        QTest::addRow("%s folder onto empty folder", op) << rename << true << "empty";
        QTest::addRow("%s folder onto folder", op) << rename << true << "folder";
        QTest::addRow("%s folder onto file", op) << rename << true << "file";
    }
}

void TestShellOps::neverReplaces()
{
    QFETCH(bool, rename);
    QFETCH(bool, sourceIsFolder);
    QFETCH(QString, present);
    const QString dir = TestEnv::instance().makeScratchDir("replace");
    const QString source = dir + "/from/item";
    const QString target = dir + "/to/item";
    if (sourceIsFolder) {
        QVERIFY(writeFile(source + "/inner.txt", "source"));
    } else {
        QVERIFY(writeFile(source, "source"));
    }
    if (present == QLatin1String("file")) {
        QVERIFY(writeFile(target, "present"));
    } else if (present == QLatin1String("folder")) {
        QVERIFY(writeFile(target + "/inner.txt", "present"));
    } else {
        QVERIFY(QDir().mkpath(target));
    }
    // The whole scratch folder is compared afterwards, so neither the source nor the item already
    // there may change.
    const QMap<QString, QByteArray> before = snapshot(dir);

    bool result = true;
    const QByteArray log = logDuring([&] {
        result = rename ? XSHRenameFileW(target, source) : XSHMoveFileW(dir + "/to", source);
    });
    QVERIFY(!result);
    QCOMPARE(snapshot(dir), before);
    // Both log lines carry lastError 17, the status these no-replace refusals also report as
    // EEXIST in renameWithoutReplacing. The rename line has no blank before "ret" and the move
    // line has one, and each expected string keeps its own form.
    QVERIFY2(log.contains(rename ? "XSHRenameFileWret:3 lastError:17"
                                 : "XSHMoveFileW ret:3 lastError:17"),
             log.constData());
}

void TestShellOps::refusedMoves_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("line");

    // Paths are relative to the scratch folder, except a source that starts with "/", which is
    // used as it is.
    QTest::newRow("missing source") << "dest"
                                    << "nothing" << QByteArray("ret:2 lastError:2");
    QTest::newRow("folder into itself") << "tree"
                                        << "tree" << QByteArray("ret:5 lastError:22");
    QTest::newRow("folder into a new sub-folder of itself")
        << "tree/sub/new"
        << "tree" << QByteArray("ret:5 lastError:22");
    // "." is the scratch folder, which already holds "tree", so the move would land on itself.
    QTest::newRow("into the folder it is in") << "."
                                              << "tree" << QByteArray("ret:3 lastError:17");
    // The destination folder would have to be made below a.txt, which is a file.
    QTest::newRow("destination is a file") << "tree/a.txt/below"
                                           << "other.txt" << QByteArray("ret:4 lastError:20");
    // "/" has no last name part to give the moved item.
    QTest::newRow("no name") << "dest"
                             << "/" << QByteArray("ret:1 lastError:22");
}

void TestShellOps::refusedMoves()
{
    QFETCH(QString, to);
    QFETCH(QString, from);
    QFETCH(QByteArray, line);
    const QString dir = TestEnv::instance().makeScratchDir("refused");
    makeTree(dir + "/tree");
    QVERIFY(writeFile(dir + "/other.txt"));
    const QMap<QString, QByteArray> before = snapshot(dir);

    bool result = true;
    const QByteArray log = logDuring([&] {
        // makeTree is built fresh for each row, and a failed move must leave the snapshot
        // unchanged.
        result = XSHMoveFileW(dir + "/" + to, from.startsWith('/') ? from : dir + "/" + from);
    });
    QVERIFY(!result);
    QCOMPARE(snapshot(dir), before);
    QVERIFY2(log.contains("XSHMoveFileW " + line), log.constData());
}

void TestShellOps::renameInPlace()
{
    const QString dir = TestEnv::instance().makeScratchDir("rename");
    makeTree(dir + "/tree");
    const QMap<QString, QByteArray> tree = snapshot(dir + "/tree");
    QVERIFY(writeFile(dir + "/note.txt", "n"));

    QVERIFY(XSHRenameFileW(dir + QString::fromUtf8("/新的 名字"), dir + "/tree"));
    QCOMPARE(snapshot(dir + QString::fromUtf8("/新的 名字")), tree);
    // Changes only the case of the name; the file must be found under the new case and not under
    // the old.
    QVERIFY(XSHRenameFileW(dir + "/Note.txt", dir + "/note.txt"));
    QCOMPARE(readFile(dir + "/Note.txt"), QByteArray("n"));
    QVERIFY(!QFileInfo::exists(dir + "/tree"));
    QVERIFY(!QFileInfo::exists(dir + "/note.txt"));

    // Renaming a name that was just renamed away must fail and log it.
    const QByteArray log =
        logDuring([&] { QVERIFY(!XSHRenameFileW(dir + "/x.txt", dir + "/note.txt")); });
    QVERIFY2(log.contains("XSHRenameFileWret:2 lastError:2"), log.constData());
}

void TestShellOps::renameWithoutReplacing_data()
{
    QTest::addColumn<bool>("compat");
    QTest::addColumn<bool>("sourceIsFolder");
    QTest::addColumn<QString>("present"); // none, file, empty (folder)
    QTest::addColumn<int>("code");

    // Each case runs through both forms, which must give the same codes.
    for (const bool compat : {false, true}) {
        const char* form = compat ? "link and unlink" : "renameat2";
        QTest::addRow("%s: file to a free name", form) << compat << false << "none" << 0;
        QTest::addRow("%s: folder to a free name", form) << compat << true << "none" << 0;
        QTest::addRow("%s: file onto file", form) << compat << false << "file" << 3;
        QTest::addRow("%s: file onto empty folder", form) << compat << false << "empty" << 3;
        // A plain rename(2) would replace an empty folder.
        QTest::addRow("%s: folder onto empty folder", form) << compat << true << "empty" << 3;
        QTest::addRow("%s: folder onto file", form) << compat << true << "file" << 3;
    }
}

void TestShellOps::renameWithoutReplacing()
{
    QFETCH(bool, compat);
    QFETCH(bool, sourceIsFolder);
    QFETCH(QString, present);
    QFETCH(int, code);
    const QString dir = TestEnv::instance().makeScratchDir("noreplace");
    const QString from = dir + "/from";
    const QString to = dir + "/to";
    if (sourceIsFolder) {
        makeTree(from);
    } else {
        QVERIFY(writeFile(from, "source"));
    }
    if (present == QLatin1String("file")) {
        QVERIFY(writeFile(to, "present"));
    } else if (present == QLatin1String("empty")) {
        QVERIFY(QDir().mkpath(to));
    }
    const QMap<QString, QByteArray> before = snapshot(dir);
    const QMap<QString, QByteArray> source = snapshot(from);

    // A free name gives code 0; any existing name at the target gives code 3 with error EEXIST and
    // leaves every file as before.
    const FileOpStatus status =
        compat ? platformRenameNoReplaceCompat(from, to) : platformRenameNoReplace(from, to);
    QCOMPARE(status.code, code);
    if (code == 0) {
        QCOMPARE(snapshot(to), source);
        QVERIFY(!QFileInfo::exists(from));
    } else {
        QCOMPARE(status.error, int(EEXIST));
        QCOMPARE(snapshot(dir), before);
    }
}

void TestShellOps::longPaths()
{
    const QString dir = TestEnv::instance().makeScratchDir("long");
    QString deep = dir;
    // Repeats a segment of Chinese letters and ASCII until the path is at least 320 characters.
    // The Chinese letters take three bytes each in UTF-8, so the encoded path is longer still.
    while (deep.size() < 320) {
        deep += QString::fromUtf8("/一个很长的文件夹名字_abcdefghijklmnopqrstu");
    }
    QString deeper = dir + "/target";
    while (deeper.size() < 600) {
        deeper += "/another-rather-long-folder-name";
    }
    QVERIFY(writeFile(deep + "/leaf.txt", "leaf"));
    // Ensures the source path is over 258 characters.
    QVERIFY(deep.size() > 258);

    QVERIFY(XSHMoveFileW(deeper, deep + "/leaf.txt"));
    QCOMPARE(readFile(deeper + "/leaf.txt"), QByteArray("leaf"));
    QVERIFY(XSHRenameFileW(deeper + "/renamed.txt", deeper + "/leaf.txt"));
    // Deleting sends the file to the trash. Below, the whole target tree is also trashed, which by
    // then no longer holds renamed.txt.
    QVERIFY(XSHDeleteFileW(deeper + "/renamed.txt"));
    QVERIFY(!QFileInfo::exists(deeper + "/renamed.txt"));
    QVERIFY(XSHDeleteFileW(dir + "/target"));
    QVERIFY(!QFileInfo::exists(dir + "/target"));
    QCOMPARE(readFile(trashHome() + "/files/renamed.txt"), QByteArray("leaf"));
    const QString recorded = QUrl::fromPercentEncoding(
        trashInfo(trashHome() + "/info/renamed.txt.trashinfo").value("Path").toLatin1());
    // The recorded Path is percent-encoded and absolute, built from the canonical form of the
    // scratch folder, so it matches even if that folder is reached through a link.
    QCOMPARE(recorded,
             QFileInfo(dir).canonicalFilePath() + deeper.mid(dir.size()) + "/renamed.txt");
}

void TestShellOps::deleteGoesToTrash()
{
    const QString dir = TestEnv::instance().makeScratchDir("delete");
    makeTree(dir + "/tree");
    // The name holds a blank, Chinese letters and a "%", all of which must be percent-encoded in
    // the record's Path.
    const QString file = dir + QString::fromUtf8("/报告 2024%.txt");
    QVERIFY(writeFile(file, "report"));
    const QMap<QString, QByteArray> tree = snapshot(dir + "/tree");

    // One second of slack at each end, because DeletionDate has only whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(XSHDeleteFileW(file));
    // A trailing slash on the folder still trashes it under the name "tree".
    QVERIFY(XSHDeleteFileW(dir + "/tree/"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(dir + "/tree"));

    const QString trash = trashHome();
    QCOMPARE(snapshot(trash + "/files/tree"), tree);
    const QString name = QString::fromUtf8("报告 2024%.txt");
    QCOMPARE(readFile(trash + "/files/" + name), QByteArray("report"));
    for (const QString& entry : {name, QStringLiteral("tree")}) {
        const QMap<QString, QString> info = trashInfo(trash + "/info/" + entry + ".trashinfo");
        const QString path = info.value("Path");
        // Neither the blank nor the first letter of the name may appear raw in the record.
        QVERIFY2(!path.contains(' ') && !path.contains(QChar(0x62a5)), qPrintable(path)); // encoded
        QCOMPARE(QUrl::fromPercentEncoding(path.toLatin1()),
                 QFileInfo(dir).canonicalFilePath() + "/" + entry);
        // DeletionDate is local time with no zone, in the form yyyy-MM-ddTHH:mm:ss.
        const QDateTime date =
            QDateTime::fromString(info.value("DeletionDate"), "yyyy-MM-dd'T'HH:mm:ss");
        QVERIFY2(date.isValid() && date >= before && date <= after,
                 qPrintable(info.value("DeletionDate")));
    }
    // 0x0077 covers the group and other bits of QFileDevice::Permissions, so the trash folder must
    // grant nothing to anyone but its owner.
    QCOMPARE(QFileInfo(trash).permissions() & 0x0077, QFileDevice::Permissions());

    // A path that does not exist cannot be trashed, and the failure is logged.
    const QByteArray log = logDuring([&] { QVERIFY(!XSHDeleteFileW(dir + "/gone.txt")); });
    QVERIFY2(log.contains("XSHDeleteFileW ret:2 lastError:2"), log.constData());
}

void TestShellOps::trashNameClashes()
{
    const QString dir = TestEnv::instance().makeScratchDir("clash");
    const QString trash = trashHome();
    // An entry without a record must not be overwritten either.
    QVERIFY(writeFile(trash + "/files/clash.txt", "orphan"));
    // Three files share one name, and the trash already holds an entry of that name with no info
    // record.
    const QStringList sources{dir + "/a/clash.txt", dir + "/b/clash.txt", dir + "/c/clash.txt"};
    for (const QString& source : sources) {
        QVERIFY(writeFile(source, source.toUtf8()));
        QVERIFY(XSHDeleteFileW(source));
    }
    QCOMPARE(readFile(trash + "/files/clash.txt"), QByteArray("orphan"));
    QVERIFY(!QFileInfo::exists(trash + "/info/clash.txt.trashinfo"));
    for (int i = 0; i < sources.size(); ++i) {
        // The orphan keeps "clash.txt", so source i is stored under the number i + 2: the first
        // source becomes "clash (2).txt" and the third "clash (4).txt".
        const QString entry = QStringLiteral("clash (%1).txt").arg(i + 2);
        QCOMPARE(readFile(trash + "/files/" + entry), sources[i].toUtf8());
        const QString path = trashInfo(trash + "/info/" + entry + ".trashinfo").value("Path");
        QCOMPARE(QUrl::fromPercentEncoding(path.toLatin1()),
                 QFileInfo(dir).canonicalFilePath() + sources[i].mid(dir.size()));
    }
}

void TestShellOps::trashMadeWhenDataHomeMissing()
{
    const QString dir = TestEnv::instance().makeScratchDir("nodatahome");
    const QString cwd = dir + "/cwd";
    QVERIFY(QDir().mkpath(cwd));
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QString oldCwd = QDir::currentPath();
    // A data home several levels below folders that do not exist; the trash and every folder above
    // it must be made.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir + "/not/yet/share"));
    // The current folder is an empty scratch folder, so a trash path that was used as a relative
    // path would show up inside it.
    QDir::setCurrent(cwd);
    QVERIFY(writeFile(dir + "/doc.txt", "doc"));
    const bool moved = XSHDeleteFileW(dir + "/doc.txt");
    // Restored before any check so a failing check cannot leave the environment or current folder
    // changed.
    QDir::setCurrent(oldCwd);
    qputenv("XDG_DATA_HOME", oldHome);

    QVERIFY(moved);
    QCOMPARE(readFile(dir + "/not/yet/share/Trash/files/doc.txt"), QByteArray("doc"));
    QVERIFY(QFileInfo::exists(dir + "/not/yet/share/Trash/info/doc.txt.trashinfo"));
    // Nothing may have been made in the current folder.
    QCOMPARE(entriesOf(cwd), QStringList());
}

void TestShellOps::moveAcrossFileSystems()
{
    const QString dir = TestEnv::instance().makeScratchDir("xdev");
    TmpfsMount mount;
    MOUNT_TMPFS(mount, dir + "/mnt", "size=16m");
    makeTree(dir + "/home/tree");
    const QMap<QString, QByteArray> tree = snapshot(dir + "/home/tree");

    // The tree crosses onto the tmpfs, where "made/here" must first be made, and must arrive with
    // the same modes, times, contents and link.
    QVERIFY(XSHMoveFileW(dir + "/mnt/made/here", dir + "/home/tree"));
    QCOMPARE(snapshot(dir + "/mnt/made/here/tree"), tree);
    QVERIFY(!QFileInfo::exists(dir + "/home/tree"));
    QCOMPARE(entriesOf(dir + "/mnt/made/here"), QStringList{"tree"}); // no hidden copy left

    // And back again, a single file this time as well.
    QVERIFY(XSHMoveFileW(dir + "/home", dir + "/mnt/made/here/tree"));
    // The same tree comes back across the mount intact, and then a single file goes the other way.
    QCOMPARE(snapshot(dir + "/home/tree"), tree);
    QVERIFY(XSHMoveFileW(dir + "/mnt", dir + "/home/tree/a.txt"));
    QCOMPARE(readFile(dir + "/mnt/a.txt"), QByteArray("alpha"));
    QVERIFY(!QFileInfo::exists(dir + "/home/tree/a.txt"));

    // An item already present on the other file system is not replaced.
    QVERIFY(writeFile(dir + "/home/a.txt", "second"));
    // A second a.txt must be refused because the first already sits on the mount, and both copies
    // keep their contents.
    QVERIFY(!XSHMoveFileW(dir + "/mnt", dir + "/home/a.txt"));
    QCOMPARE(readFile(dir + "/mnt/a.txt"), QByteArray("alpha"));
    QCOMPARE(readFile(dir + "/home/a.txt"), QByteArray("second"));
}

void TestShellOps::failedCopyLeavesSourceWhole()
{
    const QString dir = TestEnv::instance().makeScratchDir("xdevfull");
    TmpfsMount mount;
    MOUNT_TMPFS(mount, dir + "/mnt", "size=64k");
    // The 1.5 MiB file cannot fit in the 64 KiB mount, so the copy runs out of space partway.
    makeTree(dir + "/home/tree"); // far more than 64k
    const QMap<QString, QByteArray> before = snapshot(dir + "/home");

    bool result = true;
    const QByteArray log =
        logDuring([&] { result = XSHMoveFileW(dir + "/mnt/new/folder", dir + "/home/tree"); });
    // The move reports failure, the source tree is unchanged, and the mount is left empty.
    QVERIFY(!result);
    QVERIFY2(log.contains("XSHMoveFileW ret:8 lastError:28"), log.constData());
    QCOMPARE(snapshot(dir + "/home"), before);
    // Neither a partial copy nor the folders made for it stay behind.
    QCOMPARE(entriesOf(dir + "/mnt"), QStringList());
}

void TestShellOps::sourceThatCannotBeRemovedIsNotCopied()
{
    const QString dir = TestEnv::instance().makeScratchDir("xdevro");
    TmpfsMount mount;
    MOUNT_TMPFS(mount, dir + "/mnt", "size=16m");
    makeTree(dir + "/mnt/tree");
    // The tree now sits on a read-only mount, so its source could never be removed after copying.
    QVERIFY(mount.remountReadOnly());
    QVERIFY(QDir().mkpath(dir + "/dest"));
    const QMap<QString, QByteArray> before = snapshot(dir + "/mnt");

    bool result = true;
    const QByteArray log =
        logDuring([&] { result = XSHMoveFileW(dir + "/dest", dir + "/mnt/tree"); });
    QVERIFY(!result);
    // The move is refused and nothing is copied into the destination.
    QVERIFY2(log.contains("XSHMoveFileW ret:7 lastError:30"), log.constData());
    QCOMPARE(snapshot(dir + "/mnt"), before);
    QCOMPARE(entriesOf(dir + "/dest"), QStringList());
}

void TestShellOps::trashOnOtherFileSystem()
{
    const QString dir = TestEnv::instance().makeScratchDir("xdevtrash");
    TmpfsMount first;
    MOUNT_TMPFS(first, dir + "/one", "size=4m");
    TmpfsMount second;
    MOUNT_TMPFS(second, dir + "/two", "size=4m");
    // Trash folders on a mount are named after the effective user id.
    const QString uid = QString::number(::geteuid());

    // No trash folder yet: .Trash-<uid> is made, the Path is relative to the top.
    QVERIFY(writeFile(dir + "/one/sub/doc.txt", "doc"));
    // The file lives on the tmpfs, so it goes to a trash folder on that mount, not to the home
    // trash.
    QVERIFY(XSHDeleteFileW(dir + "/one/sub/doc.txt"));
    const QString own = dir + "/one/.Trash-" + uid;
    QCOMPARE(readFile(own + "/files/doc.txt"), QByteArray("doc"));
    // In a mount's own trash, Path is relative to the top of the mount.
    QCOMPARE(trashInfo(own + "/info/doc.txt.trashinfo").value("Path"), QString("sub/doc.txt"));
    QVERIFY(!QFileInfo::exists(trashHome() + "/files/doc.txt"));

    // A sticky .Trash made by the administrator takes precedence.
    QVERIFY(QDir().mkpath(dir + "/one/.Trash"));
    // 01777 makes .Trash world-writable with the sticky bit set, which lets a per-user folder
    // named by the uid be made inside it.
    QCOMPARE(::chmod(QFile::encodeName(dir + "/one/.Trash").constData(), 01777), 0);
    QVERIFY(writeFile(dir + "/one/notes", "notes"));
    QVERIFY(XSHDeleteFileW(dir + "/one/notes"));
    QCOMPARE(readFile(dir + "/one/.Trash/" + uid + "/files/notes"), QByteArray("notes"));
    QCOMPARE(trashInfo(dir + "/one/.Trash/" + uid + "/info/notes.trashinfo").value("Path"),
             QString("notes"));

    // No usable trash: the file stays and the failure is logged.
    QVERIFY(writeFile(dir + "/two/.Trash-" + uid, "not a folder"));
    // On the second mount .Trash-<uid> is a plain file and there is no .Trash, so neither place
    // can take the file.
    QVERIFY(writeFile(dir + "/two/keep.txt", "keep"));
    bool result = true;
    const QByteArray log = logDuring([&] { result = XSHDeleteFileW(dir + "/two/keep.txt"); });
    QVERIFY(!result);
    QCOMPARE(readFile(dir + "/two/keep.txt"), QByteArray("keep"));
    // The failure shows as a trash message followed by the delete's own ret and lastError line,
    // and the file stays where it was.
    QVERIFY2(log.contains("trash: no trash folder can take"), log.constData());
    QVERIFY2(log.contains("XSHDeleteFileW ret:12 lastError:20"), log.constData());
}

FENROT_TEST_GUILESS_MAIN(TestShellOps)
#include "tst_shellops.moc"
