#pragma once

#include "engine/xfilethreaditem.h"

class QSemaphore;
class XHexagon;

namespace fenrot::test {

// A file job that keeps the worker inside it until the test opens the gate
// (30 s at the most), so the engine stays busy meanwhile; started is released
// as it begins. Given a node it passes for that node's delete job: a release
// that has moved the file away and not yet taken the node out. The engine
// owns it once queued; the semaphores stay the test's.
class GateItem : public XFileThreadItem
{
public:
    GateItem(QSemaphore* started, QSemaphore* gate, XHexagon* node = nullptr);
    void run() override;

private:
    QSemaphore* m_started;
    QSemaphore* m_gate;
};

} // namespace fenrot::test
