#pragma once

#include <QString>

// Puts the file or folder at path (a full path with "/" separators) on the
// clipboard for a copy (true) or a cut (false), so that a Paste in a file
// manager copies or moves it. True when the clipboard holds it; false, with a
// log line, when the write was refused and the clipboard kept what it held.
// GUI thread only.
bool setClipboardFile(QString path, bool copy);

// The formats the clipboard offers right after setClipboardFile, copy and cut
// alike: a clipboard offering exactly these still holds that write.
bool isOwnClipboardFormats(const QStringList& formats);
