/*
 * run signals started, then blocks on the gate for up to 30 s; given a node, the job takes that
 * node's delete type and node.
 */
#include "support/gateitem.h"

#include <QSemaphore>

namespace fenrot::test {

GateItem::GateItem(QSemaphore* started, QSemaphore* gate, XHexagon* node)
    : XFileThreadItem(nullptr, OType_None), m_started(started), m_gate(gate)
{
    if (node) {
        oType = OType_SafeDeleteNode;
        hitNode = node;
    }
}

void GateItem::run()
{
    m_started->release();
    m_gate->tryAcquire(1, 30000);
}

} // namespace fenrot::test
