/*
 * Puts a path on the clipboard through the platform layer and logs a warning when that is refused.
 * Also checks whether the clipboard's formats are exactly the set the platform layer writes.
 */
#include "engine/clipboardwriter.h"

#include "log/xlogmanager.h"
#include "platform/clipboardfile.h"

#include <QStringList>

bool setClipboardFile(QString path, bool copy)
{
    if (platformSetClipboardFile(path, copy)) {
        return true;
    }
    writeLog(QStringLiteral("MyLog setClipboardFile: the clipboard refused the write, it keeps "
                            "what it held: ") +
                 path,
             LogLevel_Warning);
    return false;
}

bool isOwnClipboardFormats(const QStringList& formats)
{
    const QStringList own = platformClipboardFileFormats();
    // Equal counts and every own format present. For formats {B, A} against own {A, B} the result
    // is true, because order does not count.
    if (formats.size() != own.size()) {
        return false;
    }
    for (const QString& format : own) {
        if (!formats.contains(format, Qt::CaseSensitive)) {
            return false;
        }
    }
    return true;
}
