#pragma once

#include "support/childlines.h"
#include "support/childprocess.h"

#include <QString>
#include <QWidget>

namespace fenrot::test {

// Another program's window, made by the standindesktop helper: kind is
// "desktop", "normal" or "unmapped-desktop". The X server destroys the window
// when the helper dies.
class StandIn
{
public:
    explicit StandIn(const QString& kind);

    // The window's id; 0 when the helper did not show one.
    WId id() const { return m_id; }
    // Destroys the window; true once the helper says it is gone.
    bool destroyWindow();
    // Kills the helper, taking its window with it.
    void kill();

private:
    ChildProcess m_process;
    ChildLines m_lines{m_process, 20000};
    WId m_id = 0;
};

} // namespace fenrot::test
