#pragma once

#include <QString>
#include <QUrl>

// File URLs carry a name's bytes percent-encoded, and a name need not be
// UTF-8: these build and read them from the bytes, where the toolkit's own
// conversions go through UTF-8 and would put other bytes in the place of a
// name's invalid ones.

// The "file://" URL of an absolute path, encoded as the toolkit encodes one
// of a UTF-8 name.
QUrl platformFileUrl(const QString& path);

// The local path a "file:" URL names; empty for any other URL. A URL with a
// host gives "//host/path", as the toolkit's toLocalFile does.
QString platformUrlLocalFile(const QUrl& url);
