#include "engine/leftovers.h"

#include "cells/datarootpaths.h"
#include "cells/pathhelpers.h"
#include "engine/xmovejournal.h"
#include "log/xlogmanager.h"
#include "platform/pathaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

// The names the move and the save give their temporaries.
const QRegularExpression kPartialCopy(QStringLiteral("^\\.fenrot-move-[0-9a-f]{1,8}$"));
const QRegularExpression
    kSaveTemporary(QStringLiteral("^\\.config\\.json\\.fenrot-save-[0-9a-f]{8}$"));

QMutex g_keptMutex;
QSet<QString> g_keptCopies;

// The config folder as the journal's recorded folders are compared with it.
QString cleanConfigFolder()
{
    return QDir::cleanPath(configFolderPath());
}

bool removeEntry(const QFileInfo& entry)
{
    if (entry.isDir() && !entry.isSymLink()) {
        return QDir(entry.filePath()).removeRecursively();
    }
    return QFile::remove(entry.filePath());
}

// A move's copy grows in the folder the item moves into: a cell folder, the
// desktop or a folder on it (a drop's file going back where it came from).
bool isCopyPlace(const QString& folder)
{
    if (isPathWithin(folder, cleanConfigFolder(), Qt::CaseSensitive)) {
        return true;
    }
    for (const QString& desktop :
         QStandardPaths::standardLocations(QStandardPaths::DesktopLocation)) {
        if (isPathWithin(folder, desktop, Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

// Whether the temporary of the record may be removed: it is what the record
// says it is. Logs why not.
bool isOurs(const XMoveJournal::Record& record, const QFileInfo& entry)
{
    // A recorded path is outside input: ".." in it leads wherever it leads.
    const QString folder = QDir::cleanPath(getDirOfPath(record.to));
    if (record.kind == XMoveJournal::Kind_Save) {
        return kSaveTemporary.match(entry.fileName()).hasMatch() && !entry.isSymLink() &&
               entry.isFile() && folder == cleanConfigFolder();
    }
    if (!kPartialCopy.match(entry.fileName()).hasMatch() || !isCopyPlace(folder)) {
        return false;
    }
    if (platformEntryIdentity(record.from) != record.identity) {
        writeLog("kept the copy of a move that did not finish, its source is no longer there as "
                 "it was: " +
                     record.to + " (source " + record.from + ")",
                 LogLevel_Warning);
        return false;
    }
    return true;
}

} // namespace

bool isLeftPartialCopy(const QString& path)
{
    QMutexLocker locker(&g_keptMutex);
    return g_keptCopies.contains(collapseSlashes(path));
}

QStringList removeLeftovers()
{
    QStringList removed;
    for (const XMoveJournal::Record& record : XMoveJournal::takeLeftRecords()) {
        if (record.kind == XMoveJournal::Kind_Move) {
            continue;
        }
        const QFileInfo entry(record.to);
        if (!entry.exists() && !entry.isSymLink()) {
            continue;
        }
        const QString what = record.kind == XMoveJournal::Kind_Save
                                 ? QStringLiteral("the temporary of a save that did not finish")
                                 : QStringLiteral("the partial copy of a move that did not finish");
        if (!isOurs(record, entry)) {
            writeLog("left alone what the journal names as " + what + ": " + record.to,
                     LogLevel_Warning);
            continue;
        }
        if (removeEntry(entry)) {
            writeLog("removed " + what + ": " + record.to, LogLevel_Warning);
            removed.append(record.to);
            continue;
        }
        writeLog("could not remove " + what + ": " + record.to, LogLevel_Warning);
        // Asked about again at the next start.
        XMoveJournal::keepTemporary(record.number);
        if (record.kind == XMoveJournal::Kind_Copy) {
            QMutexLocker locker(&g_keptMutex);
            g_keptCopies.insert(collapseSlashes(record.to));
        }
    }
    return removed;
}
