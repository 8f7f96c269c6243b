#include "support/testpaths.h"

#include "support/testenv.h"

#include "app/appglobals.h"

#include <QDir>

namespace fenrot::test {

QString cellDir(const QString& name)
{
    return g_userFilePath + "/" + g_configDirName + "/" + name;
}

QString configPath()
{
    return g_userFilePath + "/" + g_configDirName + "/" + g_configFileName;
}

QString desktop()
{
    return TestEnv::instance().desktopDir();
}

QString binPath(const QString& name)
{
    return QStringLiteral(FENROT_BIN_DIR "/") + name;
}

QStringList namesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace fenrot::test
