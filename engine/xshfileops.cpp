/*
 * Hands each of the three file operations to the platform layer and turns its status into a bool,
 * with one log line on failure. Only the move passes kCopyJournal, so a temporary copy it makes
 * across file systems is recorded in the move journal while it exists. Opening a double-clicked
 * file goes to shellOpen, whose callback logs the outcome.
 */
#include "engine/xshfileops.h"

#include "engine/xmovejournal.h"
#include "log/xlogmanager.h"
#include "platform/fileops.h"
#include "platform/shellopen.h"
#include "platform/trash.h"

namespace {

bool reported(const FileOpStatus& status, const char* text)
{
    if (status.ok()) {
        return true;
    }
    // The line is the caller's prefix, then the status code, then its error as an unsigned number.
    writeLog(QLatin1String(text) + QString::number(status.code) +
                 " lastError:" + QString::number(uint(status.error)),
             LogLevel_Normal);
    return false;
}

// The hidden copy of a move across file systems is journaled, so that a start
// after a kill knows it for a partial copy and nothing else.
quint64 copyBegan(const QString& copyPath, const QString& source)
{
    return XMoveJournal::recordTemporary(XMoveJournal::Kind_Copy, copyPath, source);
}

const PartialCopyObserver kCopyJournal{&copyBegan, &XMoveJournal::temporaryGone};

} // namespace

bool XSHMoveFileW(const QString& to, const QString& from)
{
    return reported(platformMoveInto(to, from, &kCopyJournal), "XSHMoveFileW ret:");
}

bool XSHRenameFileW(const QString& to, const QString& from)
{
    return reported(platformRenameTo(to, from), "XSHRenameFileWret:");
}

bool XSHDeleteFileW(const QString& path)
{
    return reported(platformMoveToTrash(path), "XSHDeleteFileW ret:");
}

void openDoubleClickedFile(const QString& path)
{
    // path is captured by value, so the callback still has it after this function has returned.
    shellOpen(path, [path](bool opened, int exitStatus) {
        if (opened) {
            writeLog("MyLog double click success:" + path, LogLevel_Normal);
        } else {
            writeLog("MyLog double click failed:" + path +
                         ":lastError:" + QString::number(exitStatus),
                     LogLevel_Fatal);
        }
    });
}
