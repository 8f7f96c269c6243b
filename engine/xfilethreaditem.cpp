#include "engine/xfilethreaditem.h"

#include "cells/datarootpaths.h"
#include "cells/xhexagon.h"
#include "engine/xfilejobhost.h"
#include "engine/xmovejournal.h"
#include "engine/xthreadengine.h"
#include "log/xlogmanager.h"
#include "platform/filereplace.h"
#include "platform/regularfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <QWaitCondition>

#include <cstring>

namespace {

// config.json keeps CR LF line ends; a line end already written as CR LF
// stays as it is. The text is UTF-8, so the bytes can be scanned as they are,
// a line at a time.
QByteArray withCrLf(const QByteArray& text)
{
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    // The line ends are counted first (memchr is many times quicker than a
    // byte loop), so the result is allocated once, at most one CR a line
    // larger, and filled with plain copies.
    int lineEnds = 0;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));
         ++p) {
        ++lineEnds;
    }
    QByteArray out(text.size() + lineEnds, Qt::Uninitialized);
    char* to = out.data();
    const char* from = begin;
    while (from < end) {
        const char* newline = static_cast<const char*>(std::memchr(from, '\n', end - from));
        const char* const stop = newline ? newline : end;
        std::memcpy(to, from, size_t(stop - from));
        to += stop - from;
        if (!newline) {
            break;
        }
        if (newline == begin || newline[-1] != '\r') {
            *to++ = '\r';
        }
        *to++ = '\n';
        from = newline + 1;
    }
    out.resize(int(to - out.constData()));
    return out;
}

} // namespace

struct XFileThreadItem::TextRequest
{
    QMutex mutex;
    QWaitCondition ready;
    bool done = false;
    bool abandoned = false;
    QByteArray text;
};

XFileThreadItem::XFileThreadItem(XFileJobHost* parentWnd, int oType)
    : QObject(nullptr), parentWnd(parentWnd), oType(parentWnd ? oType : OType_None),
      m_pTextRequest(std::make_shared<TextRequest>())
{
    // Made on the GUI thread when the save is asked for: every move of that
    // thread is over by then and has changed the cells, and a worker's move
    // in hand is over before this job runs.
    if (this->oType == OType_SaveConfigJson) {
        journalMark = XMoveJournal::mark();
    }
}

void XFileThreadItem::answerWindowText(const QByteArray& text)
{
    QMutexLocker locker(&m_pTextRequest->mutex);
    if (!m_pTextRequest->done && !m_pTextRequest->abandoned) {
        m_pTextRequest->text = text;
        m_pTextRequest->done = true;
        m_pTextRequest->ready.wakeAll();
    }
}

QByteArray XFileThreadItem::windowText()
{
    const std::shared_ptr<TextRequest> request = m_pTextRequest;
    // Held while the window is used: a window going meanwhile answers under
    // this mutex, so it is still whole here.
    QMutexLocker locker(&request->mutex);
    XFileJobHost* window = parentWnd;
    if (!request->done && QThread::currentThread() == window->hostObject()->thread()) {
        // Teardown writes the newest queued save on the window's own thread.
        return window->buildConfigJson();
    }
    bool asked = false;
    const XThreadEngine* engine = XThreadEngine::current();
    while (!request->done) {
        // With no reader inside the cells, the worker takes them itself;
        // while the window's thread reads them (painting, an open menu), that
        // thread is asked to build the text in its event loop.
        QByteArray text;
        if (window->tryBuildConfigJson(&text)) {
            request->done = true;
            return text;
        }
        if (!asked) {
            asked = true;
            QMetaObject::invokeMethod(
                window->hostObject(),
                [window, request] {
                    QMutexLocker answer(&request->mutex);
                    if (!request->done && !request->abandoned) {
                        request->text = window->buildConfigJson();
                        request->done = true;
                        request->ready.wakeAll();
                    }
                },
                Qt::QueuedConnection);
        }
        if (engine && engine->isStopRequested()) {
            // The window's thread waits for the worker to end: the cells are
            // written there once it has (Widget::stopFileEngine).
            request->abandoned = true;
            writeLog("saveConfigJson stopped before the cells were taken, left to teardown",
                     LogLevel_Normal);
            return QByteArray();
        }
        request->ready.wait(&request->mutex, 20);
    }
    return request->text;
}

void XFileThreadItem::setConfigJson(QByteArray text)
{
    configJson = text;
}

void XFileThreadItem::run()
{
    switch (oType) {
    case OType_SaveConfigJson:
        saveConfigJson();
        break;
    case OType_DropAddNode:
        dropAddNode();
        break;
    case OType_SafeDeleteNode:
        safeDeleteNode();
        break;
    case OType_SafeExitProcess:
        postExitProcess();
        break;
    default:
        break;
    }
}

void XFileThreadItem::saveConfigJson()
{
    // A window's save carries no text when it is queued: the text is taken
    // when the save starts, so a burst of changes builds it once.
    const QByteArray text = configJson.isEmpty() && parentWnd ? windowText() : configJson;
    if (text.isEmpty()) {
        return;
    }
    if (writeConfigFile(text)) {
        XMoveJournal::savedUpTo(journalMark);
    }
}

bool XFileThreadItem::writeConfigFile(const QByteArray& text)
{
    const QString path = configFilePath();
    // The save writes through a link to a regular file; a link to anything
    // else (a device, nothing) is replaced itself, so nothing outside the
    // config folder is written.
    if (QFileInfo(path).isSymLink() && !platformIsRegularFile(path)) {
        writeLog("saveConfigJson config.json is a link to no regular file, replacing the link: " +
                     path,
                 LogLevel_Warning);
        QFile::remove(path);
    }
    // The text goes to a temporary file beside config.json, which is synced
    // and then renamed over it: a process that dies mid-write leaves the
    // previous file whole instead of a truncated one. The temporary is
    // journaled first, so that the next start knows it for what it is.
    const QString target = platformReplaceTarget(path);
    const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')) + 1);
    const QString name = target.mid(folder.size());
    QString temporary;
    do {
        temporary = folder + "." + name + ".fenrot-save-" +
                    QString::number(QRandomGenerator::global()->generate() | 0x10000000u, 16);
    } while (QFileInfo(temporary).exists() || QFileInfo(temporary).isSymLink());
    const quint64 record =
        XMoveJournal::recordTemporary(XMoveJournal::Kind_Save, temporary, QString());

    const QByteArray bytes = withCrLf(text);
    qint64 written = 0;
    QString reason;
    bool temporaryLeft = false;
    const FileReplaceResult result =
        platformReplaceFile(target, temporary, bytes, &written, &reason, &temporaryLeft);
    if (!temporaryLeft) {
        XMoveJournal::temporaryGone(record);
    }
    if (result == FileReplace_NotCreated) {
        writeLog("saveConfigJson open failed!:" + path + ":" + reason, LogLevel_Critical);
        return false;
    }
    if (result != FileReplace_Done) {
        writeLog("saveConfigJson write failed, config.json left as it was!:" + path + ": " +
                     QString::number(written) + " of " + QString::number(bytes.size()) +
                     " bytes written: " + reason,
                 LogLevel_Critical);
        return false;
    }
    return true;
}

void XFileThreadItem::postExitProcess()
{
    // The GUI thread leaves its event loop with code 0 once it gets here;
    // main() then ends the process. The worker stops itself after this job.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        writeLog("safeExitProcess: no application object to quit!", LogLevel_Critical);
        return;
    }
    QMetaObject::invokeMethod(app, "quit", Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Jobs that run on the main window.

void XFileThreadItem::dropAddNode()
{
    if (!parentWnd || !hitNode) {
        writeLog("dropAddNode parentWnd or hitNode is null!", LogLevel_Critical);
        return;
    }
    if (!parentWnd->hostObject()->isWidgetType()) {
        writeLog("dropAddNode parentWnd is not WidgetType!", LogLevel_Critical);
        return;
    }
    if (srcFullPath.isEmpty()) {
        writeLog("dropAddNode srcFullPath is empty!", LogLevel_Warning);
        return;
    }
    writeLog("dropAddNode srcFullPath!" + srcFullPath, LogLevel_Normal);
    if (parentWnd->addNode(hitNode, srcFullPath)) {
        // Gives the shell and the GUI thread a moment between two adds.
        QThread::msleep(10);
    } else {
        writeLog("dropEvent addNode failed!:" + srcFullPath, LogLevel_Warning);
    }
}

void XFileThreadItem::safeDeleteNode()
{
    if (!parentWnd || !hitNode) {
        writeLog("safeDeleteNode parentWnd or hitNode is null!", LogLevel_Critical);
        return;
    }
    if (!parentWnd->hostObject()->isWidgetType()) {
        writeLog("safeDeleteNode parentWnd is not WidgetType!", LogLevel_Critical);
        return;
    }
    writeLog("MyLog XFileThreadItem::safeDeleteNode delete NodeName:" + hitNode->getText() +
                 ":nodefullpath:" + hitNode->getFullPath(),
             LogLevel_Normal);
    parentWnd->safeDeleteNode(hitNode);
}
