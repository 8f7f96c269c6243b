#pragma once

#include <QString>

// Small path functions shared by the whole program. Paths use "/" inside the
// program; all functions take their argument by value.

// True when a file or folder exists at the path (runs of "/" collapse first).
bool isPathExists(QString path);
// The text after the last "/" (or, without one, after the last backslash).
QString getFileNameOfPath(QString path);
// The text up to and including that separator.
QString getDirOfPath(QString path);

// The path itself when nothing exists there, else the first free variant
// with a number in brackets between base name and extension.
QString makeUniqueFilePath(QString path);
// Splits a trailing "(N)" off a dot-free text; N goes to *number.
QString parseNumberSuffix(QString text, int* number);
// destDir + "/" + a name that is free both in destDir and in the folder of
// srcFullPath, so the file can first be renamed in place and then moved.
QString makeValidFullPath(QString srcFullPath, QString destDir);

// True when path is folder or lies below it: the folder's name ends where a
// "/" follows, so "/a/Desktop2" is not in "/a/Desktop".
bool isPathWithin(QString path, QString folder, Qt::CaseSensitivity cs);

// Collapses every run of "/" into one.
QString collapseSlashes(QString path);

// The path without its trailing "/"s; "/" itself stays.
QString withoutTrailingSlashes(QString path);

// A name that stays one entry of the folder it is joined to: not empty, not
// "." or "..", no slash. Cell names and stored file names come from
// config.json.
bool isPlainFileName(const QString& name);
