#pragma once

#include <QStringList>

// What a cut-off run of this program leaves behind: the hidden partial copy
// of a move across file systems (in a cell folder or on the desktop), and the
// temporary beside config.json of a save that never finished (where the file
// system has no anonymous temporary files). Only the one instance that holds
// the single-instance name may remove them: another instance's move or save
// may be under way. Each removal is logged; returns the removed paths.
QStringList removeLeftovers();

// Whether a name in a cell folder or on the desktop is that of a partial copy.
bool isPartialCopyName(const QString& name);
