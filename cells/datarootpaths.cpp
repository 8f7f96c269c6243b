#include "cells/datarootpaths.h"

QString g_userFilePath;
const QString g_configDirName = QStringLiteral("config");
const QString g_configFileName = QStringLiteral("config.json");
