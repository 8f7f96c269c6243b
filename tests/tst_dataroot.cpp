/*
 * Drives initDataRoot through a table of cases. Each case lays out folders and plain files under
 * its scratch folder, writes the stored root into the registry key and clears the documents
 * subfolder. It then runs initDataRoot with a program folder while capturing debug messages. The
 * checks cover the return value, g_userFilePath, whether the root and its config folder exist, the
 * value written back to the key, the exact debug lines, and a log line when a folder can't be
 * created.
 */
#include "support/logreader.h"
#include "support/testenv.h"

#include "app/dataroot.h"
#include "cells/datarootpaths.h"
#include "platform/registrysettings.h"

#include <QDir>
#include <QFile>

using namespace fenrot::test;

namespace {

QStringList g_debugLines;

// Keeps only debug messages, trimmed; while installed, all other messages are dropped.
void collectDebug(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg) {
        g_debugLines << message.trimmed();
    }
}

std::unique_ptr<QSettings> rootKey()
{
    return platformOpenRegistryKey("HKEY_CURRENT_USER\\Software\\ZELNOR");
}

} // namespace

class TestDataRoot : public QObject
{
    Q_OBJECT

private slots:
    void roads_data();
    void roads();
};

void TestDataRoot::roads_data()
{
    // %S is the case's scratch folder, %D the documents folder; in "stored"
    // the scratch folder is written with backslashes. An empty candidate
    // means the stored value was used; an empty root means start-up ends.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("dirs");
    // Paths in dirs that start with '-' are removed instead of created, and paths in files become
    // plain files, so a folder can't be made there.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("logged");

    const QStringList none;
    QTest::newRow("stored value") << "%S\\Data\\Cells"
                                  << QStringList{"%S/Data", "%S/App", "%S/AppData"} << none
                                  << "%S/App"
                                  << ""
                                  << "%S/Data/Cells" << true << "";
    QTest::newRow("stored value whose parent is missing")
        << "%S\\Gone\\Cells" << none << none << "%S/App"
        << ""
        << "%S/Gone/Cells" << false << "";
    QTest::newRow("AppData beside the program")
        << "" << QStringList{"%S/Tools/App", "%S/Tools/AppData"} << none << "%S/Tools/App"
        << "%S/Tools/AppData"
        << "%S/Tools/AppData/Fenrot" << true << "";
    // The candidate is the AppData folder beside the program's own folder (%S/bin/tools/AppData),
    // not one higher up the tree.
    QTest::newRow("only the program's own folder is cut")
        << "" << QStringList{"%S/bin/tools/bin", "%S/bin/tools/AppData", "%S/bin/AppData"} << none
        << "%S/bin/tools/bin"
        << "%S/bin/tools/AppData"
        << "%S/bin/tools/AppData/Fenrot" << true << "";
    QTest::newRow("existing AppData/Fenrot")
        << "" << QStringList{"%S/App", "%S/AppData/Fenrot/config/cell"} << none << "%S/App"
        << "%S/AppData"
        << "%S/AppData/Fenrot" << true << "";
    QTest::newRow("no AppData: documents") << "" << QStringList{"%S/App"} << none << "%S/App"
                                           << "%S/AppData"
                                           << "%D/ZELNOR/Fenrot" << true << "";
    QTest::newRow("a file named AppData is not the folder")
        << "" << QStringList{"%S/App"} << QStringList{"%S/AppData"} << "%S/App"
        << "%S/AppData"
        << "%D/ZELNOR/Fenrot" << true << "";
    QTest::newRow("documents folder missing")
        << "" << QStringList{"%S/App", "-%D"} << none << "%S/App"
        << "%S/AppData"
        << "%D/ZELNOR/Fenrot" << true << "";
    QTest::newRow("program in the root folder") << "" << none << none << "/"
                                                << "/AppData"
                                                << "%D/ZELNOR/Fenrot" << true << "";
    QTest::newRow("AppData/Fenrot not creatable")
        << "" << QStringList{"%S/App", "%S/AppData"} << QStringList{"%S/AppData/Fenrot"} << "%S/App"
        << "%S/AppData"
        << "" << false << "%S/AppData/Fenrot";
    QTest::newRow("documents/ZELNOR not creatable")
        << "" << QStringList{"%S/App"} << QStringList{"%D/ZELNOR"} << "%S/App"
        << "%S/AppData"
        << "" << false << "%D/ZELNOR";
    QTest::newRow("documents/ZELNOR/Fenrot not creatable")
        << "" << QStringList{"%S/App", "%D/ZELNOR"} << QStringList{"%D/ZELNOR/Fenrot"} << "%S/App"
        << "%S/AppData"
        << "" << false << "%D/ZELNOR/fenrot";
}

void TestDataRoot::roads()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, files);
    QFETCH(QString, program);
    QFETCH(QString, candidate);
    QFETCH(QString, root);
    QFETCH(bool, created);
    QFETCH(QString, logged);

    const QString scratch = TestEnv::instance().makeScratchDir(QTest::currentDataTag());
    const QString documents = TestEnv::instance().documentsDir();
    // The documents subfolder, or a file of the same name, is removed so that one case's leftovers
    // can't decide the next.
    QDir(documents + "/ZELNOR").removeRecursively();
    QFile::remove(documents + "/ZELNOR");
    QDir().mkpath(documents);
    auto expand = [&](QString text) {
        return text.replace("%S", scratch).replace("%D", documents);
    };
    if (program == "/" && QFileInfo::exists("/AppData")) {
        QSKIP("this machine has a folder /AppData");
    }
    for (const QString& dir : dirs) {
        if (dir.startsWith('-')) {
            QVERIFY(QDir(expand(dir.mid(1))).removeRecursively());
        } else {
            QVERIFY(QDir().mkpath(expand(dir)));
        }
    }
    for (const QString& file : files) {
        QVERIFY(writeFile(expand(file)));
    }
    // The stored value uses backslashes, the form it is written back in.
    stored.replace("%S", QString(scratch).replace('/', '\\'));
    rootKey()->setValue("zelnorFenrotDir", stored);
    // The sentinel shows whether initDataRoot assigned g_userFilePath; on failure it must stay
    // unchanged.
    g_userFilePath = "unchanged";

    g_debugLines.clear();
    // The handler is installed only around the call and the previous one is put back.
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    const bool ok = initDataRoot(expand(program));
    qInstallMessageHandler(previous);

    const QString expectedRoot = expand(root);
    QCOMPARE(ok, !root.isEmpty());
    QCOMPARE(g_userFilePath, ok ? expectedRoot : QString("unchanged"));
    // created means both the root and its config subfolder exist.
    QCOMPARE(QDir(expectedRoot).exists() && QDir(expectedRoot + "/config").exists(), created);

    // Only a found root is written back, with backslashes.
    const QString written =
        candidate.isEmpty() || !ok ? stored : QString(expectedRoot).replace('/', '\\');
    // The key keeps the stored value when that value was used or when start-up failed; otherwise
    // it holds the found root with backslashes.
    QCOMPARE(rootKey()->value("zelnorFenrotDir").toString(), written);

    // The stored value's line always comes first, then either the root taken from it or the
    // candidate, then the config path on success. The lines are trimmed as collectDebug trims
    // them: an empty stored value leaves no trailing space.
    QStringList expectedLines{"initConfigFilePath----zelnorFenrotDir: " + stored};
    if (candidate.isEmpty()) {
        expectedLines << "g_userFilePath--- " + expectedRoot;
    } else {
        expectedLines << "initConfigFilePath--000--strConfigPath: " + expand(candidate);
    }
    if (ok) {
        expectedLines << "config path----- " + expectedRoot;
    }
    for (QString& line : expectedLines) {
        line = line.trimmed();
    }
    QCOMPARE(g_debugLines, expectedLines);

    if (!logged.isEmpty()) {
        const QString line = "(Normal) | create config dir error! dir: " + expand(logged) + "\r\n";
        // The log is written after the call returns, so the line is awaited for up to five
        // seconds.
        QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(line), qPrintable(logText()), 5000);
    }
}

FENROT_TEST_GUILESS_MAIN(TestDataRoot)
#include "tst_dataroot.moc"
