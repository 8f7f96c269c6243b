/*
 * Counts three event types on every object it filters, without stopping any.
 */
#include "support/presscounter.h"

#include <QEvent>

namespace fenrot::test {

bool PressCounter::eventFilter(QObject*, QEvent* event)
{
    presses += event->type() == QEvent::MouseButtonPress;
    doubleClicks += event->type() == QEvent::MouseButtonDblClick;
    contextMenus += event->type() == QEvent::ContextMenu;
    // Returning false lets each event go on to its target as usual.
    return false;
}

} // namespace fenrot::test
