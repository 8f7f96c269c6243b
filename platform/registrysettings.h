#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The settings of one registry key of the current user, such as
// "HKEY_CURRENT_USER\\Software\\ZELNOR": an INI file of the user's
// configuration folder ($XDG_CONFIG_HOME) named after the key below
// "Software" ("ZELNOR.ini"; "Org\\App" gives "Org/App.ini"). Values keep
// their names. Null, with a log line, for a key path that does not map.
std::unique_ptr<QSettings> platformOpenRegistryKey(const QString& keyPath);
