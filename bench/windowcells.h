#pragma once

// What the benchmarks that load and save a window's cells share: the path of
// config.json, emptying the window between rounds, and a cell's nodes as the
// floors' cells are compared with them.

#include "support/widgetstate.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include "nodefloor.h"

#include <QMutexLocker>
#include <QString>
#include <QStringList>

namespace fenrot::bench {

using fenrot::test::WidgetState;

inline QString configPath()
{
    return g_userFilePath + "/" + g_configDirName + "/" + g_configFileName;
}

// Deletes every cell of the window and empties the node maps.
inline void dropCells(Widget* w)
{
    qDeleteAll(WidgetState(*w).xHexagonTreeList());
    WidgetState(*w).xHexagonTreeList().clear();
    QMutexLocker locker(&g_nodeMapMutex);
    g_nodeRealNameMap.clear();
    g_nodeFullPathMap.clear();
}

// The cell's nodes, each its text, place and neighbours (floorNodeLine),
// sorted, as floorCellLines gives a floor's cell.
inline QStringList cellNodeLines(const XHexagonTree* tree)
{
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    QStringList lines;
    for (const XHexagon* node : qAsConst(nodes)) {
        QStringList neighbours;
        for (int side = 1; side <= 6; ++side) {
            const XHexagon* other = node->getBorderNode(side);
            neighbours << (other ? other->getText() : QString());
        }
        lines << floorNodeLine(node->getText(), node->getHeartpos(), neighbours);
    }
    lines.sort();
    return lines;
}

} // namespace fenrot::bench
