#include "platform/pathstrings.h"

#include <QDir>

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
