#pragma once

#include "platform/pathaccess.h"

#include <QFileSystemWatcher>
#include <QString>

// Watches one path, the file or folder last cut to the clipboard, and signals
// once it is gone: moved away (a Paste elsewhere) or deleted. Given another
// name in the folder it lies in, it is not gone: it is watched under its new
// name, which is signalled apart. Writing into it, or into a watched folder,
// signals nothing; nor does replacing it by another file under the same
// path, as an editor does that saves into a new file and renames that over
// the old one: the new file is watched from then on. The toolkit does not see
// a watched folder move, so a folder is watched through the folder that
// holds it. GUI thread only.
class XFileSystemWatcher : public QFileSystemWatcher
{
    Q_OBJECT

public:
    explicit XFileSystemWatcher(QObject* parent);
    ~XFileSystemWatcher() override;

    // Watches path instead of whatever was watched; true when path is now
    // watched. A path that does not exist cannot be: false, nothing watched.
    bool setWatchFile(const QString& path);
    void clearWatchFile();
    QString watchFile() const { return m_strWatchFile; }

signals:
    // The watched path is gone; path is the watched path.
    void sigFileChanged(const QString& path);
    // The watched file or folder got another name in its folder and is
    // watched under it now: from was the watched path, to is the new one.
    // When to cannot be watched, nothing is watched any more.
    void sigFileRenamed(const QString& from, const QString& to);

public slots:
    void xFileChanged(const QString& path);

private:
    // The watched path gone: signals where it went, or that it is gone.
    void watchFileGone();

    QString m_strWatchFile;
    // Tells the watched entry among the entries of its folder after a rename.
    PlatformFileId m_watchFileId;
    // For a watched folder, the folder that holds it; empty for a file.
    QString m_strWatchDir;
};
