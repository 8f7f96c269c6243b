/*
 * Runs the standindesktop helper with a window kind and takes the window id from the first line it
 * prints; later commands go to its standard input, and answers are awaited through m_lines.
 */
#include "support/standin.h"

#include "support/childprocess.h"

#include <csignal>

namespace fenrot::test {

StandIn::StandIn(const QString& kind)
{
    m_process.start(QStringLiteral(FENROT_BIN_DIR "/standindesktop"), {kind});
    m_process.waitForStarted(10000);
    // A line that is not a number parses to 0, which id() then reports.
    m_id = WId(m_lines.next(QString()).toULongLong());
}

bool StandIn::destroyWindow()
{
    m_process.write("destroy\n");
    return m_process.waitForBytesWritten(10000) && m_lines.waitFor(QStringLiteral("destroyed"));
}

void StandIn::kill()
{
    signalChild(m_process, SIGKILL);
    m_process.waitForFinished(10000);
}

} // namespace fenrot::test
