#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QWidget>

namespace fenrot::test {

// The visible top-level windows of a process, found by their _NET_WM_PID.
QList<WId> visibleWindowsOf(qint64 pid);

// A copy of the whole program (and its notice program) in a folder of its
// own: the log lies beside the program and is named by the start minute, so
// each test case's copy keeps its log and its application folder to itself.
// The library is found through the build's run path. Killed at the end of
// its scope if it still runs.
class ProgramCopy
{
public:
    explicit ProgramCopy(const QString& dir);
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    QString program() const { return m_dir + "/fenrot"; }
    QProcess& process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    void unsetEnv(const QString& name) { m_env.remove(name); }

    // Starts the copy in workDir, in its own folder when that is empty.
    bool start(const QStringList& args = {}, const QString& workDir = QString());
    // Sends the signal and waits for the end; true for a normal exit with 0.
    bool endWith(int signal);
    bool waitForEnd();
    // All the program wrote to its error output so far.
    QString errorOutput();
    // The text of the copy's log; "(N log files)" when there is not one.
    QString log() const;
    // The copy's visible top-level windows, found by their _NET_WM_PID.
    QList<WId> visibleWindows() const;
    // Waits for the copy to show a window: the one visible window, 0 when
    // none came, the copy ended, or it shows more than one.
    WId waitForWindow(int timeoutMs = 20000);
    // Runs the event loop until the log holds text.
    bool waitForLog(const QString& text, int timeoutMs = 20000) const;

private:
    QString m_dir;
    QProcessEnvironment m_env;
    QProcess m_process;
    QString m_stderr;
};

} // namespace fenrot::test
