#pragma once

#include "platform/pathstrings.h"

#include <QString>

// Small path functions shared by the whole program. Paths use "/" inside the
// program; all functions take their argument by value. Those that work on the
// text alone (collapseSlashes, isPathWithin, ...) live in platform/pathstrings.h,
// included here.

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
