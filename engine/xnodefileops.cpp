// The operations on the files behind nodes: moving a dropped
// desktop file into a cell folder, releasing a stored file to the desktop,
// moving it between cell folders, swapping two stored files, renaming and
// trashing. A clash of names is always solved by first renaming the file
// inside its own folder to a name free in both folders; only then it moves.

#include "engine/xnodefileops.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "engine/xmovejournal.h"
#include "engine/xshfileops.h"
#include "log/xlogmanager.h"
#include "platform/desktopfolders.h"
#include "platform/fileops.h"
#include "platform/pathaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

bool pathExists(const QString& path)
{
    // QFileInfo::exists asks access(2) as isPathExists does, both through
    // links: a path the first does not find, the second does not either,
    // so one question does for both.
    return isPathExists(path);
}

// A stored file or cell folder is journaled before it leaves its place: a
// run cut off before the save that holds the move leaves config.json naming
// the old place, and the next start follows the record. Nothing outside the
// config folder is a stored file. 0 when nothing was recorded.
quint64 journalMove(const QString& from, const QString& to)
{
    if (!isPathWithin(from, configFolderPath(), Qt::CaseSensitive)) {
        return 0;
    }
    return XMoveJournal::recordMove(from, to);
}

// The lines xMoveFile writes on its way to a move that succeeds.
QString moveStartLine(const QString& to, const QString& from)
{
    return "MyLog Widget::xMoveFile strTo: " + to + ":strFrom:" + from;
}

QString movePreLine(const QString& to, const QString& from)
{
    return "xMoveFile pre to:" + to + " | from:" + from;
}

QString moveSuccessLine()
{
    return QStringLiteral("MyLog Widget::xMoveFile  success");
}

// The lines xMoveFile writes for a move of from into the folder to that
// nothing was in the way of, for a move done without it.
void logPlainMove(const QString& to, const QString& from)
{
    writeLog(moveStartLine(to, from), LogLevel_Normal);
    writeLog(movePreLine(collapseSlashes(to), collapseSlashes(from)), LogLevel_Normal);
    writeLog(moveSuccessLine(), LogLevel_Normal);
}

// A move into a folder when nothing is in its way: the source is there
// (through links, as the checks ask) and the folder holds no entry of its
// name. Then the rename that refuses to replace is the whole move, and the
// checks and the free-name search would only have confirmed it. False with
// nothing changed when anything is in the way (the folder missing included);
// the caller then runs the full road. sourceSeen: the caller has just found
// the source through its links.
bool renamedInto(const QString& source, const QString& destination, bool sourceSeen)
{
    const QString from = withoutTrailingSlashes(collapseSlashes(source));
    const QString folder = withoutTrailingSlashes(collapseSlashes(destination));
    if (folder.isEmpty()) {
        return false;
    }
    const QString name = from.mid(from.lastIndexOf(QLatin1Char('/')) + 1);
    const QString to =
        folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
    // A loading memo's answers rule over the file system's: leave those to
    // the full road.
    if (PathProbeMemo::known(from) >= 0 || PathProbeMemo::known(to) >= 0) {
        return false;
    }
    if (!sourceSeen && !platformPathExistsNow(from)) {
        return false;
    }
    const quint64 record = journalMove(from, to);
    if (platformRenameNoReplace(from, to).ok()) {
        return true;
    }
    XMoveJournal::moveFailed(record);
    return false;
}

// Whether the folder dir (ending with "/") lies in the desktop folder. When
// the desktop folder is the home folder itself, as xdg-user-dirs makes it for
// a user who has none, only the home's direct entries count: everything else
// below the home is the user's and not on the desktop.
bool inDesktopFolder(const QString& dir, const QString& desktop)
{
    const QString folder = QDir::cleanPath(desktop);
    if (folder.compare(QDir::cleanPath(QDir::homePath()), Qt::CaseInsensitive) == 0) {
        return QDir::cleanPath(dir).compare(folder, Qt::CaseInsensitive) == 0;
    }
    return isPathWithin(dir, folder, Qt::CaseInsensitive);
}

// Records a finished in-place rename and gives the file system a moment
// before the move that follows.
void recordRename(const QString& nodeKey, const QString& name, const QString& path)
{
    setNodeRealName(nodeKey, name);
    setNodeFullPath(nodeKey, path);
    QThread::msleep(10);
}

// makeValidFullPath gives up by returning a name that is taken in the
// destination; moving then would have to replace something.
bool destinationTaken(const QString& validPath, const QString& operation)
{
    if (!pathExists(validPath)) {
        return false;
    }
    writeLog(operation + " destination name is taken, nothing moved! to:" + validPath,
             LogLevel_Warning);
    return true;
}

} // namespace

bool XNodeFileOps::moveToDir(QString nodeKey, QString fullPath, QString strRootNodeName)
{
    writeLog("MyLog Widget::moveToDir fullPath: " + fullPath +
                 ":strRootNodeName:" + strRootNodeName,
             LogLevel_Normal);
    if (!pathExists(fullPath)) {
        writeLog("moveToDir file is not exists! return false break!", LogLevel_Warning);
        return false;
    }

    const QStringList desktops = platformDesktopFolders();
    const QString dir = getDirOfPath(QDir::cleanPath(fullPath));
    QString lastDesktop;
    bool onDesktop = false;
    for (int i = 0; i < desktops.size(); ++i) {
        const QString& desktop = desktops.at(i);
        writeLog("moveToDir strDesktop [" + QString::number(i) + "] : " + desktop, LogLevel_Normal);
        lastDesktop = desktop;
        if (inDesktopFolder(dir, desktop)) {
            onDesktop = true;
            break;
        }
    }
    if (!onDesktop && fullPath.toUpper().contains(QStringLiteral("/Public/Desktop").toUpper())) {
        onDesktop = true;
    }
    if (onDesktop && isPathWithin(QDir::cleanPath(fullPath), g_userFilePath, Qt::CaseInsensitive)) {
        writeLog("moveToDir file lies in the data root, not on the desktop:" + fullPath,
                 LogLevel_Normal);
        onDesktop = false;
    }
    if (!onDesktop) {
        writeLog("moveToDir notDesktopFile, return true for continue! desktop:" + lastDesktop +
                     " | filepath:" + fullPath,
                 LogLevel_Normal);
        return true;
    }

    strRootNodeName = cellFolderName(strRootNodeName);
    const QString cellDir = configEntryPath(strRootNodeName) + "/";
    // Nothing in the way: the file keeps its name, and the full road would
    // have found the cell folder, renamed nothing and written only its
    // move's lines. A missing folder refuses the rename and is made below.
    const QString presentName = QFileInfo(fullPath).fileName();
    if (isPlainFileName(presentName) &&
        QFileInfo(collapseSlashes(fullPath)).fileName() == presentName) {
        const QString movedPath = collapseSlashes(cellDir + "/" + presentName);
        const QString stagedPath = getDirOfPath(fullPath) + presentName;
        const QString destDir = getDirOfPath(movedPath);
        if (renamedInto(stagedPath, destDir, true)) {
            logPlainMove(destDir, stagedPath);
            setNodeRealName(nodeKey, presentName);
            setNodeFullPath(nodeKey, movedPath);
            return true;
        }
    }

    if (!pathExists(cellDir)) {
        if (QDir().mkdir(cellDir)) {
            writeLog("moveToDir file is not exists, mkdir success! :" + cellDir, LogLevel_Normal);
        } else {
            writeLog("moveToDir dir make error! : " + cellDir, LogLevel_Warning);
        }
    }

    // The folder ends with "/": collapse the joint, so the maps hold a clean path.
    const QString validPath = collapseSlashes(makeValidFullPath(fullPath, cellDir));
    const QString newName = getFileNameOfPath(validPath);
    const QString stagedPath = getDirOfPath(fullPath) + newName;
    if (presentName != newName) {
        writeLog("moveToDir srcFileName need rename! to:" + newName + " | from:" + presentName,
                 LogLevel_Normal);
        if (!xRenameFile(nodeKey, stagedPath, fullPath)) {
            writeLog("moveToDir renameFile Error!", LogLevel_Normal);
            return false;
        }
        recordRename(nodeKey, newName, stagedPath);
    }
    if (destinationTaken(validPath, QStringLiteral("moveToDir"))) {
        return false;
    }

    const QString destDir = getDirOfPath(validPath);
    if (!xMoveFile(destDir, stagedPath)) {
        writeLog("moveToDir xMoveFile error! to:" + destDir + " | from:" + stagedPath,
                 LogLevel_Normal);
        return false;
    }
    setNodeRealName(nodeKey, newName);
    setNodeFullPath(nodeKey, validPath);
    return true;
}

bool XNodeFileOps::moveToDesktop(QString nodeKey, QString fullPath, QString strRootNodeName)
{
    return releaseToDesktop(nodeKey, fullPath, strRootNodeName, false);
}

bool XNodeFileOps::releaseToDesktop(const QString& nodeKey, const QString& fullPath,
                                    QString strRootNodeName, bool sourceSeen)
{
    writeLog("Widget::moveToDesktop strRootNodeName: " + strRootNodeName + ":FullPath:" + fullPath,
             LogLevel_Warning);
    const QString realName = getNodeRealName(nodeKey);
    if (realName.isEmpty()) {
        writeLog("moveToDesktop realFileName is Empty! rootNodeName: " + strRootNodeName +
                     ":FullPath:" + fullPath,
                 LogLevel_Warning);
        return true;
    }

    strRootNodeName = cellFolderName(strRootNodeName);
    const QString source = configEntryPath(strRootNodeName) + "/" + realName;
    if (isPlainFileName(realName)) {
        const QStringList desktops = platformDesktopFolders();
        if (!desktops.isEmpty() && renamedInto(source, desktops.first(), sourceSeen)) {
            // The lines of the full road's move, which would have found the
            // same free name and moved the file the same way.
            logPlainMove(desktops.first(), source);
            removeNodeRealName(nodeKey);
            removeNodeFullPath(nodeKey);
            return true;
        }
    }
    if (!pathExists(source)) {
        writeLog("movetoDesktop srcFile is not exists! return true for continue!" + source,
                 LogLevel_Warning);
        return true;
    }

    const QStringList desktops = platformDesktopFolders();
    if (desktops.isEmpty()) {
        // Nowhere to go: the file stays in its cell and the caller keeps the node.
        writeLog("moveToDesktop no desktop folder! file stays:" + source, LogLevel_Warning);
        return false;
    }
    const QString desktop = desktops.first();

    const QString validPath = makeValidFullPath(source, desktop);
    const QString newName = getFileNameOfPath(validPath);
    const QString stagedPath = getDirOfPath(source) + newName;
    if (realName != newName) {
        writeLog("moveToDesktop srcFileName need rename! to:" + newName + " | from:" + realName,
                 LogLevel_Normal);
        if (!xRenameFile(nodeKey, stagedPath, source)) {
            writeLog("moveToDesktop renameFile error!", LogLevel_Warning);
            return false;
        }
        recordRename(nodeKey, newName, stagedPath);
    }
    if (destinationTaken(validPath, QStringLiteral("moveToDesktop"))) {
        return false;
    }

    if (!xMoveFile(desktop, stagedPath)) {
        writeLog("movetoDesktop xMoveFile error! to:" + validPath + " | from:" + source,
                 LogLevel_Warning);
        return false;
    }
    removeNodeRealName(nodeKey);
    removeNodeFullPath(nodeKey);
    return true;
}

bool XNodeFileOps::moveToMoveAppDir(QString nodeKey, QString fullPath, QString strRootNodeName,
                                    QString strNewRootNodeName)
{
    writeLog(QStringLiteral("MyLog Widget::moveToMoveAppDir: ") +
                 QStringLiteral("将文件从配置文件中的一个文件夹移动到另一个文件夹"),
             LogLevel_Normal);
    writeLog("MyLog Widget::moveToMoveAppDir fullPath: " + fullPath + ":strRootNodeName:" +
                 strRootNodeName + ":strNewRootNodeName:" + strNewRootNodeName,
             LogLevel_Normal);

    strRootNodeName = cellFolderName(strRootNodeName);
    strNewRootNodeName = cellFolderName(strNewRootNodeName);
    if (strRootNodeName == strNewRootNodeName) {
        writeLog("MyLog Widget::moveToMoveAppDir oldRootNodeName and newRootNodeName is same!" +
                     strRootNodeName,
                 LogLevel_Warning);
        return true;
    }

    const QString realName = getNodeRealName(nodeKey);
    if (realName.isEmpty()) {
        writeLog("moveToMoveAppDir realFileName is Empty!", LogLevel_Warning);
        return true;
    }

    const QString oldPath = configEntryPath(strRootNodeName) + "/" + realName;
    writeLog("MyLog moveToMoveAppDir oldFilePath:" + oldPath, LogLevel_Normal);
    if (!pathExists(oldPath)) {
        writeLog("moveToMoveAppDir oldFilePath not exists! return true continue!" + oldPath,
                 LogLevel_Warning);
        return true;
    }

    const QString newDir = configEntryPath(strNewRootNodeName) + "/";
    if (!pathExists(newDir)) {
        if (QDir().mkdir(newDir)) {
            writeLog("moveToMoveAppDir dir is not exists, mkdir success! :" + newDir,
                     LogLevel_Normal);
        } else {
            writeLog("moveToMoveAppDir dir make error!", LogLevel_Normal);
        }
    }
    writeLog("MyLog moveToMoveAppDir strDir:" + newDir, LogLevel_Normal);

    const QString validPath = collapseSlashes(makeValidFullPath(oldPath, newDir));
    const QString newName = getFileNameOfPath(validPath);
    const QString stagedPath = getDirOfPath(oldPath) + newName;
    writeLog("MyLog Widget::moveToMoveAppDir  newFilePath :" + validPath +
                 " | srcNewFileName :" + newName,
             LogLevel_Normal);
    writeLog("MyLog Widget::moveToMoveAppDir  srcNewFilePath :" + getDirOfPath(oldPath) +
                 " | srcNewFullPath :" + stagedPath,
             LogLevel_Normal);
    if (realName != newName) {
        writeLog("MyLog Widget::moveToMoveAppDir  srcNewFullPath to:" + stagedPath +
                     " | oldFilePath from:" + oldPath,
                 LogLevel_Normal);
        if (!xRenameFile(nodeKey, stagedPath, oldPath)) {
            writeLog("moveToMoveAppDir renameFile error!", LogLevel_Normal);
            return false;
        }
        recordRename(nodeKey, newName, stagedPath);
    }
    if (destinationTaken(validPath, QStringLiteral("moveToMoveAppDir"))) {
        return false;
    }

    writeLog("MyLog moveToMoveAppDir xMoveFile strDir:" + newDir +
                 " | srcNewFullPath:" + stagedPath,
             LogLevel_Normal);
    if (!xMoveFile(newDir, stagedPath)) {
        writeLog("moveToMoveAppDir xMoveFile error! to:" + newDir + " | from:" + stagedPath,
                 LogLevel_Warning);
        return false;
    }
    setNodeRealName(nodeKey, newName);
    setNodeFullPath(nodeKey, validPath);
    return true;
}

bool XNodeFileOps::xSwitchFile(QString nodeKey1, QString nodeKey2, QString strFile1,
                               QString strFile2)
{
    writeLog("MyLog Widget::xSwitchFile strFile1: " + strFile1 + ":strFile2:" + strFile2,
             LogLevel_Normal);
    bool bothExist = QFileInfo::exists(strFile1) && QFileInfo::exists(strFile2);
    if (!bothExist) {
        bothExist = isPathExists(strFile1) && isPathExists(strFile2);
    }
    if (!bothExist) {
        writeLog("xSwitchFile file1 or file2 is not exists!", LogLevel_Warning);
        return false;
    }

    const QString dir1 = getDirOfPath(strFile1);
    const QString dir2 = getDirOfPath(strFile2);
    writeLog("MyLog xSwitchFile  strFile1:" + strFile1 + " | strFile2: " + strFile2,
             LogLevel_Normal);
    writeLog("MyLog xSwitchFile  strFilePath1:" + dir1 + " | fromstrFilePath2: " + dir2,
             LogLevel_Normal);

    QString valid1 = makeValidFullPath(strFile1, dir2);
    QString name1 = getFileNameOfPath(valid1);
    QString staged1 = dir1 + name1;
    const QString present1 = QFileInfo(strFile1).fileName();
    writeLog("MyLog xSwitchFile  destFullPath1:" + valid1 + " | srcNewFileName1: " + name1,
             LogLevel_Normal);
    writeLog("MyLog xSwitchFile compare filename:" + present1 + " | srcNewFileName1:" + name1,
             LogLevel_Normal);
    if (present1 != name1) {
        if (!xRenameFile(nodeKey1, staged1, strFile1)) {
            writeLog("xSwitchFile renameFile1 error!", LogLevel_Normal);
            return false;
        }
        recordRename(nodeKey1, name1, staged1);
    }

    // Only now: file 1's new name in dir1 must count as taken for file 2.
    QString valid2 = makeValidFullPath(strFile2, dir1);
    QString name2 = getFileNameOfPath(valid2);
    QString staged2 = dir2 + name2;
    const QString present2 = QFileInfo(strFile2).fileName();
    writeLog("MyLog xSwitchFile  destFullPath2:" + valid2 + " | srcNewFileName2: " + name2,
             LogLevel_Normal);
    writeLog("MyLog xSwitchFile  srcNewFullPath1:" + staged1 + " | srcNewFileName2: " + name2,
             LogLevel_Normal);
    if (present2 != name2) {
        writeLog(" xSwitchFile srcFileName2 need rename! to:" + staged2 + " | from:" + strFile2,
                 LogLevel_Normal);
        if (!xRenameFile(nodeKey2, staged2, strFile2)) {
            writeLog("xSwitchFile renameFile2 error!", LogLevel_Normal);
            return false;
        }
        recordRename(nodeKey2, name2, staged2);
    }

    valid1 = collapseSlashes(valid1);
    name1 = collapseSlashes(name1);
    valid2 = collapseSlashes(valid2);
    name2 = collapseSlashes(name2);
    staged1 = collapseSlashes(staged1);
    staged2 = collapseSlashes(staged2);
    writeLog("MyLog xSwitchFile  xMoveFile strFilePath2:" + dir2 + " | srcNewFullPath1: " + staged1,
             LogLevel_Normal);
    writeLog("MyLog xSwitchFile  xMoveFile strFilePath1:" + dir1 + " | srcNewFullPath2: " + staged2,
             LogLevel_Normal);

    if (destinationTaken(valid1, QStringLiteral("xSwitchFile")) ||
        destinationTaken(valid2, QStringLiteral("xSwitchFile"))) {
        return false;
    }
    if (!xMoveFile(dir2, staged1)) {
        writeLog("xSwitchFile failed! move file1 operate failed!", LogLevel_Warning);
        return false;
    }
    if (xMoveFile(dir1, staged2)) {
        setNodeRealName(nodeKey1, name1);
        setNodeFullPath(nodeKey1, valid1);
        setNodeRealName(nodeKey2, name2);
        setNodeFullPath(nodeKey2, valid2);
        return true;
    }

    // File 2 could not leave its folder: bring file 1 home, so that each
    // file again lies where its node's map entries say.
    const bool recovered = xMoveFile(dir1, valid1);
    writeLog(QStringLiteral("xSwitchFile failed! recover file1 operate! ") +
                 (recovered ? QStringLiteral("true") : QStringLiteral("false")),
             LogLevel_Warning);
    return false;
}

bool XNodeFileOps::xMoveFile(QString strTo, QString strFrom)
{
    writeLog(moveStartLine(strTo, strFrom), LogLevel_Normal);
    if (!pathExists(strFrom)) {
        writeLog("xMoveFile failed, srcFile is not exists!", LogLevel_Normal);
        return false;
    }
    if (!QFileInfo::exists(strTo)) {
        writeLog("===MyLog Widget::xMoveFile failed,toDir is not exists!", LogLevel_Normal);
        return false;
    }
    // A backslash is an ordinary name character here: the paths keep "/".
    strTo = collapseSlashes(strTo);
    strFrom = collapseSlashes(strFrom);
    writeLog(movePreLine(strTo, strFrom), LogLevel_Normal);
    const QString moving = withoutTrailingSlashes(strFrom);
    const quint64 record =
        journalMove(moving, collapseSlashes(strTo + "/" + getFileNameOfPath(moving)));
    if (!XSHMoveFileW(strTo, strFrom)) {
        XMoveJournal::moveFailed(record);
        writeLog("xMoveFile error! to: " + strTo + " | from:" + strFrom, LogLevel_Normal);
        return false;
    }
    writeLog(moveSuccessLine(), LogLevel_Normal);
    return true;
}

bool XNodeFileOps::xRenameFile(QString nodeKey, QString strTo, QString strFrom)
{
    Q_UNUSED(nodeKey);
    writeLog("MyLog Widget::xRenameFile strTo: " + strTo + ":strFrom:" + strFrom, LogLevel_Normal);
    if (!pathExists(strFrom)) {
        writeLog("xRenameFile failed, srcFile is not exists!", LogLevel_Normal);
        return false;
    }
    strTo = collapseSlashes(strTo);
    strFrom = collapseSlashes(strFrom);
    const quint64 record = journalMove(strFrom, strTo);
    if (!XSHRenameFileW(strTo, strFrom)) {
        XMoveJournal::moveFailed(record);
        writeLog("renameFile error! to: " + strTo + ":error:" + "0", LogLevel_Normal);
        return false;
    }
    return true;
}

bool XNodeFileOps::xDeleteFile(QString nodeKey, QString strPath)
{
    writeLog("MyLog Widget::xDeleteFile strPath: " + strPath, LogLevel_Normal);
    if (!pathExists(strPath)) {
        writeLog("xDeleteFile failed, file is not exisit!", LogLevel_Normal);
        return false;
    }
    if (QFileInfo(strPath).isDir()) {
        const QStringList entries = QDir(strPath).entryList();
        for (const QString& entry : entries) {
            writeLog("===MyLog Widget::xDeleteFile----: " + QFileInfo(entry).absoluteFilePath(),
                     LogLevel_Normal);
        }
    }
    writeLog("xDeleteFile file----strPath: " + strPath, LogLevel_Normal);
    writeLog("===xDeleteFile file----strLen: " + QStringLiteral("len:") +
                 QString::number(strPath.size()),
             LogLevel_Normal);
    if (!XSHDeleteFileW(strPath)) {
        writeLog("deleteFile error! file: " + strPath, LogLevel_Normal);
        return false;
    }
    removeNodeRealName(nodeKey);
    removeNodeFullPath(nodeKey);
    return true;
}
