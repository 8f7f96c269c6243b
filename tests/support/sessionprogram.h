#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace fenrot::test {

// A program of the desktop session (a window manager, a compositing manager,
// the desktop), ended by its id when the test ends.
class SessionProgram
{
public:
    SessionProgram() = default;
    ~SessionProgram();
    SessionProgram(const SessionProgram&) = delete;
    SessionProgram& operator=(const SessionProgram&) = delete;

    bool start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// Whether a window manager has taken the screen (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns();

} // namespace fenrot::test
