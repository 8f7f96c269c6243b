#include "engine/xfilethreaditem.h"

#include "app/appglobals.h"
#include "cells/xhexagon.h"
#include "log/xlogmanager.h"
#include "platform/regularfile.h"
#include "window/widget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

namespace {

// config.json keeps CR LF line ends; a line end already written as CR LF
// stays as it is. The text is UTF-8, so the bytes can be scanned as they are.
QByteArray withCrLf(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 1);
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\n' && (i == 0 || text.at(i - 1) != '\r')) {
            out += '\r';
        }
        out += c;
    }
    return out;
}

} // namespace

XFileThreadItem::XFileThreadItem(Widget* parentWnd, int oType)
    : QObject(nullptr), parentWnd(parentWnd), oType(parentWnd ? oType : OType_None)
{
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
    if (configJson.isEmpty()) {
        return;
    }
    writeConfigFile(configJson);
}

bool XFileThreadItem::writeConfigFile(const QByteArray& text)
{
    const QString path = g_userFilePath + "/" + g_configDirName + "/" + g_configFileName;
    // The text goes to a temporary file beside config.json, which is synced
    // and then renamed over it: a process that dies mid-write leaves the
    // previous file whole instead of a truncated one. Unbuffered, so that the
    // one write reports every byte the file system did not take (a full disk
    // takes part of it and refuses the rest).
    // The save writes through a link to a regular file; a link to anything
    // else (a device, nothing) is replaced itself, so nothing outside the
    // config folder is written.
    if (QFileInfo(path).isSymLink() && !platformIsRegularFile(path)) {
        writeLog("saveConfigJson config.json is a link to no regular file, replacing the link: " +
                     path,
                 LogLevel_Warning);
        QFile::remove(path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        writeLog("saveConfigJson open failed!:" + path + ":" + file.errorString(),
                 LogLevel_Critical);
        return false;
    }
    const QByteArray bytes = withCrLf(text);
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        writeLog("saveConfigJson write failed, config.json left as it was!:" + path + ": " +
                     QString::number(qMax<qint64>(written, 0)) + " of " +
                     QString::number(bytes.size()) + " bytes written: " + reason,
                 LogLevel_Critical);
        return false;
    }
    if (!file.commit()) {
        writeLog("saveConfigJson write failed, config.json left as it was!:" + path + ":" +
                     file.errorString(),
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
    if (!parentWnd->isWidgetType()) {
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
    if (!parentWnd->isWidgetType()) {
        writeLog("safeDeleteNode parentWnd is not WidgetType!", LogLevel_Critical);
        return;
    }
    writeLog("MyLog XFileThreadItem::safeDeleteNode delete NodeName:" + hitNode->getText() +
                 ":nodefullpath:" + hitNode->getFullPath(),
             LogLevel_Normal);
    parentWnd->safeDeleteNode(hitNode);
}
