/*
 * Each function adds one bool column and two rows, false first, to the data table of the test
 * function being prepared.
 */
#include "support/sharedrows.h"

#include <QtTest>

namespace fenrot::test {

void addPinnedRows()
{
    QTest::addColumn<bool>("pinned");
    QTest::newRow("unpinned") << false;
    QTest::newRow("pinned") << true;
}

void addFileOrFolderRows()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

} // namespace fenrot::test
