/*
 * Runs the mount and umount commands as child processes. m_dir is set only after a mount
 * succeeded, so the destructor unmounts only what this object mounted.
 */
#include "support/tmpfsmount.h"

#include <QDir>
#include <QProcess>

namespace fenrot::test {

bool TmpfsMount::mount(const QString& dir, const QString& options)
{
    QDir().mkpath(dir);
    QProcess process;
    process.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", options, "tmpfs", dir});
    // Waits up to ten seconds; a timeout, a crash or a nonzero exit all count as failure and leave
    // m_dir empty.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return false;
    }
    m_dir = dir;
    return true;
}

bool TmpfsMount::remountReadOnly()
{
    return QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", m_dir}) == 0;
}

TmpfsMount::~TmpfsMount()
{
    if (!m_dir.isEmpty()) {
        QProcess::execute(QStringLiteral("umount"), {"-l", m_dir});
    }
}

} // namespace fenrot::test
