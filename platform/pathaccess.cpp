#include "platform/pathaccess.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool platformPathExists(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    return ::access(QFile::encodeName(path).constData(), F_OK) != -1;
}

bool platformSameFile(const QString& a, const QString& b)
{
    struct stat sa;
    struct stat sb;
    if (a.isEmpty() || b.isEmpty() || ::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0) {
        return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
