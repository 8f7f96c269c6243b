/*
 * Lists a folder's entries in one readdir pass, skipping "." and "..", decoding names as file
 * names and sorting them; an empty or unreadable folder gives an empty list.
 */
#include "platform/entrynames.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>

QStringList platformEntryNames(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty()) {
        return names;
    }
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    // QString compares UTF-16 code units, so "B" sorts before "a".
    std::sort(names.begin(), names.end());
    return names;
}
