/*
 * Pulls lines from the process with blocking waits of up to 100 ms each, and records every line
 * read in m_seen whether it matched or not. next and waitFor share one reader loop and differ only
 * in whether the matching line is handed back.
 */
#include "support/childlines.h"

#include <QElapsedTimer>

namespace fenrot::test {

ChildLines::ChildLines(QProcess& process, int timeoutMs)
    : m_process(process), m_timeoutMs(timeoutMs)
{
}

QString ChildLines::next(const QString& prefix)
{
    QString line;
    read(prefix, &line);
    return line;
}

bool ChildLines::waitFor(const QString& prefix)
{
    return read(prefix, nullptr);
}

QStringList ChildLines::seen()
{
    while (m_process.canReadLine()) {
        m_seen << QString::fromUtf8(m_process.readLine()).trimmed();
    }
    return m_seen;
}

bool ChildLines::read(const QString& prefix, QString* found)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_seen << line;
            if (line.startsWith(prefix)) {
                if (found) {
                    *found = line;
                }
                return true;
            }
        }
        // Gives up on the time-out or once the program has ended, but only after the lines already
        // buffered are drained.
        if (timer.elapsed() > m_timeoutMs || m_process.state() == QProcess::NotRunning) {
            return false;
        }
        m_process.waitForReadyRead(100);
    }
}

} // namespace fenrot::test
