/*
 * Runs a private copy of fenrot and fenrotnotice from their own folder, with the environment
 * captured at construction plus a private TMPDIR, and reads back its log, error output and visible
 * windows. Windows are found by running xdotool search by process id. The waits poll through
 * QTest::qWaitFor, so events keep running while they wait.
 */
#include "support/programcopy.h"

#include "support/childprocess.h"
#include "support/testenv.h"
#include "support/xdotool.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace fenrot::test {

ProgramCopy::ProgramCopy(const QString& dir) : m_dir(dir)
{
    QDir().mkpath(m_dir);
    for (const QString& program : {QString("fenrot"), QString("fenrotnotice")}) {
        // QFile::copy does not overwrite an existing file, so any old copy is removed first.
        QFile::remove(m_dir + "/" + program);
        QFile::copy(QStringLiteral(FENROT_BIN_DIR "/") + program, m_dir + "/" + program);
    }
    // A snapshot: setEnv and unsetEnv change only this copy, which start() applies each time, so
    // changes take effect at the next start.
    m_env = QProcessEnvironment::systemEnvironment();
    // The shared segment's key file lies in the temporary folder: keep it private.
    m_env.insert("TMPDIR", TestEnv::instance().root() + "/tmp");
    QDir().mkpath(TestEnv::instance().root() + "/tmp");
}

ProgramCopy::~ProgramCopy()
{
    // kill sends SIGKILL, which the copy cannot catch; the wait for its end is bounded at 10 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool ProgramCopy::start(const QStringList& args, const QString& workDir)
{
    m_process.setProcessEnvironment(m_env);
    m_process.setWorkingDirectory(workDir.isEmpty() ? m_dir : workDir);
    m_process.start(program(), args);
    return m_process.waitForStarted(10000);
}

bool ProgramCopy::endWith(int signal)
{
    signalChild(m_process, signal);
    // False as well for a crash, a nonzero exit code, or no end within 20 s.
    return waitForEnd() && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}

bool ProgramCopy::waitForEnd()
{
    // The end may have been taken in already, by an event loop that ran
    // meanwhile.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(20000);
}

QString ProgramCopy::errorOutput()
{
    // QProcess hands each piece of error output out only once, so every read is added to m_stderr
    // and the whole text so far is returned.
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    return m_stderr;
}

QString ProgramCopy::log() const
{
    const QStringList logs = QDir(m_dir + "/logs").entryList({"*.log"}, QDir::Files);
    // With no .log file or with several, the count stands in place of a text, for example "(2 log
    // files)".
    return logs.size() == 1 ? QString::fromUtf8(readFile(m_dir + "/logs/" + logs.first()))
                            : QString("(%1 log files)").arg(logs.size());
}

QList<WId> ProgramCopy::visibleWindows() const
{
    return visibleWindowsOf(pid());
}

QList<WId> visibleWindowsOf(qint64 pid)
{
    // It ends with 1 when it finds none.
    QByteArray found;
    xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}, &found);
    QList<WId> windows;
    // xdotool prints one decimal window id per line; blank lines, like the one after the final
    // newline, are skipped.
    for (const QByteArray& line : found.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            windows << WId(line.trimmed().toULongLong());
        }
    }
    return windows;
}

WId ProgramCopy::waitForWindow(int timeoutMs)
{
    QList<WId> windows;
    (void)QTest::qWaitFor(
        [&] {
            windows = visibleWindows();
            // Stops at the first visible window or once the copy has ended, so a copy that died
            // does not wait out the timeout.
            return !windows.isEmpty() || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return windows.size() == 1 ? windows.first() : 0;
}

bool ProgramCopy::waitForLog(const QString& text, int timeoutMs) const
{
    // log() lists the folder again on each try, so a log file made after the start is still found.
    return QTest::qWaitFor([&] { return log().contains(text); }, timeoutMs);
}

} // namespace fenrot::test
