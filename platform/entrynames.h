#pragma once

#include <QString>
#include <QStringList>

// The names of every entry of a folder, hidden ones, links, sockets and FIFOs
// included, but not "." and "..", in ascending order (case-sensitive), as
// QDir::Name sorts them. Nothing is asked about the entries themselves: one
// pass over the folder, for folders of thousands of entries whose names
// alone decide. Empty when the folder cannot be read.
QStringList platformEntryNames(const QString& folder);
