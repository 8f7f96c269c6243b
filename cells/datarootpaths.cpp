/*
 * Builds storage paths under g_userFilePath by joining names with "/", and picks the folder a
 * cell's files lie in.
 */
#include "cells/datarootpaths.h"

#include <QStringBuilder>

QString g_userFilePath;
const QString g_configDirName = QStringLiteral("config");
const QString g_configFileName = QStringLiteral("config.json");
const QString g_recycleDirName = QStringLiteral("recycleDir");

QString configFolderPath()
{
    // QStringBuilder's % joins all the parts into one string with a single allocation.
    return g_userFilePath % QLatin1Char('/') % g_configDirName;
}

QString configFilePath()
{
    return configEntryPath(g_configFileName);
}

QString configEntryPath(const QString& name)
{
    return g_userFilePath % QLatin1Char('/') % g_configDirName % QLatin1Char('/') % name;
}

QString cellFolderName(const QString& rootName)
{
    // "" gives "recycleDir"; "Work" gives "Work".
    return rootName.isEmpty() ? g_recycleDirName : rootName;
}
