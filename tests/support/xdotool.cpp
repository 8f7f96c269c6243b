#include "support/xdotool.h"

#include <QProcess>
#include <QtTest>

namespace fenrot::test {

bool xdotool(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    if (!process.waitForStarted(10000)) {
        return false;
    }
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool movePointer(QPoint global)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
}

} // namespace fenrot::test
