/*
 * Directories count as size zero; other entries report their QFileInfo size.
 */
#include "platform/filesize.h"

qint64 platformFileSize(const QFileInfo& info)
{
    return info.isDir() ? 0 : info.size();
}
