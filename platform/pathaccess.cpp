#include "platform/pathaccess.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <unistd.h>

namespace {

thread_local QHash<QString, bool>* t_pProbeAnswers = nullptr;

} // namespace

PathProbeMemo::PathProbeMemo()
{
    if (!t_pProbeAnswers) {
        m_pAnswers = new QHash<QString, bool>;
        t_pProbeAnswers = m_pAnswers;
    }
}

PathProbeMemo::~PathProbeMemo()
{
    if (m_pAnswers) {
        t_pProbeAnswers = nullptr;
        delete m_pAnswers;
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
    const bool exists = ::access(QFile::encodeName(path).constData(), F_OK) != -1;
    const bool missing = !exists && errno == ENOENT;
    t_pProbeAnswers->insert(path, exists);
    // Once one path of a folder is missing, the folder is asked about: while
    // it is missing, its other paths need no question of their own.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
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
