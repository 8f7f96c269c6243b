#include "engine/xnodefilemanager.h"

#include "cells/datarootpaths.h"
#include "engine/xbusyprompt.h"
#include "engine/xfilethreaditem.h"
#include "engine/xthreadengine.h"
#include "log/xlogmanager.h"

#include <QDir>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

XNodeFileManager* g_nodeFileManager = nullptr;
QList<XFileThreadItem*>& g_fileThreadItemList = *new QList<XFileThreadItem*>;
QMutex& g_fileThreadMutex = *new QMutex;
QWaitCondition& g_fileThreadWaitCondition = *new QWaitCondition;
std::atomic<bool> g_fileEngineBusy{false};

namespace {

QString appendLine(int type)
{
    switch (type) {
    case OType_SaveConfigJson:
        return QStringLiteral("MyLog XNodeFileManager::appendItem:OType_SaveConfigJson");
    case OType_DropAddNode:
        return QStringLiteral("MyLog XNodeFileManager::appendItem:OType_DropAddNode");
    case OType_SafeDeleteNode:
        return QStringLiteral("MyLog XNodeFileManager::appendItem:OType_SafeDeleteNode");
    case OType_SafeExitProcess:
        return QStringLiteral("MyLog XNodeFileManager::appendItem:OType_SafeExitProcess");
    default:
        return QString();
    }
}

// A save of the same window that waits in the queue has written nothing yet:
// the newer one takes its place there, so a burst of changes writes the file
// once (in a long burst once every kSaveLagMs), with the newest cells, and no
// other job moves. The caller holds
// g_fileThreadMutex. Returns whether item took a queued save's place.
bool replaceQueuedSave(XFileThreadItem* item)
{
    if (item->oType != OType_SaveConfigJson) {
        return false;
    }
    // Asked from the back: a save waits behind the jobs that asked for it,
    // and a dissolve queues hundreds of those first; at most one save of a
    // window waits, since each newer one takes its place.
    for (int i = g_fileThreadItemList.size() - 1; i >= 0; --i) {
        XFileThreadItem*& queued = g_fileThreadItemList[i];
        if (queued->oType == OType_SaveConfigJson && queued->parentWnd == item->parentWnd) {
            delete queued;
            queued = item;
            return true;
        }
    }
    return false;
}

// How far config.json may fall behind the jobs of a burst: a save waiting
// behind them is taken first once the last save, or the burst's start, is
// this long ago.
const qint64 kSaveLagMs = 500;

std::atomic<XBusyPrompt*> g_busyPrompt{nullptr};

} // namespace

XNodeFileManager::XNodeFileManager(QObject* parent) : QObject(parent)
{
    m_sinceSave.start();
    const QString dir = configFolderPath() + "/";
    if (!QDir(dir).exists() && !QDir().mkdir(dir)) {
        writeLog("node config dir make error!", LogLevel_Normal);
    }
}

XNodeFileManager::~XNodeFileManager()
{
    if (m_pThreadEngine) {
        // The job in hand runs to its end; a sleeping worker leaves at once.
        m_pThreadEngine->stop();
        m_pThreadEngine->wait();
        // A save beside the burst, if the worker was not waiting for it yet,
        // ends before the newest queued one is written.
        finishSaveAside();
        delete m_pThreadEngine;
        m_pThreadEngine = nullptr;
    }
    QList<XFileThreadItem*> queued;
    {
        QMutexLocker locker(&g_fileThreadMutex);
        queued.swap(g_fileThreadItemList);
    }
    // Dropping the queue must not drop the newest configuration: a change
    // made right before closing would be lost with it.
    for (auto it = queued.crbegin(); it != queued.crend(); ++it) {
        if ((*it)->oType == OType_SaveConfigJson) {
            writeLog("MyLog XNodeFileManager teardown: writing the newest queued config.json",
                     LogLevel_Normal);
            (*it)->run();
            break;
        }
    }
    qDeleteAll(queued);
    if (g_nodeFileManager == this) {
        g_nodeFileManager = nullptr;
    }
}

XNodeFileManager* XNodeFileManager::instance(QObject* parent)
{
    if (!g_nodeFileManager) {
        g_nodeFileManager = new XNodeFileManager(parent);
    }
    return g_nodeFileManager;
}

bool XNodeFileManager::isBusy()
{
    return g_fileEngineBusy.load();
}

void XNodeFileManager::releaseInstance()
{
    delete g_nodeFileManager;
    g_nodeFileManager = nullptr;
}

void XNodeFileManager::appendItem(XFileThreadItem* item)
{
    if (!item) {
        return;
    }
    XNodeFileManager* manager = instance(nullptr);
    if (!manager->m_pThreadEngine) {
        manager->m_pThreadEngine = new XThreadEngine;
        manager->m_pThreadEngine->start(QThread::InheritPriority);
    }
    QMutexLocker locker(&g_fileThreadMutex);
    const QString line = appendLine(item->oType);
    if (!line.isEmpty()) {
        writeLog(line, LogLevel_Normal);
    }
    if (!replaceQueuedSave(item)) {
        g_fileThreadItemList.append(item);
    }
    if (XBusyPrompt* prompt = g_busyPrompt.load()) {
        prompt->postShow(QStringLiteral("正在进行文件操作..."));
    }
    g_fileEngineBusy = true;
    g_fileThreadWaitCondition.wakeAll();
}

void XNodeFileManager::setBusyPrompt(XBusyPrompt* prompt)
{
    g_busyPrompt = prompt;
}

XBusyPrompt* XNodeFileManager::busyPrompt()
{
    return g_busyPrompt.load();
}

void XNodeFileManager::settleWindowSaves(const XFileJobHost* window,
                                         const std::function<QByteArray()>& build)
{
    auto takesText = [window](const XFileThreadItem* item) {
        return item && item->oType == OType_SaveConfigJson && item->parentWnd == window &&
               item->configJson.isEmpty();
    };
    // The worker's job and the save beside the burst.
    auto inHand = [takesText]() {
        QList<XFileThreadItem*> items;
        if (g_nodeFileManager) {
            for (XFileThreadItem* item :
                 {g_nodeFileManager->m_pItemInHand, g_nodeFileManager->m_pSaveAsideItem}) {
                if (takesText(item)) {
                    items << item;
                }
            }
        }
        return items;
    };
    {
        QMutexLocker locker(&g_fileThreadMutex);
        if (inHand().isEmpty() &&
            std::none_of(g_fileThreadItemList.cbegin(), g_fileThreadItemList.cend(), takesText)) {
            return;
        }
    }
    const QByteArray text = build();
    QMutexLocker locker(&g_fileThreadMutex);
    for (XFileThreadItem* item : qAsConst(g_fileThreadItemList)) {
        if (takesText(item)) {
            item->setConfigJson(text);
            item->parentWnd = nullptr;
        }
    }
    for (XFileThreadItem* item : inHand()) {
        item->answerWindowText(text);
    }
}

int XNodeFileManager::nextJobIndex() const
{
    // A burst's one save waits at its end, but not for ever: a process killed
    // amid a long burst must leave a file that lacks only its last moment.
    // The save takes the cells as they are when it runs, so written early it
    // holds everything done so far. One save at a time runs beside the burst.
    if (g_fileThreadItemList.size() < 2 || m_pSaveAsideItem || m_sinceSave.elapsed() < kSaveLagMs) {
        return 0;
    }
    // From the back: a save waits behind the jobs that asked for it.
    for (int i = g_fileThreadItemList.size() - 1; i > 0; --i) {
        if (g_fileThreadItemList.at(i)->oType == OType_SaveConfigJson) {
            return i;
        }
    }
    return 0;
}

XFileThreadItem* XNodeFileManager::popFrontThreadItem()
{
    QMutexLocker locker(&g_fileThreadMutex);
    if (g_fileThreadItemList.isEmpty()) {
        m_bFoundQueueEmpty = true;
        return nullptr;
    }
    if (m_bFoundQueueEmpty) {
        // A burst begins: its changes are what the next save is due for.
        m_bFoundQueueEmpty = false;
        m_sinceSave.restart();
    }
    const int index = nextJobIndex();
    if (index > 0) {
        writeLog("MyLog XNodeFileManager::popFrontThreadItem: config.json is due, saved ahead of " +
                     QString::number(index) + " queued jobs",
                 LogLevel_Normal);
        // Its text and its write (a sync of the whole file) grow with the
        // cells: on the worker's road they would hold up every job behind
        // it, once each half second of the burst. Beside it they do not.
        XFileThreadItem* save = g_fileThreadItemList.takeAt(index);
        writeLog("MyLog XNodeFileManager::popFrontThreadItem :" + QString::number(save->oType),
                 LogLevel_Normal);
        if (m_pSaveAside) {
            // The last one has ended (m_pSaveAsideItem is null), and its
            // thread no longer needs the mutex.
            m_pSaveAside->wait();
            delete m_pSaveAside;
        }
        m_pSaveAsideItem = save;
        m_pSaveAside = m_pThreadEngine->runAside(save, [this, save] { deleteThreadItem(save); });
    }
    XFileThreadItem* item = g_fileThreadItemList.takeFirst();
    m_pItemInHand = item;
    writeLog("MyLog XNodeFileManager::popFrontThreadItem :" + QString::number(item->oType),
             LogLevel_Normal);
    return item;
}

void XNodeFileManager::finishSaveAside()
{
    QThread* thread = nullptr;
    {
        QMutexLocker locker(&g_fileThreadMutex);
        std::swap(thread, m_pSaveAside);
    }
    if (thread) {
        thread->wait();
        delete thread;
    }
}

void XNodeFileManager::deleteThreadItem(XFileThreadItem* item)
{
    QMutexLocker locker(&g_fileThreadMutex);
    if (m_pItemInHand == item) {
        m_pItemInHand = nullptr;
    }
    if (m_pSaveAsideItem == item) {
        m_pSaveAsideItem = nullptr;
    }
    if (item && item->oType == OType_SaveConfigJson) {
        m_sinceSave.restart();
    }
    delete item;
}

bool XNodeFileManager::nextIsDropOnto(const XHexagon* node)
{
    QMutexLocker locker(&g_fileThreadMutex);
    if (!g_nodeFileManager || !g_nodeFileManager->m_pThreadEngine ||
        g_nodeFileManager->m_pThreadEngine->isStopRequested() || g_fileThreadItemList.isEmpty()) {
        return false;
    }
    // A save that comes due runs beside the burst, which goes on.
    const XFileThreadItem* next = g_fileThreadItemList.first();
    return next->oType == OType_DropAddNode && next->hitNode == node && next->parentWnd;
}

bool XNodeFileManager::hasNodeJob(const XHexagon* node, int oType)
{
    QMutexLocker locker(&g_fileThreadMutex);
    auto matches = [&](const XFileThreadItem* item) {
        return item && item->hitNode == node && item->oType == oType;
    };
    if (g_nodeFileManager && matches(g_nodeFileManager->m_pItemInHand)) {
        return true;
    }
    return std::any_of(g_fileThreadItemList.cbegin(), g_fileThreadItemList.cend(), matches);
}
