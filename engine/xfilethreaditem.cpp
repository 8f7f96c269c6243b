#include "engine/xfilethreaditem.h"

#include "app/appglobals.h"
#include "cells/xhexagon.h"
#include "log/xlogmanager.h"
#include "window/widget.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

namespace {

// config.json keeps CR LF line ends; a line end already written as CR LF
// stays as it is.
QString withCrLf(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 1);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r'))) {
            out += QLatin1Char('\r');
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
    const QString path = g_userFilePath + "/" + g_configDirName + "/" + g_configFileName;
    // The text goes to a temporary file beside config.json, which is synced
    // and then renamed over it: a process that dies mid-write leaves the
    // previous file whole instead of a truncated one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        writeLog("saveConfigJson open failed!:" + path + ":" + file.errorString(),
                 LogLevel_Critical);
        return;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << withCrLf(QString::fromUtf8(configJson));
    stream.flush();
    if (!file.commit()) {
        writeLog("saveConfigJson write failed!:" + path + ":" + file.errorString(),
                 LogLevel_Critical);
    }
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
