/*
 * Tests a cell name for forbidden folder-name characters, dot entries and a symbolic link at its
 * config path.
 */
#include "window/cellnames.h"

#include "cells/datarootpaths.h"

#include <QFileInfo>

bool isUsableCellName(const QString& name)
{
    for (const QChar c : QStringLiteral("\\/:*?\"<>|")) {
        if (name.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isCellNameInside(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String("..") || !isUsableCellName(name)) {
        return false;
    }
    // A path not made yet is no link, so it passes.
    return !QFileInfo(configEntryPath(name)).isSymLink();
}
