/*
 * Maps a key path of one or two parts below HKEY_CURRENT_USER\Software onto an INI-format
 * QSettings in the user scope. The first part names the organisation and the optional second names
 * the application.
 */
#include "platform/registrysettings.h"

#include "log/xlogmanager.h"

#include <QStringList>

std::unique_ptr<QSettings> platformOpenRegistryKey(const QString& keyPath)
{
    QStringList parts = keyPath.split('\\');
    const bool userSoftware = parts.size() >= 3 &&
                              parts.at(0).compare("HKEY_CURRENT_USER", Qt::CaseInsensitive) == 0 &&
                              parts.at(1).compare("Software", Qt::CaseInsensitive) == 0;
    // Keys deeper than organisation and application are refused.
    bool valid = userSoftware && parts.size() <= 4;
    for (int i = 2; valid && i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // Parts become file and folder names, so empty, dot, dot-dot and slash-bearing parts are
        // refused. Backslashes are already gone through the split.
        valid = !part.isEmpty() && part != "." && part != ".." && !part.contains('/');
    }
    if (!valid) {
        writeLog("MyLog platformOpenRegistryKey unsupported key: " + keyPath, LogLevel_Critical);
        return nullptr;
    }
    const QString organisation = parts.at(2);
    const QString application = parts.size() == 4 ? parts.at(3) : QString();
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                organisation, application);
    // Paths with Chinese user names stay readable in the file.
    settings->setIniCodec("UTF-8");
    return settings;
}
