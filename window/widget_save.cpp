// Writing config.json after every change, and when the file engine stops.

#include "window/widget.h"

#include "cells/datarootpaths.h"
#include "cells/pathhelpers.h"
#include "engine/xfilethreaditem.h"
#include "engine/xmovejournal.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "platform/regularfile.h"
#include "window/xconfigdocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QReadLocker>

namespace {

// A copy of a config.json that did not load whole, kept beside the backups in
// the logs folder before a save replaces it.
void keepUnloadedConfig(const QString& reason)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/logs";
    if (!QDir(dir).exists()) {
        QDir().mkdir(dir);
    }
    const QString target = makeUniqueFilePath(
        dir + "/config" + QDateTime::currentDateTime().toString("yyyy_MM_dd__HH_mm") +
        "_unloaded.json");
    // Only a regular file is copied: a FIFO would hold up the save, a device
    // would fill the disk.
    if (!platformIsRegularFile(configFilePath())) {
        writeLog("configJson did not load whole (" + reason +
                     "), it is no regular file and no copy is kept before saving",
                 LogLevel_Warning);
        return;
    }
    if (QFile::copy(configFilePath(), target)) {
        writeLog("configJson did not load whole (" + reason +
                     "), kept a copy before saving: " + target,
                 LogLevel_Warning);
    } else {
        writeLog("configJson did not load whole (" + reason +
                     "), its copy failed, it is replaced all the same: " + target,
                 LogLevel_Critical);
    }
}

} // namespace

void Widget::stopFileEngine()
{
    // The job in hand runs to its end; the newest queued save is written.
    XNodeFileManager::releaseInstance();
    // Stopped amid a burst of drops, the cell still owes its layout: the
    // save above had it unfinished.
    if (endDropBurst()) {
        m_bSaveDue = true;
    }
    if (!m_bSaveDue.exchange(false)) {
        return;
    }
    // The last job changed the cells after the last save had built its text
    // (its own save request was still on its way): the cells are written as
    // they are now, on this thread, the worker being gone.
    writeLog("MyLog Widget::stopFileEngine: saving the cells as the last file job left them",
             LogLevel_Normal);
    const quint64 mark = XMoveJournal::mark();
    if (XFileThreadItem::writeConfigFile(buildConfigJson())) {
        XMoveJournal::savedUpTo(mark);
    }
}

void Widget::saveConfig()
{
    if (!m_strConfigLoadFailure.isEmpty()) {
        keepUnloadedConfig(m_strConfigLoadFailure);
        m_strConfigLoadFailure.clear();
    }
    // The job carries no text: it takes the cells as they are when it starts,
    // so the saves of a burst of changes build the text once, for the newest
    // of them (XNodeFileManager::appendItem).
    m_bSaveDue = true;
    XNodeFileManager::appendItem(new XFileThreadItem(this, OType_SaveConfigJson));
}

QByteArray Widget::buildConfigJson()
{
    QReadLocker locker(&m_rwLock);
    m_bSaveDue = false;
    return XConfigDocument::toJson(m_xHexagonTreeList);
}

bool Widget::tryBuildConfigJson(QByteArray* text)
{
    // The worker reads the cells only under the lock held for writing.
    if (!m_rwLock.tryLockForWrite()) {
        return false;
    }
    m_bSaveDue = false;
    *text = XConfigDocument::toJson(m_xHexagonTreeList);
    m_rwLock.unlock();
    return true;
}

void Widget::xsaveConfig()
{
    writeLog("MyLog Widget::xsaveConfig() saveConfig --->OType_SaveConfigJson ", LogLevel_Normal);
    saveConfig();
}
