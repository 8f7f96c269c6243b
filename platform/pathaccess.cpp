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
// Folders asked about through their entries: whether they were read whole.
thread_local QHash<QString, bool>* t_pListedFolders = nullptr;
// Entries of the folders read that are neither a file nor a folder (a link,
// whose target may be missing, a FIFO, a socket): asked about one by one.
thread_local QSet<QString>* t_pOtherEntries = nullptr;

// A name a folder's reading lists or leaves out: not empty, "." or "..".
bool isPlainName(const QStringRef& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

// Reads the entries of folder once: a load asks about every file of a cell
// folder, and one pass over the folder answers them all. Its files and
// folders go into the answers; a folder that cannot be searched is not read.
// Whether the folder has been read whole.
bool listFolder(const QString& folder)
{
    const auto listed = t_pListedFolders->constFind(folder);
    if (listed != t_pListedFolders->constEnd()) {
        return listed.value();
    }
    t_pListedFolders->insert(folder, false);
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
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        const QString path = prefix + QFile::decodeName(entry->d_name);
        if (entry->d_type == DT_REG || entry->d_type == DT_DIR) {
            t_pProbeAnswers->insert(path, true);
        } else {
            t_pOtherEntries->insert(path);
        }
    }
    ::closedir(dir);
    t_pListedFolders->insert(folder, true);
    return true;
}

} // namespace

PathProbeMemo::PathProbeMemo()
{
    if (!t_pProbeAnswers) {
        m_pAnswers = new QHash<QString, bool>;
        t_pProbeAnswers = m_pAnswers;
        t_pListedFolders = new QHash<QString, bool>;
        t_pOtherEntries = new QSet<QString>;
    }
}

PathProbeMemo::~PathProbeMemo()
{
    if (m_pAnswers) {
        t_pProbeAnswers = nullptr;
        delete m_pAnswers;
        delete t_pListedFolders;
        t_pListedFolders = nullptr;
        delete t_pOtherEntries;
        t_pOtherEntries = nullptr;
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
    // Nothing lies in a folder that is not there, and nothing but what it
    // held when it was read whole.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString folder = path.left(slash);
        const auto answer = t_pProbeAnswers->constFind(folder);
        if (answer != t_pProbeAnswers->constEnd() && !answer.value()) {
            return 0;
        }
        if (t_pListedFolders->value(folder, false) && isPlainName(path.midRef(slash + 1)) &&
            !t_pOtherEntries->contains(path)) {
            return 0;
        }
    }
    return -1;
}

void PathProbeMemo::forget(const QString& path)
{
    if (t_pProbeAnswers) {
        t_pProbeAnswers->remove(path);
        // A folder is read again; the path itself is asked on its own, not
        // answered from an earlier reading of its folder.
        t_pListedFolders->remove(path);
        t_pOtherEntries->insert(path);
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
    if (slash > 0 && listFolder(path.left(slash))) {
        if (t_pProbeAnswers->value(path, false)) {
            return true;
        }
        // A plain name that the folder, read whole, does not hold is missing.
        if (isPlainName(path.midRef(slash + 1)) && !t_pOtherEntries->contains(path)) {
            return false;
        }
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
