/*
 * Thin wrappers that build xdotool command lines from global screen coordinates; clickAt chains
 * the move and the click in one xdotool run.
 */
#include "support/xdotool.h"

#include "support/runtoend.h"

namespace fenrot::test {

bool xdotool(const QStringList& args, QByteArray* out)
{
    return runToEnd(QStringLiteral("xdotool"), args, out);
}

bool movePointer(QPoint global)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
}

bool clickAt(QPoint global, int button)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click",
                    QString::number(button)});
}

} // namespace fenrot::test
