#include "platform/pathaccess.h"

#include <QFile>

#include <unistd.h>

bool platformPathExists(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    return ::access(QFile::encodeName(path).constData(), F_OK) != -1;
}
