#pragma once

#include "engine/xmovejournal.h"

#include <QHash>
#include <QString>
#include <QVector>

// Where a journal's moves took a path: every move of the path itself or of a
// folder it lies in, in the order the moves were made.
class XMovedPaths
{
public:
    explicit XMovedPaths(const QVector<XMoveJournal::Record>& moves);

    bool isEmpty() const { return m_moves.isEmpty(); }
    // Where the moves took path (runs of "/" collapsed, no trailing "/");
    // path itself, so written, when none did.
    QString follow(const QString& path) const;

    static QString normalised(const QString& path);

private:
    QVector<XMoveJournal::Record> m_moves;
    // A move's old path -> the indices of its moves, in ascending order.
    QHash<QString, QVector<int>> m_byFrom;
};
