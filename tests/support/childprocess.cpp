#include "support/childprocess.h"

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
        waitForFinished(10000);
    }
}

} // namespace fenrot::test
