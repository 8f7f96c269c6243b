#pragma once

#include <QString>
#include <QStringList>

// Whether another program holds a file open: another process of this user
// has a descriptor or a memory map on it, or any other process holds a lock
// on it. This process does not count; the descriptors and maps of other
// users' processes are not looked at, and what cannot be read is passed over.
// A path that cannot be examined (missing) is not held open.
bool platformFileHeldOpen(const QString& path);

// The first path of the list that is held open, from a single look at the
// processes; empty when none is.
QString platformFirstFileHeldOpen(const QStringList& paths);

// True when it is known without a look at the processes that no path of the
// list is held open: each names nothing or is a file that nobody else has
// open. False says nothing: platformFirstFileHeldOpen must tell.
bool platformNoFileOpenElsewhere(const QStringList& paths);
