/*
 * Indexes a journal's move records so a path can be traced through them. The constructor keeps
 * only moves, normalising both ends and listing each move's index under its old path. follow then
 * repeatedly applies the earliest later move that matches the path or one of its folders.
 */
#include "engine/xmovedpaths.h"

#include "cells/pathhelpers.h"

#include <algorithm>

XMovedPaths::XMovedPaths(const QVector<XMoveJournal::Record>& moves)
{
    for (const XMoveJournal::Record& move : moves) {
        if (move.kind != XMoveJournal::Kind_Move) {
            continue;
        }
        XMoveJournal::Record record = move;
        record.from = normalised(move.from);
        record.to = normalised(move.to);
        // Indices go in rising order, which the binary search in follow relies on.
        m_byFrom[record.from].append(m_moves.size());
        m_moves.append(record);
    }
}

QString XMovedPaths::normalised(const QString& path)
{
    return withoutTrailingSlashes(collapseSlashes(path));
}

QString XMovedPaths::follow(const QString& path) const
{
    QString current = normalised(path);
    int after = -1;
    // Each step takes a later move than the one before: the walk ends.
    for (;;) {
        int next = -1;
        int prefix = 0;
        // The path itself and each folder it lies in, innermost first.
        for (int end = current.size(); end > 0;
             end = current.lastIndexOf(QLatin1Char('/'), end - 1)) {
            const auto found = m_byFrom.constFind(current.left(end));
            if (found == m_byFrom.constEnd()) {
                continue;
            }
            // upper_bound skips moves already applied. Across all matching prefixes the lowest
            // later index wins.
            const auto later = std::upper_bound(found->cbegin(), found->cend(), after);
            if (later != found->cend() && (next < 0 || *later < next)) {
                next = *later;
                prefix = end;
            }
        }
        if (next < 0) {
            return current;
        }
        // With moves 0 /a -> /b and 1 /b/x -> /c, following /a/x takes move 0 to /b/x, then move 1
        // to /c.
        current = m_moves.at(next).to + current.mid(prefix);
        after = next;
    }
}
