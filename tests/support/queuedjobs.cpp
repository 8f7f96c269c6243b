#include "support/queuedjobs.h"

#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"

#include <QMutexLocker>

namespace fenrot::test {

// Counts entries of g_fileThreadItemList matching both job type and node pointer, holding
// g_fileThreadMutex so no other holder of that mutex changes the list during the walk.
int queuedJobs(const XHexagon* node, int oType)
{
    QMutexLocker locker(&g_fileThreadMutex);
    int count = 0;
    for (const XFileThreadItem* item : qAsConst(g_fileThreadItemList)) {
        count += item->oType == oType && item->hitNode == node;
    }
    return count;
}

} // namespace fenrot::test
