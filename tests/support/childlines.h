#pragma once

#include <QProcess>
#include <QStringList>

namespace fenrot::test {

// Reads whole lines of a helper program's standard output, blocking this
// thread while it waits (the event loop does not run meanwhile). Lines after
// the one waited for stay in the process for the next wait.
class ChildLines
{
public:
    explicit ChildLines(QProcess& process, int timeoutMs = 10000);

    // The next line that starts with prefix, skipping the lines before it;
    // empty when none came within the time-out or the program ended first.
    QString next(const QString& prefix);
    bool waitFor(const QString& prefix);
    // Every line read so far, and the whole lines that are there now.
    QStringList seen();

private:
    bool read(const QString& prefix, QString* found);

    QProcess& m_process;
    int m_timeoutMs;
    QStringList m_seen;
};

} // namespace fenrot::test
