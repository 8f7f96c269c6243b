/*
 * Reads and writes the two node-key maps, each access under g_nodeMapMutex, which is held for that
 * one hash call only.
 */
#include "cells/nodekeymaps.h"

#include <QMutexLocker>

QHash<QString, QString> g_nodeRealNameMap;
QHash<QString, QString> g_nodeFullPathMap;
QMutex g_nodeMapMutex;

namespace {

// Returns a copy of the value taken while the lock is held, or an empty string for an unknown key.
QString lookup(const QHash<QString, QString>& map, const QString& key)
{
    QMutexLocker locker(&g_nodeMapMutex);
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QString() : it.value();
}

void store(QHash<QString, QString>& map, const QString& key, const QString& value)
{
    // Empty keys are never stored, so a lookup of "" always gives an empty string.
    if (key.isEmpty()) {
        return;
    }
    QMutexLocker locker(&g_nodeMapMutex);
    map.insert(key, value);
}

bool erase(QHash<QString, QString>& map, const QString& key)
{
    if (key.isEmpty()) {
        return false;
    }
    QMutexLocker locker(&g_nodeMapMutex);
    // True only when the key was present; the hash holds at most one value per key.
    return map.remove(key) > 0;
}

} // namespace

QString getNodeRealName(QString key)
{
    return lookup(g_nodeRealNameMap, key);
}

void setNodeRealName(QString key, QString name)
{
    store(g_nodeRealNameMap, key, name);
}

bool removeNodeRealName(QString key)
{
    return erase(g_nodeRealNameMap, key);
}

QString getNodeFullPath(QString key)
{
    return lookup(g_nodeFullPathMap, key);
}

void setNodeFullPath(QString key, QString path)
{
    store(g_nodeFullPathMap, key, path);
}

bool removeNodeFullPath(QString key)
{
    return erase(g_nodeFullPathMap, key);
}
