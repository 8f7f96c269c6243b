/*
 * Path helpers that ask the file system whether a path is taken, and that choose free file names.
 * makeValidFullPath builds on makeUniqueFilePath, which uses parseNumberSuffix to continue an
 * existing "(N)" count.
 */
#include "cells/pathhelpers.h"

#include "log/xlogmanager.h"
#include "platform/pathaccess.h"

#include <QFileInfo>
#include <QRegExp>
#include <QRegExpValidator>

namespace {

bool somethingAt(const QString& path)
{
    // Both ask through links: where the first finds nothing, asking the
    // second again would not either, but a loading memo may know better.
    return QFileInfo::exists(path) || PathProbeMemo::known(collapseSlashes(path)) == 1;
}

} // namespace

bool isPathExists(QString path)
{
    // A backslash is an ordinary file-name character here, so the path keeps
    // its "/" separators; only the runs collapse.
    return platformPathExists(collapseSlashes(path));
}

namespace {

// The last "/" wins even when a backslash comes after it: "a\b/c\d" splits at the "/".
int lastSeparator(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? slash : path.lastIndexOf(QLatin1Char('\\'));
}

} // namespace

// With no separator at all, the whole path is returned as the name.
QString getFileNameOfPath(QString path)
{
    const int at = lastSeparator(path);
    return at < 0 ? path : path.mid(at + 1);
}

// "a/b/c.txt" gives "a/b/"; with no separator the whole path comes back, just as for the file
// name.
QString getDirOfPath(QString path)
{
    const int at = lastSeparator(path);
    return at < 0 ? path : path.left(at + 1);
}

// "report(3)" gives "report" and sets 3; "a.b(2)" and "x(y)" come back unchanged.
QString parseNumberSuffix(QString text, int* number)
{
    if (text.isEmpty() || text.contains(QLatin1Char('.'))) {
        return text;
    }
    const int left = text.lastIndexOf(QLatin1Char('('));
    const int right = text.lastIndexOf(QLatin1Char(')'));
    // The last "(" must come before the last ")", and the text must end with that ")".
    if (left < 0 || right < 0 || left >= right || !text.endsWith(QLatin1Char(')'))) {
        return text;
    }
    QString digits = text.mid(left + 1, right - left - 1);
    static const QRegExp pattern(QStringLiteral("^[-?\\d+]?\\d*$"));
    QRegExpValidator validator(pattern);
    int pos = 0;
    if (validator.validate(digits, pos) != QValidator::Acceptable) {
        return text;
    }
    // When the text comes back unchanged, *number keeps the value the caller gave it.
    if (number) {
        *number = digits.toInt();
    }
    return text.left(left);
}

// "d/a.txt" taken gives "d/a(1).txt", or the first free higher number. "d/a(3).txt" taken
// continues at "d/a(3).txt" and then "d/a(4).txt", so the result is not "d/a(3)(1).txt".
QString makeUniqueFilePath(QString path)
{
    path = collapseSlashes(path);
    if (path.isEmpty() || !somethingAt(path)) {
        return path;
    }
    const QString suffix = QFileInfo(path).suffix();
    // The suffix is the text after the last dot: "x.tar.gz" has suffix "gz", so the base is
    // "x.tar".
    QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    int n = 1;
    base = parseNumberSuffix(base, &n);
    // The loop ends only when it finds a free candidate.
    for (;; ++n) {
        QString candidate = base + "(" + QString::number(n) + ")";
        if (!suffix.isEmpty()) {
            candidate += "." + suffix;
        }
        if (!somethingAt(candidate)) {
            return candidate;
        }
    }
}

// Example: "s/a.txt" into "d", where "d/a.txt" is taken. "s/a.txt" itself is taken, so the name
// becomes "a(1).txt"; if that is free in both folders, the result is "d/a(1).txt".
QString makeValidFullPath(QString srcFullPath, QString destDir)
{
    srcFullPath = collapseSlashes(srcFullPath);
    destDir = collapseSlashes(destDir);
    QString name = QFileInfo(srcFullPath).fileName();
    const QString srcDir = getDirOfPath(srcFullPath);
    const QString direct = destDir + "/" + name;
    // A free name in destDir is used as it is, even if it is also taken in the source folder.
    if (!somethingAt(direct)) {
        return direct;
    }
    // Each pass renumbers the name until it is free in the source folder, then until it is free in
    // destDir. It repeats because a name made free in one folder can be taken in the other.
    for (int pass = 0; pass < 100; ++pass) {
        if (somethingAt(srcDir + "/" + name)) {
            const QString next = getFileNameOfPath(makeUniqueFilePath(srcDir + "/" + name));
            writeLog("makeValidFullPath srcFile exists, continue!", LogLevel_Normal);
            // An unchanged name means no progress, so the loop stops instead of repeating.
            if (next == name) {
                writeLog("makeValidFullPath SS file1 makeError! dead loop break",
                         LogLevel_Critical);
                break;
            }
            name = next;
        } else if (somethingAt(destDir + "/" + name)) {
            const QString next = getFileNameOfPath(makeUniqueFilePath(destDir + "/" + name));
            writeLog("makeValidFullPath destFile exists, continue!", LogLevel_Normal);
            if (next == name) {
                writeLog("makeValidFullPath SS file2 makeError! dead loop break",
                         LogLevel_Critical);
                break;
            }
            name = next;
        } else {
            writeLog("makeValidFullPath two path valid name finded!", LogLevel_Normal);
            return destDir + "/" + name;
        }
    }
    // Reached after a break or after 100 passes; this path is known to be taken.
    return direct;
}
