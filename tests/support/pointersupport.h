#pragma once

// Shared by the pointer tests: cells made from desktop files, waiting for the
// file engine, and counting what the log says.

#include "support/logreader.h"
#include "support/testenv.h"
#include "support/testpaths.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QDir>

namespace fenrot::test {

const QPointF kCellA(300, 300);
const QPointF kCellB(700, 300);
const QByteArray kSaveJob = "MyLog XNodeFileManager::appendItem:OType_SaveConfigJson";

// The saves a member drag's release queued itself: the delete job of the
// drag's copy asks for one more through the queued save request.
inline int releaseSaves(const QByteArray& log)
{
    return countOf(log, kSaveJob) - countOf(log, "MyLog Widget::xsaveConfig() saveConfig");
}

// Until no file job is queued or running, the save requests queued on the
// way included.
inline void waitIdle()
{
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(!XNodeFileManager::isBusy(), 20000);
}

// A cell at centre whose members are made from files put on the desktop, so
// they move into the cell's folder; appended to the window's cells.
inline XHexagonTree* makeCell(Widget* window, const QString& name, QPointF centre,
                              const QStringList& files)
{
    QDir(cellDir(name)).removeRecursively();
    auto* tree = new XHexagonTree(name, window, centre);
    window->m_xHexagonTreeList.append(tree);
    for (const QString& file : files) {
        const QString path = TestEnv::instance().desktopDir() + "/" + file;
        writeFile(path, file.toUtf8());
        if (!window->addNode(tree->getRootNode(), path)) {
            qWarning("the member %s was not added", qPrintable(file));
        }
    }
    // The adds' save requests, before a test counts its own.
    QCoreApplication::processEvents();
    waitIdle();
    return tree;
}

inline XHexagon* memberNamed(XHexagonTree* tree, const QString& text)
{
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    for (XHexagon* node : qAsConst(nodes)) {
        if (node->getText() == text) {
            return node;
        }
    }
    return nullptr;
}

} // namespace fenrot::test
