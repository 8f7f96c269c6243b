#pragma once

#include <QByteArray>
#include <QString>

// Replacing the whole content of a file so that a process ended at any moment
// leaves the old content or the new one, never a part: the new content is
// written to a temporary file beside the file, synced, given the old file's
// permissions and then renamed over it.

// The file that a replace of path writes: path itself, or the file that a
// link there leads to, links followed to their end.
QString platformReplaceTarget(const QString& path);

enum FileReplaceResult
{
    FileReplace_Done,
    FileReplace_NotCreated, // the temporary could not be made; nothing was written
    FileReplace_Failed,     // writing, syncing or renaming failed
};

// Writes content to the new file temporary (in target's folder; nothing there
// is ever replaced) and renames it over target. Unless done, target is as it
// was, temporary is removed again and error holds the reason; written holds
// the bytes the file system took, and *temporaryLeft whether the removal of
// the temporary failed.
FileReplaceResult platformReplaceFile(const QString& target, const QString& temporary,
                                      const QByteArray& content, qint64* written, QString* error,
                                      bool* temporaryLeft);
