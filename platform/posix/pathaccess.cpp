#include "platform/pathaccess.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

thread_local QHash<QString, quint8>* t_pProbeAnswers = nullptr;
// The answers beyond "exists" that a folder's reading gives.
constexpr quint8 kRegularFile = 2;
constexpr quint8 kFolder = 3;
// Folders asked about through their entries: whether they were read whole.
thread_local QHash<QString, bool>* t_pListedFolders = nullptr;
// Entries of the folders read that are neither a file nor a folder (a link,
// whose target may be missing, a FIFO, a socket): asked about one by one.
thread_local QSet<QString>* t_pOtherEntries = nullptr;
// The names each folder read whole held, in the order the system gave them.
thread_local QHash<QString, QStringList>* t_pFolderNames = nullptr;
// Folder -> its paths that it answered missing and that are remembered so:
// forgetting the folder forgets them too.
thread_local QHash<QString, QStringList>* t_pAnsweredThrough = nullptr;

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
    QStringList names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        names.append(QFile::decodeName(entry->d_name));
        const QString path = prefix + names.constLast();
        if (entry->d_type == DT_REG || entry->d_type == DT_DIR) {
            t_pProbeAnswers->insert(path, entry->d_type == DT_REG ? kRegularFile : kFolder);
        } else {
            t_pOtherEntries->insert(path);
        }
    }
    ::closedir(dir);
    t_pListedFolders->insert(folder, true);
    t_pFolderNames->insert(folder, names);
    return true;
}

} // namespace

PathProbeMemo::PathProbeMemo()
{
    if (!t_pProbeAnswers) {
        m_pAnswers = new QHash<QString, quint8>;
        t_pProbeAnswers = m_pAnswers;
        t_pListedFolders = new QHash<QString, bool>;
        t_pOtherEntries = new QSet<QString>;
        t_pFolderNames = new QHash<QString, QStringList>;
        t_pAnsweredThrough = new QHash<QString, QStringList>;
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
        delete t_pFolderNames;
        t_pFolderNames = nullptr;
        delete t_pAnsweredThrough;
        t_pAnsweredThrough = nullptr;
    }
}

namespace {

// Whether path is an entry that its folder's reading, if any, did not take in.
bool isOtherEntry(const QString& path)
{
    return !t_pOtherEntries->isEmpty() && t_pOtherEntries->contains(path);
}

// The answer that path's folder gives for it, path itself not being
// remembered: 0 nothing is there, -1 the folder cannot tell.
int knownThroughFolder(const QString& path, int slash, const QString& folder)
{
    // Nothing lies in a folder that is not there, and nothing but what it
    // held when it was read whole.
    const auto answer = t_pProbeAnswers->constFind(folder);
    if (answer != t_pProbeAnswers->constEnd() && !answer.value()) {
        return 0;
    }
    if (t_pListedFolders->value(folder, false) && isPlainName(path.midRef(slash + 1)) &&
        !isOtherEntry(path)) {
        return 0;
    }
    return -1;
}

} // namespace

int PathProbeMemo::known(const QString& path)
{
    if (!t_pProbeAnswers) {
        return -1;
    }
    const auto found = t_pProbeAnswers->constFind(path);
    if (found != t_pProbeAnswers->constEnd()) {
        return found.value() != 0 ? 1 : 0;
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? knownThroughFolder(path, slash, path.left(slash)) : -1;
}

PathProbeMemo::Kind PathProbeMemo::kind(const QString& path)
{
    if (!t_pProbeAnswers) {
        return Kind::Unknown;
    }
    switch (t_pProbeAnswers->value(path, 0)) {
    case kRegularFile:
        return Kind::File;
    case kFolder:
        return Kind::Folder;
    default:
        return Kind::Unknown;
    }
}

namespace {

// Forgets the answers that folder gave for its paths, and theirs in turn.
void forgetAnsweredThrough(const QString& folder)
{
    const QStringList paths = t_pAnsweredThrough->take(folder);
    for (const QString& path : paths) {
        t_pProbeAnswers->remove(path);
        forgetAnsweredThrough(path);
    }
}

} // namespace

void PathProbeMemo::forget(const QString& path)
{
    if (t_pProbeAnswers) {
        t_pProbeAnswers->remove(path);
        forgetAnsweredThrough(path);
        // A folder is read again; the path itself is asked on its own, not
        // answered from an earlier reading of its folder.
        t_pListedFolders->remove(path);
        t_pFolderNames->remove(path);
        t_pOtherEntries->insert(path);
    }
}

bool PathProbeMemo::entryNames(const QString& folder, QStringList* names)
{
    if (!t_pFolderNames) {
        return false;
    }
    const auto found = t_pFolderNames->constFind(folder);
    if (found == t_pFolderNames->constEnd()) {
        return false;
    }
    *names = found.value();
    std::sort(names->begin(), names->end());
    return true;
}

bool platformPathExists(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    if (!t_pProbeAnswers) {
        return ::access(QFile::encodeName(path).constData(), F_OK) != -1;
    }
    // As known() answers, with the folder made and looked up once: a load of
    // files that are gone asks about each of them.
    const auto found = t_pProbeAnswers->constFind(path);
    if (found != t_pProbeAnswers->constEnd()) {
        return found.value();
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash > 0 ? path.left(slash) : QString();
    if (slash > 0) {
        if (knownThroughFolder(path, slash, folder) == 0) {
            // Remembered: a load asks about a missing file several times.
            t_pProbeAnswers->insert(path, false);
            (*t_pAnsweredThrough)[folder].append(path);
            return false;
        }
        if (listFolder(folder)) {
            if (t_pProbeAnswers->value(path, false)) {
                return true;
            }
            // A plain name that the folder, read whole, does not hold is missing.
            if (isPlainName(path.midRef(slash + 1)) && !isOtherEntry(path)) {
                t_pProbeAnswers->insert(path, false);
                (*t_pAnsweredThrough)[folder].append(path);
                return false;
            }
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
        t_pProbeAnswers->insert(folder, platformPathExists(folder));
    }
    return exists;
}

bool platformPathExistsNow(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), F_OK) == 0;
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

PlatformFileId platformFileId(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

QString platformEntryIdentity(const QString& path)
{
    const PlatformFileId id = platformFileId(path);
    if (id.isNull()) {
        return QString();
    }
    return QString::number(id.device, 16) + QLatin1Char(':') + QString::number(id.inode, 16);
}
