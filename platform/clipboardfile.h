#pragma once

#include <QString>
#include <QStringList>

// Puts one file or folder on the system clipboard for a copy or a cut, in the
// formats the desktop's file managers paste from: "text/uri-list" with
// "application/x-kde-cutselection" ("1" for a cut, "0" for a copy) for Qt
// and KDE ones, "x-special/gnome-copied-files" and
// "x-special/mate-copied-files" ("copy" or "cut", a line feed, the file's
// URI) for GTK ones, and the two named drop-effect formats, each 4 bytes
// little-endian, 1 for a copy and 2 for a cut. The path keeps its "/"
// separators. True when the clipboard now holds the write; false when it was
// refused (another program took the clipboard later than the request that
// asked for this one): the clipboard then keeps the other program's content.
bool platformSetClipboardFile(const QString& path, bool copy);

// Exactly the formats platformSetClipboardFile offers, copy and cut alike.
QStringList platformClipboardFileFormats();

// The path and the copy flag of platformSetClipboardFile's write while the
// clipboard still holds it; false for anything else. Only this process's own
// content is read: asking another program would wait on it.
bool platformClipboardFile(QString* path, bool* copy);
