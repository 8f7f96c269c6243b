#pragma once

#include "support/childoutput.h"
#include "support/childprocess.h"

#include <QRect>
#include <QStringList>

namespace fenrot::test {

// The other program of a drag, made by the dragsource helper: a window over
// box that offers the items when pressed. Its output is read while the event
// loop runs, since the drag target in this process answers from that loop.
class DragSource
{
public:
    DragSource() = default;

    // kind "urls" with paths (made file URLs) or web links, or "text"; true
    // once the window is up.
    bool start(const QRect& box, const QString& kind, const QStringList& items);
    bool said(const QByteArray& line) const { return m_output.said(line); }
    // The drag's drop action, once the drag has ended; -1 before.
    int result() const;
    // The target's answer to the drop: 1 accepted, 0 not; -1 before it came.
    int accepted() const;

private:
    int numberAfter(const QByteArray& prefix) const;

    ChildProcess m_process;
    ChildOutput m_output{m_process};
};

} // namespace fenrot::test
