/*
 * Starts a program and polls its state every 10 ms with QTest::qWait, which processes events,
 * until it ends or 15 s pass.
 */
#include "support/runtoend.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

namespace fenrot::test {

bool runToEnd(const QString& program, const QStringList& args, QByteArray* out)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 15000) {
        QTest::qWait(10);
    }
    // Still running after 15 s: it is killed and false returned without reading its output.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    // Only standard output is read; the separate error channel is not returned.
    if (out) {
        *out = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace fenrot::test
