#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace fenrot::test {

// A temporary home for one test process: HOME, the XDG folders, the desktop,
// the documents folder and the data root all lie inside one temporary folder,
// so no test ever touches the real home. Made before the application object.
class TestEnv
{
public:
    static TestEnv& instance();

    // Points the environment into a new temporary folder. Call before the
    // application object exists; later calls return the same environment.
    static void prepare();

    QString root() const { return m_root; }
    QString home() const { return m_root + "/home"; }
    QString desktopDir() const { return home() + "/Desktop"; }
    QString documentsDir() const { return home() + "/Documents"; }
    QString configHome() const { return home() + "/.config"; }
    // The settings file that says whether the first-run guide is still to
    // come; prepare() writes it as after the first run.
    QString firstRunSettings() const { return configHome() + "/zelnorFenrot.ini"; }
    QString runtimeDir() const { return m_root + "/runtime"; }
    // The data root, with its "config" folder created.
    QString dataRoot() const { return m_root + "/data"; }
    QString configDir() const { return dataRoot() + "/config"; }

    // Sets g_userFilePath to the data root, after the application exists,
    // and the file-name codec and fonts as the program's start-up does.
    void applyDataRoot() const;

    // A fresh, empty folder inside the temporary root (for one test case).
    QString makeScratchDir(const QString& name) const;

private:
    TestEnv();
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// Writes a file with the given content, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& content = QByteArray("x"));
QByteArray readFile(const QString& path);

} // namespace fenrot::test

// Test mains that prepare the temporary home before the application exists.
#define FENROT_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        fenrot::test::TestEnv::prepare();                                                          \
        QApplication app(argc, argv);                                                              \
        fenrot::test::TestEnv::instance().applyDataRoot();                                         \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define FENROT_TEST_GUILESS_MAIN(TestObject)                                                       \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        fenrot::test::TestEnv::prepare();                                                          \
        QCoreApplication app(argc, argv);                                                          \
        fenrot::test::TestEnv::instance().applyDataRoot();                                         \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
