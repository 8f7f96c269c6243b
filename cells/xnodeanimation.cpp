/*
 * A property animation whose value updates go through the base class while holding the owner's
 * cell lock for reading, or without the lock when the node has no owner.
 */
#include "cells/xnodeanimation.h"

#include "cells/xcellhost.h"
#include "cells/xhexagon.h"

#include <QReadLocker>

XNodeAnimation::XNodeAnimation(XHexagon* target, const char* property)
    : QPropertyAnimation(target, property)
{
}

void XNodeAnimation::updateCurrentValue(const QVariant& value)
{
    // Null once the node is gone; the base class then stops.
    const auto* node = static_cast<const XHexagon*>(targetObject());
    XCellHost* owner = node ? node->getOwner() : nullptr;
    if (!owner) {
        QPropertyAnimation::updateCurrentValue(value);
        return;
    }
    // The locker releases the lock on return, after the base class has written the value.
    QReadLocker locker(&owner->cellLock());
    QPropertyAnimation::updateCurrentValue(value);
}
