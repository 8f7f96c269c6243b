#include "cells/pathhelpers.h"

#include "log/xlogmanager.h"
#include "platform/pathaccess.h"

#include <QDir>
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

QString collapseSlashes(QString path)
{
    // Called for every path of every node on each save: most have no run
    // of "/" and go back as they are.
    const QChar* const chars = path.constData();
    const int size = path.size();
    int first = 0;
    while (first + 1 < size &&
           !(chars[first] == QLatin1Char('/') && chars[first + 1] == QLatin1Char('/'))) {
        ++first;
    }
    if (first + 1 >= size) {
        return path;
    }
    // Compacted in place: appending character by character costs a load of
    // stored cells several milliseconds.
    QChar* const data = path.data();
    int kept = first + 1;
    bool afterSlash = true;
    for (int i = first + 1; i < size; ++i) {
        const QChar c = data[i];
        const bool slash = c == QLatin1Char('/');
        if (!(slash && afterSlash)) {
            data[kept++] = c;
        }
        afterSlash = slash;
    }
    path.truncate(kept);
    return path;
}

bool isPathExists(QString path)
{
    // A backslash is an ordinary file-name character here, so the path keeps
    // its "/" separators; only the runs collapse.
    return platformPathExists(collapseSlashes(path));
}

namespace {

int lastSeparator(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? slash : path.lastIndexOf(QLatin1Char('\\'));
}

} // namespace

QString getFileNameOfPath(QString path)
{
    const int at = lastSeparator(path);
    return at < 0 ? path : path.mid(at + 1);
}

QString getDirOfPath(QString path)
{
    const int at = lastSeparator(path);
    return at < 0 ? path : path.left(at + 1);
}

QString parseNumberSuffix(QString text, int* number)
{
    if (text.isEmpty() || text.contains(QLatin1Char('.'))) {
        return text;
    }
    const int left = text.lastIndexOf(QLatin1Char('('));
    const int right = text.lastIndexOf(QLatin1Char(')'));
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
    if (number) {
        *number = digits.toInt();
    }
    return text.left(left);
}

QString makeUniqueFilePath(QString path)
{
    path = collapseSlashes(path);
    if (path.isEmpty() || !somethingAt(path)) {
        return path;
    }
    const QString suffix = QFileInfo(path).suffix();
    QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    int n = 1;
    base = parseNumberSuffix(base, &n);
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

QString makeValidFullPath(QString srcFullPath, QString destDir)
{
    srcFullPath = collapseSlashes(srcFullPath);
    destDir = collapseSlashes(destDir);
    QString name = QFileInfo(srcFullPath).fileName();
    const QString srcDir = getDirOfPath(srcFullPath);
    const QString direct = destDir + "/" + name;
    if (!somethingAt(direct)) {
        return direct;
    }
    for (int pass = 0; pass < 100; ++pass) {
        if (somethingAt(srcDir + "/" + name)) {
            const QString next = getFileNameOfPath(makeUniqueFilePath(srcDir + "/" + name));
            writeLog("makeValidFullPath srcFile exists, continue!", LogLevel_Normal);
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
    return direct;
}

bool isPathWithin(QString path, QString folder, Qt::CaseSensitivity cs)
{
    folder = QDir::cleanPath(folder);
    if (folder.isEmpty()) {
        return false;
    }
    if (path.compare(folder, cs) == 0) {
        return true;
    }
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix, cs);
}

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/'));
}
