#include "app/dataroot.h"

#include "cells/datarootpaths.h"
#include "log/xlogmanager.h"
#include "platform/registrysettings.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace {

const char* const kRootKey = "HKEY_CURRENT_USER\\Software\\ZELNOR";
const char* const kRootValue = "zelnorFenrotDir";

bool makeFolder(const QString& path, const QString& loggedPath)
{
    if (QDir(path).exists() || QDir().mkdir(path)) {
        return true;
    }
    writeLog("create config dir error! dir: " + loggedPath, LogLevel_Normal);
    return false;
}

// The root when nothing is stored; empty when a folder could not be made.
QString findDataRoot(const QString& programDir)
{
    // Only the program's own folder is cut off: "AppData" is its sibling.
    const QString candidate = programDir.left(programDir.lastIndexOf('/') + 1) + "AppData";
    qDebug().noquote() << "initConfigFilePath--000--strConfigPath:" << candidate;
    if (QDir(candidate).exists()) {
        const QString root = candidate + "/Fenrot";
        return makeFolder(root, root) ? root : QString();
    }
    const QString documents =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    // Unlike on other systems, the documents folder may not exist yet.
    if (!documents.isEmpty()) {
        QDir().mkpath(documents);
    }
    if (!makeFolder(documents + "/ZELNOR", documents + "/ZELNOR") ||
        !makeFolder(documents + "/ZELNOR/Fenrot", documents + "/ZELNOR/fenrot")) {
        return QString();
    }
    return documents + "/ZELNOR/Fenrot";
}

} // namespace

bool initDataRoot(const QString& programDir)
{
    std::unique_ptr<QSettings> settings = platformOpenRegistryKey(kRootKey);
    const QString stored = settings ? settings->value(kRootValue).toString() : QString();
    qDebug().noquote() << "initConfigFilePath----zelnorFenrotDir:" << stored;

    QString root;
    if (!stored.isEmpty()) {
        root = QString(stored).replace('\\', '/');
        qDebug().noquote() << "g_userFilePath---" << root;
    } else {
        root = findDataRoot(programDir);
        if (root.isEmpty()) {
            return false;
        }
        if (settings) {
            settings->setValue(kRootValue, QString(root).replace('/', '\\'));
            settings->sync();
        }
    }
    g_userFilePath = root;

    // One level each: a stored root whose parent has gone stays missing.
    QDir dir;
    if (!dir.exists(root)) {
        dir.mkdir(root);
    }
    const QString config = configFolderPath();
    if (!dir.exists(config)) {
        dir.mkdir(config);
    }
    qDebug().noquote() << "config path-----" << root;
    return true;
}
