// The right-click menu and the cell commands behind its rows: a new cell at
// the cursor, renaming a cell (the field over its root, down to the folder),
// pinning, the opacity of a cell, and the hand-over of dissolving and
// releasing.

#include "window/widget.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xlineedit.h"
#include "dialogs/xmsgbox.h"
#include "dialogs/xqmenu.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "platform/pathaccess.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QReadLocker>
#include <QWidgetAction>

namespace {

// The longest name a folder can have here, in bytes of its UTF-8 form.
const int kMaxFolderNameBytes = 255;

// Names that cannot be a cell's folder of its own: the folder of the nodes of
// cells without a named root, the configuration file beside the cell folders,
// the folder itself and its parent, and names too long for the file system.
bool isReservedCellName(const QString& name)
{
    return name == g_recycleDirName || name == g_configFileName || name == QLatin1String(".") ||
           name == QLatin1String("..") || name.toUtf8().size() > kMaxFolderNameBytes;
}

void logBlankOrDot(int position, const QString& name)
{
    writeLog("MyLog last of name contains ." + QString::number(position) + "strName:" + name,
             LogLevel_Warning);
}

// The box that refuses a name takes the focus from the field, whose focus
// loss reports the end of the same edit again; that report shows no second box.
bool g_bRefusalBoxOpen = false;

void showRefusal(QWidget* parent)
{
    g_bRefusalBoxOpen = true;
    XMsgBox box(parent, QStringLiteral("同名节点己存在！"), 2);
    box.exec();
    g_bRefusalBoxOpen = false;
}

void removeAt(QString& name, int position)
{
    logBlankOrDot(position, name);
    name.remove(position, 1);
    logBlankOrDot(position, name);
}

} // namespace

void Widget::contextMenuEvent(QContextMenuEvent*)
{
    if (XNodeFileManager::isBusy()) {
        writeLog("contextMenuEvent is busy!", LogLevel_Normal);
        return;
    }
    // Held until the menu has closed, so that the worker links or unlinks
    // nothing while the menu and its commands look at the cells.
    QReadLocker locker(&m_rwLock);
    m_pMenuHitNode = nullptr;
    m_pMenuHitTree = nullptr;
    const QPointF p = mapFromGlobal(QCursor::pos());
    int index = 0;
    for (; index < m_xHexagonTreeList.size(); ++index) {
        XHexagonTree* tree = m_xHexagonTreeList.at(index);
        if (XHexagon* node = tree->hitNode(p)) {
            m_pMenuHitTree = tree;
            m_pMenuHitNode = node;
            break;
        }
    }
    if (!m_pMenuHitNode || !m_pMenu) {
        return;
    }
    // The worker changes the list only under the write lock, which the read
    // side held here keeps out; every other reader runs on this thread.
    if (index != 0) {
        m_xHexagonTreeList.move(index, 0);
        update();
    }

    addMenuRows();
    const bool isRoot = m_pMenuHitNode->isRootNode();
    m_pMenu->setNewNodeActionVisible(true);
    m_pMenu->m_pNewNodeAction->setEnabled(true);
    const bool showOpacity = isRoot || !m_pMenuHitTree->hasRootNode();
    m_pMenu->setOpacityActionVisible(showOpacity);
    if (showOpacity) {
        m_pMenu->setOpacityValue(m_pMenuHitNode->getBackgroundOpacity());
    }
    m_pMenu->setRenameNodeActionVisible(isRoot);
    m_pMenu->setLockMoveNodeTreeActionText(
        m_pMenuHitTree->isLockmove() ? QStringLiteral("解除固定") : QStringLiteral("固定于此"));
    m_pMenu->setLockMoveNodeTreeActionVisible(isRoot);
    m_pMenu->setRemoveNodeActionText(isRoot ? QStringLiteral("解散收纳格")
                                            : QStringLiteral("释放到桌面"));
    m_pMenu->setCopyFileActionVisible(!isRoot);
    m_pMenu->setCutFileActionVisible(!isRoot);
    m_pMenu->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    ++m_nMenuLoops;
    m_pMenu->exec(QCursor::pos());
    --m_nMenuLoops;
    locker.unlock();
    if (m_nMenuLoops == 0 && m_bCloseAfterMenu) {
        // Asked for while the menu ran: the close order runs from the
        // window's own loop, with the lock free.
        m_bCloseAfterMenu = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void Widget::newNodeAction(bool)
{
    writeLog(QStringLiteral("MyLog Widget::newNodeAction() :") + QStringLiteral("新建收纳格"),
             LogLevel_Normal);
    if (!m_pMenuHitNode) {
        return;
    }
    XHexagon* node = newNode();
    m_pMenuHitNode = node;
    writeLog("MyLog Widget::renameNode()-----", LogLevel_Normal);
    renameNode(node);
}

XHexagon* Widget::newNode()
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    XHexagonTree* tree = createTree(QString(), p, true);
    raiseTree(tree);
    emit sigSaveConfig();
    return tree->getRootNode();
}

void Widget::raiseTree(XHexagonTree* tree)
{
    // The read side, as createTree takes it: the worker changes the list only
    // under the write lock, and the open menu may hold the read side already.
    QReadLocker locker(&m_rwLock);
    for (int i = 0; i < m_xHexagonTreeList.size(); ++i) {
        if (m_xHexagonTreeList.at(i) == tree) {
            m_xHexagonTreeList.move(i, 0);
            return;
        }
        update();
    }
}

void Widget::renameNode(bool)
{
    writeLog("MyLog Widget::renameNode()-----", LogLevel_Normal);
    renameNode(m_pMenuHitNode);
}

void Widget::renameNode(XHexagon* node)
{
    if (!node || !node->isRootNode()) {
        return;
    }
    writeLog("MyLog Widget::renameNode()-----" + node->getText(), LogLevel_Normal);
    if (checkNodeFilesUsable(node, QStringLiteral("重命名失败,有文件正在使用中"))) {
        return;
    }
    m_pEditNode = node;
    // A band 20 pixels high, centred in the inner square, across the inner
    // rectangle less 2 pixels each side.
    const QRect square = node->getInnerSquareRect().toRect();
    const QRect inner = node->getInnerRect().toRect();
    const int top = square.top() + (square.bottom() - square.top() - 19) / 2;
    const QRect field(QPoint(inner.left() + 2, top), QPoint(inner.right() - 2, top + 19));
    // The window takes the keyboard, or the typing would go to whichever
    // window had it: a right-click or the host's request does not move it.
    activateWindow();
    showNodeEdit(field, node->getText());
    emit sigSaveConfig();
}

void Widget::nodeEditReturnPressed()
{
    writeLog("editReturnPressed", LogLevel_Normal);
    m_pNodeEdit->hide();
}

void Widget::editFocusOut(QFocusEvent*)
{
    m_pNodeEdit->hide();
    m_pEditNode = nullptr;
}

void Widget::nodeEditEditingFinished()
{
    writeLog(QStringLiteral("MyLog Widget::nodeEditEditingFinished() :") +
                 QStringLiteral("重命名操作") + "|",
             LogLevel_Normal);
    if (!m_pEditNode) {
        writeLog("MyLog editingFinished editCtrl is NULL!", LogLevel_Warning);
        return;
    }
    if (g_bRefusalBoxOpen) {
        return;
    }
    XHexagon* node = m_pEditNode;

    // Characters no folder name may hold are dropped, not refused.
    QString name = m_pNodeEdit->text();
    for (const QChar c : QStringLiteral("\\/:*?\"<>|\r\n")) {
        name.remove(c);
    }
    const QString old = node->getText();
    if (name == old) {
        writeLog("editChanged node name new name equal old name!", LogLevel_Warning);
        return;
    }
    writeLog("MyLog Widget::nodeEditEditingFinished() rename:" + name + "|strOldNodeName:|" + old,
             LogLevel_Warning);
    if (name.count(QLatin1Char(' ')) == name.size()) {
        writeLog("strName all is space:" + name, LogLevel_Warning);
        return;
    }
    while (name.startsWith(QLatin1Char(' '))) {
        removeAt(name, 0);
    }
    while (name.endsWith(QLatin1Char(' '))) {
        removeAt(name, name.size() - 1);
    }
    if (name.count(QLatin1Char('.')) == name.size()) {
        writeLog("strName all is ." + name, LogLevel_Warning);
        return;
    }
    while (name.endsWith(QLatin1Char('.'))) {
        removeAt(name, name.size() - 1);
    }
    writeLog("MyLog Widget::nodeEditEditingFinished()  end strName:" + name, LogLevel_Warning);
    if (name.isEmpty()) {
        writeLog("editChanged node name cann't be empty!", LogLevel_Warning);
        return;
    }

    const QString dir = configEntryPath(name) + "/";
    if (isReservedCellName(name)) {
        writeLog("editChanged rename nodeName cannot name a cell folder!:" + dir, LogLevel_Warning);
        showRefusal(this);
        return;
    }
    if (QDir(dir).exists()) {
        bool taken = false;
        {
            QReadLocker locker(&m_rwLock);
            for (XHexagonTree* tree : qAsConst(m_xHexagonTreeList)) {
                if (tree->hasRootNode() && tree->getRootNodeName() == name) {
                    taken = true;
                    break;
                }
            }
        }
        // A folder that no cell names is taken all the same unless it is the
        // cell's own under another spelling: a cell that took over a stranger
        // folder would leave its files behind in its old one.
        if (!taken && !platformSameFile(dir, configEntryPath(old))) {
            taken = true;
        }
        if (taken) {
            writeLog("editChanged rename nodeName dir is exists!:" + dir, LogLevel_Warning);
            showRefusal(this);
            return;
        }
        node->setText(name);
        node->update();
        writeLog("editingFinished Rename, list not find this node but has this dir name, so use "
                 "this node name! name: " +
                     name,
                 LogLevel_Normal);
        emit sigSaveConfig();
        m_pEditNode = nullptr;
        return;
    }

    if (renameDir(node->getNodeKey(), node->getFullPath(), old, name)) {
        node->setText(name);
        node->update();
        writeLog("MyLog editingFinished Rename node success! name: " + name, LogLevel_Normal);
        emit sigSaveConfig();
        m_pEditNode = nullptr;
    } else {
        node->setText(old);
        writeLog("renameNode Error! to:" + name + " | from:" + old, LogLevel_Normal);
    }
}

bool Widget::renameDir(QString nodeKey, QString fullPath, QString oldName, QString newName)
{
    writeLog("MyLog Widget::renameDir fullPath: " + fullPath + ":" + oldName + ":" + newName,
             LogLevel_Normal);
    const QString base = configFolderPath();
    const QString oldPath = base + "/" + oldName;
    const QString newPath = base + "/" + newName;
    // Nothing is made when the old folder is missing: a new, empty folder
    // would turn into a stray cell at the next start.
    if (!QFileInfo(oldPath).isDir()) {
        writeLog("renameDir oldNamePath is not Dir! : " + oldPath, LogLevel_Warning);
        return false;
    }
    if (oldPath == newPath) {
        writeLog("oldNamePath and newNamePath is Same!", LogLevel_Normal);
        return true;
    }
    if (QFileInfo(newPath).isDir()) {
        writeLog("renameDir newNamePath dir is exists! : " + newPath, LogLevel_Warning);
        return false;
    }
    if (!xRenameFile(nodeKey, newPath, oldPath)) {
        writeLog("renameDir xRenameFile error! to:" + newPath + " | from:" + oldPath,
                 LogLevel_Warning);
        return false;
    }
    setNodeRealName(nodeKey, newName);
    setNodeFullPath(nodeKey, newPath);
    // The members' files moved with their folder; a path left naming the old
    // one would open, copy or release nothing.
    const QString from = collapseSlashes(oldPath);
    const QString to = collapseSlashes(newPath);
    followMovedFile(from, to);
    QReadLocker locker(&m_rwLock);
    for (XHexagonTree* tree : qAsConst(m_xHexagonTreeList)) {
        XHexagon* root = tree->getRootNode();
        if (!root || root->getNodeKey() != nodeKey) {
            continue;
        }
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        for (XHexagon* node : qAsConst(nodes)) {
            const QString path = collapseSlashes(node->getFullPath());
            if (node != root && path != from && isPathWithin(path, from, Qt::CaseSensitive)) {
                node->setFullPath(to + path.mid(from.size()));
            }
        }
        break;
    }
    return true;
}

void Widget::lockMoveNodeTreeAction(bool)
{
    if (!m_pMenuHitNode || !m_pMenuHitTree) {
        return;
    }
    m_pMenuHitTree->setLockmove(!m_pMenuHitTree->isLockmove());
    emit sigSaveConfig();
}

void Widget::removeNodeAction(bool)
{
    writeLog("MyLog Widget::removeNodeAction()------:", LogLevel_Normal);
    if (!m_pMenuHitNode || !m_pMenuHitTree) {
        return;
    }
    const QString message = m_pMenuHitNode->isRootNode()
                                ? QStringLiteral("解散收纳格失败,有文件正在使用中")
                                : QStringLiteral("节点释放到桌面失败,有文件正在使用中");
    if (!checkNodeFilesUsable(m_pMenuHitNode, message)) {
        removeNode(m_pMenuHitNode);
    }
}

void Widget::sltSetBackgroundOpacity(qreal opacity)
{
    XHexagon* node = m_pMenuHitNode;
    if (!node) {
        return;
    }
    if (node->isRootNode()) {
        qDebug() << "Widget::sltSetBackgroundOpacity----" << node->getText();
        node->setBackgroundOpacity(opacity);
    }
    {
        QReadLocker locker(&m_rwLock);
        QList<XHexagon*> nodes;
        node->getNodeList(nodes);
        for (XHexagon* member : qAsConst(nodes)) {
            member->setBackgroundOpacity(opacity);
        }
    }
    saveConfig();
}
