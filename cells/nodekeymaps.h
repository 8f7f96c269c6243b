#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// Node key -> the file's name inside its cell folder ("realName").
extern QHash<QString, QString> g_nodeRealNameMap;
// Node key -> the file's full path ("fullpath"); for a root, its cell folder.
extern QHash<QString, QString> g_nodeFullPathMap;
// Guards both maps. The innermost lock: held only around one map operation.
extern QMutex g_nodeMapMutex;

QString getNodeRealName(QString key);
void setNodeRealName(QString key, QString name);
bool removeNodeRealName(QString key);

QString getNodeFullPath(QString key);
void setNodeFullPath(QString key, QString path);
bool removeNodeFullPath(QString key);
