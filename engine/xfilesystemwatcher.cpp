#include "engine/xfilesystemwatcher.h"

#include "cells/pathhelpers.h"
#include "log/xlogmanager.h"
#include "platform/entrynames.h"

#include <QFileInfo>

XFileSystemWatcher::XFileSystemWatcher(QObject* parent) : QFileSystemWatcher(parent)
{
    // A cut folder is watched as a folder: its end comes as a folder's.
    connect(this, &QFileSystemWatcher::fileChanged, this, &XFileSystemWatcher::xFileChanged);
    connect(this, &QFileSystemWatcher::directoryChanged, this, &XFileSystemWatcher::xFileChanged);
}

XFileSystemWatcher::~XFileSystemWatcher() = default;

namespace {

bool somethingAt(const QString& path)
{
    return QFileInfo::exists(path) || isPathExists(path);
}

} // namespace

bool XFileSystemWatcher::setWatchFile(const QString& path)
{
    clearWatchFile();
    const QFileInfo info(path);
    // The folder's own watch sees it deleted but not moved or renamed; the
    // folder holding it sees all three.
    const QString watched = info.isDir() ? info.path() : path;
    if (!addPath(watched)) {
        return false;
    }
    m_strWatchFile = path;
    m_watchFileId = platformFileId(path);
    if (watched != path) {
        m_strWatchDir = watched;
    }
    return true;
}

void XFileSystemWatcher::clearWatchFile()
{
    if (!m_strWatchFile.isEmpty()) {
        removePath(m_strWatchDir.isEmpty() ? m_strWatchFile : m_strWatchDir);
    }
    m_strWatchFile.clear();
    m_strWatchDir.clear();
    m_watchFileId = PlatformFileId();
}

void XFileSystemWatcher::xFileChanged(const QString& path)
{
    if (!m_strWatchDir.isEmpty()) {
        // Something changed in the folder that holds the watched folder.
        if (path == m_strWatchDir && !somethingAt(m_strWatchFile)) {
            watchFileGone();
        }
        return;
    }
    if (m_strWatchFile.isEmpty() || path != m_strWatchFile) {
        return;
    }
    // The toolkit keeps a path in its lists while only its content changes
    // and drops it once the file or folder it named is gone from there.
    if (files().contains(path) || directories().contains(path)) {
        return;
    }
    // Gone from the toolkit's lists, yet something stands under the path: the
    // file was replaced (saved through a new file renamed over it). Watch the
    // new one; only when that fails, too, is the path really gone.
    if (somethingAt(path) && addPath(path)) {
        m_watchFileId = platformFileId(path);
        writeLog("MyLog XFileSystemWatcher::xFileChanged replaced, watched again: " + path,
                 LogLevel_Normal);
        return;
    }
    watchFileGone();
}

void XFileSystemWatcher::watchFileGone()
{
    const QString from = m_strWatchFile;
    const QString folder = getDirOfPath(from);
    if (!m_watchFileId.isNull() && !folder.isEmpty()) {
        for (const QString& name : platformEntryNames(folder)) {
            const QString to = folder + name;
            if (platformFileId(to) == m_watchFileId) {
                // Followed: the file is still there, under its new name.
                setWatchFile(to);
                emit sigFileRenamed(from, to);
                return;
            }
        }
    }
    emit sigFileChanged(from);
}
