/*
 * Clears the temporaries an interrupted run left behind. removeLeftovers scans the config folder
 * for save temporaries, then each of its subfolders and the desktop folders for partial move
 * copies, and collects every removed path. Each name passes a cheap prefix test before the full
 * pattern, and a match is removed as a folder tree or a single entry.
 */
#include "app/leftovers.h"

#include "app/appglobals.h"
#include "log/xlogmanager.h"
#include "platform/entrynames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// The names the move and the save give their temporaries.
const QRegularExpression kPartialCopy(QStringLiteral("^\\.fenrot-move-[0-9a-f]{1,8}$"));
// Exactly six letters or digits: "config.json.a1B2c3" matches, "config.json.bak" does not.
const QRegularExpression kSaveTemporary(QStringLiteral("^config\\.json\\.[A-Za-z0-9]{6}$"));

bool removeEntry(const QFileInfo& entry)
{
    // A symbolic link, even one to a folder, goes through QFile::remove, so only the link is
    // removed and its target is not walked.
    if (entry.isDir() && !entry.isSymLink()) {
        return QDir(entry.filePath()).removeRecursively();
    }
    return QFile::remove(entry.filePath());
}

// prefix: the pattern's fixed start, tested first: a cell folder holds
// thousands of names and hardly ever one of these.
void removeMatching(const QString& folder, const QRegularExpression& pattern, QLatin1String prefix,
                    const QString& what, QStringList* removed)
{
    const QDir dir(folder);
    for (const QString& name : platformEntryNames(folder)) {
        if (!name.startsWith(prefix) || !pattern.match(name).hasMatch()) {
            continue;
        }
        const QFileInfo entry(dir.filePath(name));
        // A failed removal is logged but left out of the returned list.
        if (removeEntry(entry)) {
            writeLog("removed " + what + ": " + entry.filePath(), LogLevel_Warning);
            removed->append(entry.filePath());
        } else {
            writeLog("could not remove " + what + ": " + entry.filePath(), LogLevel_Warning);
        }
    }
}

} // namespace

bool isPartialCopyName(const QString& name)
{
    return kPartialCopy.match(name).hasMatch();
}

QStringList removeLeftovers()
{
    QStringList removed;
    const QString config = g_userFilePath + "/" + g_configDirName;
    removeMatching(config, kSaveTemporary, QLatin1String("config.json."),
                   QStringLiteral("the temporary of a save that did not finish"), &removed);
    // Hidden cell folders are searched and linked ones are not. The config folder itself is not
    // searched for partial copies.
    QStringList folders =
        QDir(config).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (QString& folder : folders) {
        folder = config + "/" + folder;
    }
    folders << QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    for (const QString& folder : qAsConst(folders)) {
        removeMatching(folder, kPartialCopy, QLatin1String(".fenrot-move-"),
                       QStringLiteral("the partial copy of a move that did not finish"), &removed);
    }
    return removed;
}
