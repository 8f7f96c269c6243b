/*
 * Puts a shell script named xdg-open in a bin folder at the head of PATH and talks to it through
 * files in dir. Each run appends its arguments to opened, waits while hold exists, appends a line
 * to ended and exits with the number in status. The methods only write, remove or read those
 * files, so they also act on openers already running.
 */
#include "support/standinopener.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>

namespace fenrot::test {

StandInOpener::StandInOpener(const QString& dir) : m_dir(dir), m_oldPath(qgetenv("PATH"))
{
    QDir().mkpath(binDir());
    const QString script = binDir() + "/xdg-open";
    // 500 tries of 0.02 s bound a held run to about 10 s; with no status file, cat fails and echo
    // 0 makes the exit code 0.
    writeFile(
        script,
        QStringLiteral("#!/bin/sh\n"
                       "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1/opened'; done\n"
                       "n=0\n"
                       "while [ -e '%1/hold' ] && [ $n -lt 500 ]; do sleep 0.02; n=$((n+1)); done\n"
                       "echo >> '%1/ended'\n"
                       "exit $(cat '%1/status' 2>/dev/null || echo 0)\n")
            .arg(m_dir)
            .toUtf8());
    // The script must be executable for a PATH lookup to run it.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Files left by an earlier object on the same dir are removed, so arguments, counts and status
    // start fresh.
    QFile::remove(m_dir + "/opened");
    QFile::remove(m_dir + "/status");
    QFile::remove(m_dir + "/hold");
    QFile::remove(m_dir + "/ended");
    // Only children started from now on, and lookups in this process, see the new PATH.
    qputenv("PATH", binDir().toUtf8() + ":" + m_oldPath);
}

StandInOpener::~StandInOpener()
{
    // Releasing first lets held openers end on their own instead of waiting out their 10 s.
    release();
    qputenv("PATH", m_oldPath);
}

QStringList StandInOpener::opened() const
{
    // Each argument is one line, so an argument holding a newline comes back as several entries,
    // and empty arguments are dropped.
    return QString::fromUtf8(readFile(m_dir + "/opened")).split('\n', Qt::SkipEmptyParts);
}

void StandInOpener::setExitStatus(int status)
{
    writeFile(m_dir + "/status", QByteArray::number(status));
}

void StandInOpener::hold()
{
    // Only the file's existence matters to the script, not its content.
    writeFile(m_dir + "/hold");
}

void StandInOpener::release()
{
    QFile::remove(m_dir + "/hold");
}

int StandInOpener::ended() const
{
    // Each run that reached its end appended one line, so the newline count is the number of ended
    // runs.
    return readFile(m_dir + "/ended").count('\n');
}

} // namespace fenrot::test
