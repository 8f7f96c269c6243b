/*
 * Builds, once per process, a temporary folder holding a private home with its XDG folders and
 * points HOME and the XDG variables at them, so the program under test uses none of the real
 * user's files. The singleton is made on first use; prepare() only calls instance(), so that first
 * use happens at a point of the caller's choosing. writeFile and readFile are the plain file
 * helpers the other support files use.
 */
#include "support/testenv.h"

#include "cells/datarootpaths.h"
#include "platform/filenamecodec.h"
#include "platform/fontsubstitution.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fenrot::test {

TestEnv& TestEnv::instance()
{
    // A function-local static is built once, even with several threads calling, and destroyed at
    // exit, when QTemporaryDir removes the folder.
    static TestEnv env;
    return env;
}

void TestEnv::prepare()
{
    instance();
}

TestEnv::TestEnv()
{
    // QTemporaryDir replaces the XXXXXX with random characters, so each run gets a new root.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/fenrot-test-XXXXXX");
    m_root = m_dir->path();
    QDir().mkpath(home());
    QDir().mkpath(desktopDir());
    QDir().mkpath(documentsDir());
    QDir().mkpath(configHome());
    QDir().mkpath(home() + "/.local/share");
    QDir().mkpath(home() + "/.cache");
    QDir().mkpath(runtimeDir());
    // Owner-only rights, as an XDG runtime folder must have; Qt warns about a runtime folder with
    // wider rights.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(configDir());

    qputenv("HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    qputenv("XDG_DATA_HOME", (home() + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home() + "/.cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
    // The desktop and documents folders come from user-dirs.dirs; write them
    // out so they do not depend on the machine's locale.
    QFile dirs(configHome() + "/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly)) {
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    }
    // Every start of the program is a later start, with no first-run guide,
    // unless a test removes this file.
    QFile firstRun(firstRunSettings());
    if (firstRun.open(QIODevice::WriteOnly)) {
        firstRun.write("[General]\nfirstStart=false\n");
    }
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

void TestEnv::applyDataRoot() const
{
    // Points the program's user file path at this environment's data root.
    g_userFilePath = dataRoot();
    // As the program's start-up sets them.
    platformUseFileNameCodec();
    installFontSubstitutions();
}

QString TestEnv::makeScratchDir(const QString& name) const
{
    const QString path = m_root + "/scratch/" + name;
    // Leftovers from an earlier call with the same name are removed, so each caller gets an empty
    // folder.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    // Missing parent folders are made first; write returns the bytes written, so a short write
    // gives false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing or unreadable file reads as empty, the same as an empty file.
        return QByteArray();
    }
    return file.readAll();
}

} // namespace fenrot::test
