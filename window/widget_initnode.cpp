// The first run's starting cells: one cell per list the guide handed over,
// its items moved in by ordinary file jobs, exactly as dropped files are.

#include "window/widget.h"

#include "cells/xhexagontree.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"

#include <QReadLocker>

// This only records the list; no cell or job is made until runInitNode walks m_xInitNodeList.
void Widget::addInitNode(QString name, QStringList files, int x, int y, bool flag)
{
    XInitNode node;
    node.name = name;
    node.files = files;
    node.x = x;
    node.y = y;
    node.flag = flag;
    m_xInitNodeList.append(node);
}

void Widget::runInitNode()
{
    writeLog(QStringLiteral("MyLog Widget::runInitNode()!"), LogLevel_Normal);
    for (const XInitNode& init : qAsConst(m_xInitNodeList)) {
        // A list with no files makes no cell at all.
        if (init.files.isEmpty()) {
            continue;
        }
        XHexagonTree* tree = nullptr;
        {
            QReadLocker locker(&m_rwLock);
            for (XHexagonTree* candidate : qAsConst(m_xHexagonTreeList)) {
                if (candidate->getRootNodeName() == init.name) {
                    tree = candidate;
                    break;
                }
            }
        }
        // An existing cell with that root name is reused, and its x, y and flag are then ignored.
        if (!tree) {
            tree = createTree(init.name, QPoint(init.x, init.y), init.flag);
        }
        XHexagon* root = tree ? tree->getRootNode() : nullptr;
        // If createTree gave no cell, or the cell has no root, the list's files are skipped.
        if (!root) {
            continue;
        }
        for (const QString& path : init.files) {
            if (path.isEmpty()) {
                continue;
            }
            // Each path becomes one job aimed at the root and is handed to XNodeFileManager, which
            // runs it later; this code never deletes it.
            auto* item = new XFileThreadItem(this, OType_DropAddNode);
            item->srcFullPath = path;
            item->hitNode = root;
            XNodeFileManager::appendItem(item);
        }
    }
}
