// The window's file operations are the engine's file logic.

#include "window/widget.h"

#include "engine/xnodefileops.h"

bool Widget::moveToDir(QString nodeKey, QString fullPath, QString strRootNodeName)
{
    return XNodeFileOps::moveToDir(nodeKey, fullPath, strRootNodeName);
}

bool Widget::moveToDesktop(QString nodeKey, QString fullPath, QString strRootNodeName)
{
    return XNodeFileOps::moveToDesktop(nodeKey, fullPath, strRootNodeName);
}

// Unlike the other forwarders, this one takes the key and path by const reference and passes
// sourceSeen through as given.
bool Widget::releaseToDesktop(const QString& nodeKey, const QString& fullPath,
                              QString strRootNodeName, bool sourceSeen)
{
    return XNodeFileOps::releaseToDesktop(nodeKey, fullPath, strRootNodeName, sourceSeen);
}

bool Widget::moveToMoveAppDir(QString nodeKey, QString fullPath, QString strRootNodeName,
                              QString strNewRootNodeName)
{
    return XNodeFileOps::moveToMoveAppDir(nodeKey, fullPath, strRootNodeName, strNewRootNodeName);
}

// Both keys and both paths go through in the same order, so nodeKey1 pairs with strFile1 and
// nodeKey2 with strFile2.
bool Widget::xSwitchFile(QString nodeKey1, QString nodeKey2, QString strFile1, QString strFile2)
{
    return XNodeFileOps::xSwitchFile(nodeKey1, nodeKey2, strFile1, strFile2);
}

// The destination comes first and the source second, in the engine's order as well.
bool Widget::xMoveFile(QString strTo, QString strFrom)
{
    return XNodeFileOps::xMoveFile(strTo, strFrom);
}

// Like xMoveFile, strTo is the new path and strFrom the old one, with the cell's key in front.
bool Widget::xRenameFile(QString nodeKey, QString strTo, QString strFrom)
{
    return XNodeFileOps::xRenameFile(nodeKey, strTo, strFrom);
}

bool Widget::xDeleteFile(QString nodeKey, QString strPath)
{
    return XNodeFileOps::xDeleteFile(nodeKey, strPath);
}
