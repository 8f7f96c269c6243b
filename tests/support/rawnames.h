#pragma once

// Files made and listed by their bytes, bypassing every text conversion, so
// that a test sees what a name really is on disk.

#include <QByteArray>
#include <QList>

namespace fenrot::test {

// Writes content to the file at path (bytes as the system takes them); its
// folder must exist. False on failure.
bool writeRawFile(const QByteArray& path, const QByteArray& content = QByteArray("x"));
// Makes the folder at path; its parent must exist. False on failure.
bool makeRawFolder(const QByteArray& path);
QByteArray readRawFile(const QByteArray& path);
// The names in folder, "." and ".." left out, sorted bytewise; empty when it
// cannot be read.
QList<QByteArray> rawEntries(const QByteArray& folder);

} // namespace fenrot::test
