/*
 * finish also runs from the destructor, and it returns at once for a program that never started or
 * has already ended.
 */
#include "support/childprocess.h"

#include <csignal>

namespace fenrot::test {

ChildProcess::ChildProcess(int graceMs) : m_graceMs(graceMs) {}

ChildProcess::~ChildProcess()
{
    finish();
}

void ChildProcess::finish()
{
    if (state() == QProcess::NotRunning) {
        return;
    }
    closeWriteChannel();
    if (!waitForFinished(m_graceMs)) {
        kill();
        // Waiting after the kill lets the process be reaped before returning.
        waitForFinished(10000);
    }
}

bool signalChild(const QProcess& process, int signal)
{
    const qint64 pid = process.processId();
    if (process.state() == QProcess::NotRunning || pid <= 0) {
        return false;
    }
    return ::kill(pid_t(pid), signal) == 0;
}

} // namespace fenrot::test
