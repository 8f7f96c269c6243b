#pragma once

#include <QPropertyAnimation>

class XHexagon;

// A property animation of a node. Its ticks write the node while holding
// the main window's lock for reading, so they never meet the file engine's
// worker, which changes nodes in cells only under that lock held for writing.
// Starting or stopping one while the GUI thread holds the lock for writing
// would wait for itself: animations are started under the read lock or none.
class XNodeAnimation : public QPropertyAnimation
{
public:
    XNodeAnimation(XHexagon* target, const char* property);

protected:
    void updateCurrentValue(const QVariant& value) override;
};
