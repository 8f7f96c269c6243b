#pragma once

#include <QString>

// Path functions that work on the text alone and ask the file system
// nothing, shared by every layer from here up. Paths use "/" as the only
// separator.

// Collapses every run of "/" into one.
QString collapseSlashes(QString path);

// True when path is folder or lies below it: the folder's name ends where a
// "/" follows, so "/a/Desktop2" is not in "/a/Desktop".
bool isPathWithin(QString path, QString folder, Qt::CaseSensitivity cs);

// The path without its trailing "/"s; "/" itself stays.
QString withoutTrailingSlashes(QString path);

// A name that stays one entry of the folder it is joined to: not empty, not
// "." or "..", no slash. Cell names and stored file names come from
// config.json.
bool isPlainFileName(const QString& name);
