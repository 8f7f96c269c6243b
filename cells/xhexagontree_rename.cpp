/*
 * Renames the cell's root node after stripping characters that file names cannot hold, refusing an
 * empty result and, when asked, a name whose configuration folder already exists.
 */
#include "cells/xhexagontree.h"

#include "cells/datarootpaths.h"
#include "cells/xhexagon.h"
#include "log/xlogmanager.h"

#include <QDir>

bool XHexagonTree::renameRootNode(QString name, bool checkDir)
{
    if (!hasRootNode()) {
        return false;
    }
    // Each listed character is removed wherever it appears, so "a/b" becomes "ab".
    for (const QChar c : QStringLiteral("\\/:*?\"<>|")) {
        name.remove(c, Qt::CaseSensitive);
    }
    if (name.isEmpty()) {
        writeLog("renameRootName: node name cann't be empty!", LogLevel_Warning);
        return false;
    }
    // Tested with the cleaned name: that is the folder the cell would use.
    if (checkDir && QDir(configEntryPath(name) + "/").exists()) {
        writeLog("renameRootNode: rename nodeName idr is exists!", LogLevel_Warning);
        return false;
    }
    m_pRootNode->setText(name);
    return true;
}
