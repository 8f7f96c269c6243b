#pragma once

#include <QString>
#include <QStringList>

// What a cut-off run of this program leaves behind, as its journal tells it:
// the hidden partial copy of a move across file systems (in a cell folder or
// on the desktop) and the temporary beside config.json of a save that never
// finished. One is removed only when the journal names it, it lies where and
// is named as this program makes such things, and, for a copy, its source is
// still there, the same entry as when the copy began: the copy is then part
// of something that is whole elsewhere. Anything else stays, whatever its
// name. Only the one instance that holds the single-instance name may remove
// them: another instance's move or save may be under way. Each removal is
// logged; returns the removed paths.
QStringList removeLeftovers();

// Whether path is a partial copy that removeLeftovers found and had to leave:
// it holds nothing of the user's that is not whole elsewhere, and no node is
// made for it.
bool isLeftPartialCopy(const QString& path);
