/*
 * Checks that the registry-style settings store each key as an INI file under XDG_CONFIG_HOME, and
 * that keys of other shapes are refused. Each read or write runs the registryprobe binary in a
 * fresh process, so every read back is a new start with no state held in memory. Only keys under
 * HKEY_CURRENT_USER\Software followed by one plain name are accepted.
 */
#include "support/testenv.h"
#include "support/testpaths.h"

#include "platform/registrysettings.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

using namespace fenrot::test;

namespace {

// The last element of each key becomes its file's name: ZELNOR.ini and zelnorFenrot.ini.
const QString kRootKey = "HKEY_CURRENT_USER\\Software\\ZELNOR";
const QString kFirstRunKey = "HKEY_CURRENT_USER\\Software\\zelnorFenrot";

// Runs the settings probe in a process of its own with the given config home.
QString probe(const QString& configHome, const QStringList& args, int* exitCode = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the probe's settings at the given folder, leaving the rest of the environment as it
    // is.
    env.insert("XDG_CONFIG_HOME", configHome);
    process.setProcessEnvironment(env);
    process.start(binPath("registryprobe"), args);
    // Gives up after 10 s and returns "<timeout>". The exit code is written only when the process
    // has finished, and "<missing>" is what the probe prints for a value that is not set.
    if (!process.waitForFinished(10000)) {
        return "<timeout>";
    }
    if (exitCode) {
        *exitCode = process.exitCode();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestRegistrySettings : public QObject
{
    Q_OBJECT

private slots:
    void valuesLiveInFilesUnderConfigHome();
    void unsupportedKeys_data();
    void unsupportedKeys();
};

void TestRegistrySettings::valuesLiveInFilesUnderConfigHome()
{
    const QString home = TestEnv::instance().makeScratchDir("config-home");
    // Backslashes and non-ASCII characters, to show that both come back unchanged.
    const QString root = QString::fromUtf8("\\home\\张三\\Documents\\ZELNOR\\Fenrot");
    int code = -1;

    QCOMPARE(probe(home, {"get", kRootKey, "zelnorFenrotDir"}), QString("<missing>"));
    QCOMPARE(probe(home, {"get", kFirstRunKey, "firstStart"}), QString("<missing>"));

    // The probe's arguments: the action, the key, the value name, its type and its value.
    probe(home, {"set", kRootKey, "zelnorFenrotDir", "string", root}, &code);
    QCOMPARE(code, 0);
    probe(home, {"set", kFirstRunKey, "firstStart", "bool", "false"}, &code);
    QCOMPARE(code, 0);

    // One file per key, named after it, in the config home and nowhere else.
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"ZELNOR.ini", "zelnorFenrot.ini"}));
    const QByteArray rootFile = readFile(home + "/ZELNOR.ini");
    QVERIFY2(rootFile.contains("zelnorFenrotDir="), rootFile.constData());
    QVERIFY2(rootFile.contains(QString::fromUtf8("张三").toUtf8()), rootFile.constData());
    const QByteArray firstRunFile = readFile(home + "/zelnorFenrot.ini");
    QVERIFY2(firstRunFile.contains("firstStart=false"), firstRunFile.constData());
    QVERIFY(!firstRunFile.contains("zelnorFenrotDir"));

    // A later start reads them back unchanged, backslashes included.
    QCOMPARE(probe(home, {"get", kRootKey, "zelnorFenrotDir"}), root);
    QCOMPARE(probe(home, {"get", kFirstRunKey, "firstStart"}), QString("false"));
    // A fresh config home sees none of the values, so they live only under the home they were
    // written to.
    QCOMPARE(probe(TestEnv::instance().makeScratchDir("other-home"),
                   {"get", kRootKey, "zelnorFenrotDir"}),
             QString("<missing>"));
}

void TestRegistrySettings::unsupportedKeys_data()
{
    QTest::addColumn<QString>("key");
    // Each row breaks the accepted shape: a different hive, no Software element, no key after
    // Software, an empty element, a parent-folder element, and a slash inside a name.
    QTest::newRow("other hive") << "HKEY_LOCAL_MACHINE\\Software\\ZELNOR";
    QTest::newRow("no Software") << "HKEY_CURRENT_USER\\ZELNOR";
    QTest::newRow("key missing") << "HKEY_CURRENT_USER\\Software";
    QTest::newRow("empty element") << "HKEY_CURRENT_USER\\Software\\\\ZELNOR";
    QTest::newRow("leaves the folder") << "HKEY_CURRENT_USER\\Software\\..";
    QTest::newRow("slash") << "HKEY_CURRENT_USER\\Software\\a/b";
}

void TestRegistrySettings::unsupportedKeys()
{
    QFETCH(QString, key);
    QVERIFY(!platformOpenRegistryKey(key));
}

FENROT_TEST_GUILESS_MAIN(TestRegistrySettings)
#include "tst_registrysettings.moc"
