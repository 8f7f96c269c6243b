#pragma once

#include <QString>

// Moving and renaming a user's files and folders without ever replacing
// anything. Paths use "/" as the only separator; a backslash is part of a name.

// How an operation ended: code is FileOp_Ok or one of the failure codes,
// error the errno of the system call that failed (0 when none did).
struct FileOpStatus
{
    int code = 0;
    int error = 0;
    bool ok() const { return code == 0; }
};

enum FileOpCode
{
    FileOp_Ok = 0,
    FileOp_BadPath = 1,             // empty, or without a name of its own ("/", "..")
    FileOp_SourceMissing = 2,       // nothing at the source path
    FileOp_TargetExists = 3,        // something already has the destination name
    FileOp_MakeFolderFailed = 4,    // a missing destination folder could not be made
    FileOp_IntoItself = 5,          // a folder into itself or one of its sub-folders
    FileOp_RenameFailed = 6,        // the system refused the rename
    FileOp_SourceNotRemovable = 7,  // across file systems: the source could not be removed
    FileOp_CopyFailed = 8,          // across file systems: the copy failed (source untouched)
    FileOp_VerifyFailed = 9,        // across file systems: the copy differs (source untouched)
    FileOp_RemoveSourceFailed = 10, // the copy is complete but the source is partly left
    FileOp_Unsupported = 11,        // a socket or device inside a tree to copy
    FileOp_NoTrash = 12,            // no trash folder can take the item
    FileOp_TrashFailed = 13,        // the item could not be moved into the trash
};

// Told about the hidden copy of a move across file systems, so that a copy
// cut off by the end of the process can be known for what it is later:
// began right before the copy is made under its hidden name (the copy's path
// and the source's), ended once nothing is left under that name (it got the
// item's name, or it was removed). A copy that could not be removed is never
// ended. Called on the moving thread.
struct PartialCopyObserver
{
    quint64 (*began)(const QString& copyPath, const QString& source);
    void (*ended)(quint64 token);
};

// Moves the file or folder src into the folder destDir, keeping its name;
// missing folders of destDir are made. On another file system the whole tree
// is copied under a hidden name, compared with the source, given its name and
// only then is the source removed; before that the source is checked to be
// removable. Any failure before the copy has its name leaves the source as it
// was and removes the partial copy and the folders made for it.
FileOpStatus platformMoveInto(const QString& destDir, const QString& src,
                              const PartialCopyObserver* observer = nullptr);

// Gives src the full path dest on the same file system (no folders made).
FileOpStatus platformRenameTo(const QString& dest, const QString& src);

// rename(2) that fails with EEXIST instead of replacing: renameat2 with
// RENAME_NOREPLACE, or platformRenameNoReplaceCompat on file systems that
// refuse the flag. Reports FileOp_TargetExists or FileOp_RenameFailed.
FileOpStatus platformRenameNoReplace(const QString& from, const QString& to);

// The same without RENAME_NOREPLACE: a hard link and an unlink for a file, an
// empty placeholder folder that rename replaces for a folder. Fails cleanly
// (EPERM, EOPNOTSUPP) where the file system has no hard links.
FileOpStatus platformRenameNoReplaceCompat(const QString& from, const QString& to);
