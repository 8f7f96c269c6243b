#pragma once

#include "platform/fileops.h"

#include <sys/stat.h>
#include <vector>

// Whole trees copied, compared and removed relative to open folders, for a
// move across file systems; no link inside a tree is ever followed.

// Copies a tree and compares the copy with its original; owns the two read
// buffers that the copy and the comparison share, one object per move.
class TreeCopy
{
public:
    TreeCopy();
    // Copies the entry name of srcDir with everything under it to newName in
    // dstDir: files, folders, links and FIFOs, with their modes and times.
    // FileOp_CopyFailed, or FileOp_Unsupported for a socket or device.
    FileOpStatus copy(int srcDir, const char* name, int dstDir, const char* newName);
    // Compares the copy b with its original a, tree and content;
    // FileOp_VerifyFailed when they differ.
    FileOpStatus compare(int aDir, const char* aName, int bDir, const char* bName);

private:
    std::vector<char> m_firstBuffer;
    std::vector<char> m_secondBuffer;
};

// Removes an entry with everything under it, stopping at the first failure,
// which is reported with failCode. ownCopy makes each folder writable first:
// the copy may carry the read-only modes of its source.
FileOpStatus removeTree(int dirFd, const char* name, bool ownCopy, int failCode);

// Whether everything under the entry could be removed afterwards: every
// folder of the tree readable and writable, sticky folders respected.
FileOpStatus checkTreeRemovable(int parentFd, const struct stat& parent, const char* name);
