#pragma once

// What the benchmarks that load and save a window's cells share: the path of
// config.json and emptying the window between rounds.

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include <QMutexLocker>
#include <QString>

namespace fenrot::bench {

inline QString configPath()
{
    return g_userFilePath + "/" + g_configDirName + "/" + g_configFileName;
}

// Deletes every cell of the window and empties the node maps.
inline void dropCells(Widget* w)
{
    qDeleteAll(w->m_xHexagonTreeList);
    w->m_xHexagonTreeList.clear();
    QMutexLocker locker(&g_nodeMapMutex);
    g_nodeRealNameMap.clear();
    g_nodeFullPathMap.clear();
}

} // namespace fenrot::bench
