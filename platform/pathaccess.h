#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// True when something (file, folder, link target) exists at the path. The
// path is handed to the system whole, with "/" as the only separator.
bool platformPathExists(const QString& path);

// The same asked of the system each time, whatever memo the calling thread
// holds: for a path about to move, which a memo would go on answering for.
bool platformPathExistsNow(const QString& path);

// True when both paths name one existing file or folder (the same device and
// inode), whatever their spelling.
bool platformSameFile(const QString& a, const QString& b);

// What names one file or folder, whatever it is called: its device and inode.
struct PlatformFileId
{
    quint64 device = 0;
    quint64 inode = 0;

    bool isNull() const { return inode == 0; }
    bool operator==(const PlatformFileId& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// The identity of the entry at path itself (a link is not followed); null
// when nothing is there.
PlatformFileId platformFileId(const QString& path);

// The same identity as text to keep (device and inode in hexadecimal);
// empty when nothing is there.
QString platformEntryIdentity(const QString& path);

// While one lives on a thread, platformPathExists asks the system about each
// path once on that thread and answers again from memory; a folder whose
// paths are asked about is read once, and answers for its plain names. For a short span in
// which nothing else is expected to change the paths it asks about (loading
// config.json); a path the span itself creates is handed to forget. Scopes do
// not nest: an inner one leaves the outer one in charge.
class PathProbeMemo
{
public:
    PathProbeMemo();
    ~PathProbeMemo();
    PathProbeMemo(const PathProbeMemo&) = delete;
    PathProbeMemo& operator=(const PathProbeMemo&) = delete;

    // The remembered answer of the calling thread's memo: 1 something
    // exists, 0 nothing does, -1 not asked yet or no memo.
    static int known(const QString& path);
    // What the reading of path's folder told of it: a regular file or a
    // folder, neither a link. Unknown for anything else, for a path not
    // answered through its folder's reading, and without a memo.
    enum class Kind
    {
        Unknown,
        File,
        Folder
    };
    static Kind kind(const QString& path);
    // The path is asked about again next time, and so are paths in it that
    // were answered through it.
    static void forget(const QString& path);
    // The names of every entry of folder (not "." and ".."), in ascending
    // order, when the calling thread's memo read that folder whole; false
    // when it did not, or there is no memo.
    static bool entryNames(const QString& folder, QStringList* names);

private:
    // Path -> 0 nothing exists there, 1 something does, 2 a regular file, 3 a
    // folder (the last two as its folder's reading found them); null when an
    // outer memo rules.
    QHash<QString, quint8>* m_pAnswers = nullptr;
};
