#pragma once

#include <QRect>

class QReadWriteLock;

// What nodes and cells ask of the window that holds them: repaints, and the
// lock over the cell list and the node links. The main window implements it;
// a node or cell points at its host and owns nothing of it.
class XCellHost
{
public:
    // Asks for rc to be repainted; callable from any thread.
    virtual void postUpdate(QRect rc) = 0;
    // Guards the cell list and the node links; recursive.
    virtual QReadWriteLock& cellLock() = 0;

protected:
    ~XCellHost() = default;
};
