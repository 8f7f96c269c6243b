/*
 * Thin wrappers that point tests at the program's current data-root paths, the temporary desktop
 * and the build's bin folder, and list a folder's entries.
 */
#include "support/testpaths.h"

#include "support/testenv.h"

#include "cells/datarootpaths.h"

#include <QDir>

namespace fenrot::test {

QString cellDir(const QString& name)
{
    return configEntryPath(name);
}

QString configPath()
{
    return configFilePath();
}

QString desktop()
{
    return TestEnv::instance().desktopDir();
}

QString binPath(const QString& name)
{
    // FENROT_BIN_DIR is a string literal from the build, pasted before the slash at compile time.
    return QStringLiteral(FENROT_BIN_DIR "/") + name;
}

QStringList namesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace fenrot::test
