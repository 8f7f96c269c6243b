#include "platform/pathaccess.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

thread_local QHash<QString, bool>* t_pProbeAnswers = nullptr;
// Folders whose entries have been read into the answers.
thread_local QSet<QString>* t_pListedFolders = nullptr;

// Reads the files and folders of folder into the answers once: a load asks
// about every file of a cell folder, and one pass over the folder answers
// them all. Only what certainly exists is entered (not links, whose target
// may be missing); a folder that cannot be searched is not read. True when
// the folder was read now.
bool listFolder(const QString& folder)
{
    if (t_pListedFolders->contains(folder)) {
        return false;
    }
    t_pListedFolders->insert(folder);
    const QByteArray name = QFile::encodeName(folder);
    if (::access(name.constData(), X_OK) != 0) {
        return false;
    }
    DIR* dir = ::opendir(name.constData());
    if (!dir) {
        return false;
    }
    const QString prefix = folder + QLatin1Char('/');
    while (const dirent* entry = ::readdir(dir)) {
        if ((entry->d_type != DT_REG && entry->d_type != DT_DIR) ||
            std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        t_pProbeAnswers->insert(prefix + QFile::decodeName(entry->d_name), true);
    }
    ::closedir(dir);
    return true;
}

} // namespace

PathProbeMemo::PathProbeMemo()
{
    if (!t_pProbeAnswers) {
        m_pAnswers = new QHash<QString, bool>;
        t_pProbeAnswers = m_pAnswers;
        t_pListedFolders = new QSet<QString>;
    }
}

PathProbeMemo::~PathProbeMemo()
{
    if (m_pAnswers) {
        t_pProbeAnswers = nullptr;
        delete m_pAnswers;
        delete t_pListedFolders;
        t_pListedFolders = nullptr;
    }
}

int PathProbeMemo::known(const QString& path)
{
    if (!t_pProbeAnswers) {
        return -1;
    }
    const auto found = t_pProbeAnswers->constFind(path);
    if (found != t_pProbeAnswers->constEnd()) {
        return int(found.value());
    }
    // Nothing lies in a folder that is not there.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const auto folder = t_pProbeAnswers->constFind(path.left(slash));
        if (folder != t_pProbeAnswers->constEnd() && !folder.value()) {
            return 0;
        }
    }
    return -1;
}

void PathProbeMemo::forget(const QString& path)
{
    if (t_pProbeAnswers) {
        t_pProbeAnswers->remove(path);
        t_pListedFolders->remove(path);
    }
}

bool platformPathExists(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    if (!t_pProbeAnswers) {
        return ::access(QFile::encodeName(path).constData(), F_OK) != -1;
    }
    const int known = PathProbeMemo::known(path);
    if (known >= 0) {
        return known == 1;
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && listFolder(path.left(slash)) && PathProbeMemo::known(path) == 1) {
        return true;
    }
    const bool exists = ::access(QFile::encodeName(path).constData(), F_OK) != -1;
    const bool missing = !exists && errno == ENOENT;
    t_pProbeAnswers->insert(path, exists);
    // Once one path of a folder is missing, the folder is asked about: while
    // it is missing, its other paths need no question of their own.
    if (missing && slash > 0) {
        // Remembered itself also when its own folder answers for it, so that
        // the folder's other paths are answered through it.
        const QString folder = path.left(slash);
        t_pProbeAnswers->insert(folder, platformPathExists(folder));
    }
    return exists;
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
