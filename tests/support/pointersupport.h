#pragma once

// Shared by the pointer tests: where their cells stand, and the saves a
// member drag queued.

#include <QByteArray>
#include <QPoint>

namespace fenrot::test {

const QPoint kCellA(300, 300);
const QPoint kCellB(700, 300);
const QByteArray kSaveJob = "MyLog XNodeFileManager::appendItem:OType_SaveConfigJson";

// The saves a member drag's release queued itself: the delete job of the
// drag's copy asks for one more through the queued save request.
int releaseSaves(const QByteArray& log);

} // namespace fenrot::test
