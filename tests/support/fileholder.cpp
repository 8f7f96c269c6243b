/*
 * Runs the holdfile helper with mode, path and an optional uid, and takes "held" as the first line
 * it prints to mean the file is held.
 */
#include "support/fileholder.h"

#include "support/childlines.h"

namespace fenrot::test {

FileHolder::~FileHolder()
{
    // Only a holder that is still running is released, so a released or unstarted one ends
    // quietly.
    if (m_process.state() != QProcess::NotRunning) {
        release();
    }
}

bool FileHolder::start(const QString& path, const QString& mode, int uid)
{
    QStringList args{mode, path};
    if (uid >= 0) {
        args << QString::number(uid);
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(FENROT_BIN_DIR "/holdfile"), args);
    return m_process.waitForStarted(10000) &&
           ChildLines(m_process).next(QString()) == QLatin1String("held");
}

bool FileHolder::release()
{
    m_process.closeWriteChannel();
    return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}

} // namespace fenrot::test
