#pragma once

#include <QString>

// The file logic of the main window's moves, renames and trashing of the
// files behind nodes; it owns nothing and keeps the node key maps itself.
// Each reports through its result and the log and shows nothing; nothing is
// ever replaced. The three moves and the swap keep the node key maps on the
// file's current name and path after every step.
class XNodeFileOps
{
public:
    XNodeFileOps() = delete;

    static bool moveToDir(QString nodeKey, QString fullPath, QString strRootNodeName);
    static bool moveToDesktop(QString nodeKey, QString fullPath, QString strRootNodeName);
    // moveToDesktop for a caller that has just found the stored file
    // through its links (sourceSeen), so it is not asked about again.
    static bool releaseToDesktop(const QString& nodeKey, const QString& fullPath,
                                 QString strRootNodeName, bool sourceSeen);
    static bool moveToMoveAppDir(QString nodeKey, QString fullPath, QString strRootNodeName,
                                 QString strNewRootNodeName);
    static bool xSwitchFile(QString nodeKey1, QString nodeKey2, QString strFile1, QString strFile2);
    // Moves strFrom into the existing folder strTo under its own name.
    static bool xMoveFile(QString strTo, QString strFrom);
    // Gives strFrom the full path strTo in its own folder; the maps are the caller's.
    static bool xRenameFile(QString nodeKey, QString strTo, QString strFrom);
    // Sends strPath to the trash and drops the key's map entries.
    static bool xDeleteFile(QString nodeKey, QString strPath);
};
