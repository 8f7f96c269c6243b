#pragma once

#include <QObject>

namespace fenrot::test {

// Installed as an event filter: counts the presses, double clicks and
// context-menu requests that reach the watched widget, those propagated from
// its children included.
class PressCounter : public QObject
{
public:
    int presses = 0;
    int doubleClicks = 0;
    int contextMenus = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace fenrot::test
