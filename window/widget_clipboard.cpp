// Copying and cutting stored files to the clipboard, so that a file manager
// can paste them, and the watch of a cut file: once it is gone from its cell
// folder (pasted elsewhere or deleted) its node leaves the cell; once another
// program takes the clipboard the cut can no longer be pasted and the watch
// ends. A cut file that only got another name, or whose cell folder did, is
// followed: its node keeps it, and the watch and the clipboard name it where
// it lies now, so that a Paste still finds it.

#include "window/widget.h"

#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/clipboardwriter.h"
#include "engine/xfilesystemwatcher.h"
#include "log/xlogmanager.h"
#include "platform/clipboardfile.h"

#include <QFileInfo>
#include <QMimeData>
#include <QReadLocker>

namespace {

// Where path lies after from moved to to; empty when path is neither from
// nor inside it.
QString pathAfterMove(const QString& path, const QString& from, const QString& to)
{
    if (path.isEmpty() || !isPathWithin(path, from, Qt::CaseSensitive)) {
        return QString();
    }
    return to + path.mid(from.size());
}

} // namespace

void Widget::copyFileAction(bool)
{
    writeLog("MyLog Widget::copyFileAction()------:", LogLevel_Normal);
    if (m_pMenuHitNode && m_pMenuHitTree) {
        copyOrCutToClipboard(m_pMenuHitNode, true);
    }
}

void Widget::cutFileAction(bool)
{
    writeLog("MyLog Widget::cutFileAction()------:", LogLevel_Normal);
    if (m_pMenuHitNode && m_pMenuHitTree) {
        copyOrCutToClipboard(m_pMenuHitNode, false);
    }
}

void Widget::copyOrCutToClipboard(XHexagon* node, bool copy)
{
    if (!node) {
        return;
    }
    const QString path = collapseSlashes(node->getFullPath());
    if (!QFileInfo::exists(path) && !isPathExists(path)) {
        writeLog(copy ? "copy node file is not exists! return false break!"
                      : "cut node file is not exist! return false break!",
                 LogLevel_Warning);
        return;
    }
    // A refused write leaves the clipboard to another program: nothing of
    // this one could be pasted, so a cut must not start watching.
    if (!setClipboardFile(path, copy) || copy) {
        return;
    }
    m_strCutFilePath = path;
    if (!m_pFileWatcher || !m_pFileWatcher->setWatchFile(m_strCutFilePath)) {
        writeLog("MyLog Widget::cutFileAction the cut file cannot be watched, its node stays "
                 "when it is pasted elsewhere: " +
                     path,
                 LogLevel_Warning);
        m_strCutFilePath.clear();
    }
}

void Widget::xClipboardChanged(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard || !m_pClipboard) {
        return;
    }
    const QMimeData* data = m_pClipboard->mimeData(QClipboard::Clipboard);
    if (!data) {
        return;
    }
    const QStringList formats = data->formats();
    // An emptied clipboard (a file manager empties it after pasting a cut)
    // and this program's own write keep a pending cut watched.
    if (formats.isEmpty() || isOwnClipboardFormats(formats)) {
        return;
    }
    if (!m_strCutFilePath.isEmpty()) {
        writeLog("MyLog Widget::xClipboardChanged another program took the clipboard, the cut "
                 "is no longer watched: " +
                     m_strCutFilePath,
                 LogLevel_Normal);
    }
    if (m_pFileWatcher) {
        m_pFileWatcher->clearWatchFile();
    }
    m_strCutFilePath.clear();
}

void Widget::xFileChanged(QString path)
{
    if (path != m_strCutFilePath) {
        return;
    }
    m_pFileWatcher->clearWatchFile();
    m_strCutFilePath.clear();

    XHexagon* cutNode = nullptr;
    {
        QReadLocker locker(&m_rwLock);
        cutNode = memberOfFile(path);
    }
    if (!cutNode) {
        return;
    }
    writeLog("MyLog Widget::xFileChanged the cut file is gone, its node leaves its cell: " + path,
             LogLevel_Normal);
    // Released as the menu's release row does; its file being gone, nothing
    // moves, and the node leaves its cell. A release from the menu that moved
    // the file away is queued already: that one takes the node out.
    removeNode(cutNode);
}

void Widget::xFileRenamed(QString from, QString to)
{
    if (from != m_strCutFilePath) {
        return;
    }
    const QString name = getFileNameOfPath(to);
    XHexagon* cutNode = nullptr;
    {
        QReadLocker locker(&m_rwLock);
        cutNode = memberOfFile(from);
        if (cutNode) {
            // The node keeps its file: stored under its new name from now on.
            const QString key = cutNode->getNodeKey();
            if (!getNodeRealName(key).isEmpty()) {
                setNodeRealName(key, name);
            }
            cutNode->setText(name);
            cutNode->setFullPath(to);
        }
    }
    if (!cutNode) {
        m_pFileWatcher->clearWatchFile();
        m_strCutFilePath.clear();
        return;
    }
    writeLog("MyLog Widget::xFileRenamed the cut file got another name, its node keeps it: " +
                 from + " | to:" + to,
             LogLevel_Normal);
    rereadIcon(cutNode, false);
    followMovedFile(from, to);
    saveConfig();
}

void Widget::followMovedFile(const QString& from, const QString& to)
{
    QString held;
    bool copy = true;
    if (platformClipboardFile(&held, &copy)) {
        const QString moved = pathAfterMove(collapseSlashes(held), from, to);
        if (!moved.isEmpty()) {
            setClipboardFile(moved, copy);
        }
    }
    const QString cut = pathAfterMove(m_strCutFilePath, from, to);
    if (cut.isEmpty()) {
        return;
    }
    m_strCutFilePath = cut;
    // The watcher follows a file renamed in its folder by itself.
    if (m_pFileWatcher->watchFile() == cut || m_pFileWatcher->setWatchFile(cut)) {
        writeLog("MyLog Widget::followMovedFile the cut is watched where it lies now: " + cut,
                 LogLevel_Normal);
        return;
    }
    writeLog("MyLog Widget::followMovedFile the cut file cannot be watched where it lies now, "
             "its node stays when it is pasted elsewhere: " +
                 cut,
             LogLevel_Warning);
    m_strCutFilePath.clear();
}

XHexagon* Widget::memberOfFile(const QString& path)
{
    for (XHexagonTree* tree : qAsConst(m_xHexagonTreeList)) {
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        for (XHexagon* node : qAsConst(nodes)) {
            if (!node->isRootNode() && collapseSlashes(node->getFullPath()) == path) {
                return node;
            }
        }
    }
    return nullptr;
}
