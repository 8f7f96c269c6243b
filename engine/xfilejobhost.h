#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class XHexagon;

// The window the file jobs work for: the worker adds and deletes its nodes
// through it and takes the text of config.json from it. The main window
// implements it; a job points at its host and owns nothing of it.
class XFileJobHost
{
public:
    // The host as an object: the thread it lives on, and the receiver of the
    // calls queued to that thread.
    virtual QObject* hostObject() = 0;
    virtual bool addNode(XHexagon* desNode, QString path) = 0;
    virtual void safeDeleteNode(XHexagon* node) = 0;
    // The text of config.json from the cells as they are now; on the host's thread.
    virtual QByteArray buildConfigJson() = 0;
    // The same on any other thread, only while no thread is inside the cells:
    // false at once otherwise.
    virtual bool tryBuildConfigJson(QByteArray* text) = 0;

protected:
    ~XFileJobHost() = default;
};
