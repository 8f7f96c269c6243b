#include "platform/shellopen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// How long the caller waits for the opener to report. Openers normally hand
// the file to the program and end at once; one that stays (a generic desktop
// runs the program in the foreground) is left running on its own.
constexpr int kOpenerWaitMs = 5000;

bool isTrustedLauncher(const QFileInfo& info)
{
    return info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 &&
           info.isFile() && info.isExecutable();
}

bool runOpener(const QString& program, const QStringList& arguments, int* exitStatus)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        *exitStatus = -1;
        return false;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(executable);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        *exitStatus = -1;
        return false;
    }
    if (!process->waitForFinished(kOpenerWaitMs)) {
        // Still running: it started the program; it goes when it ends.
        QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                         process, &QObject::deleteLater);
        *exitStatus = 0;
        return true;
    }
    const bool normalExit = process->exitStatus() == QProcess::NormalExit;
    *exitStatus = normalExit ? process->exitCode() : -1;
    delete process;
    return normalExit && *exitStatus == 0;
}

} // namespace

bool shellOpen(const QString& path, int* exitStatus)
{
    int status = -1;
    int* out = exitStatus ? exitStatus : &status;
    if (path.isEmpty()) {
        *out = -1;
        return false;
    }
    // Absolute, so no name is ever taken for an option or a URL.
    const QFileInfo info(path);
    QString target = info.absoluteFilePath();
    if (path.endsWith(QLatin1Char('/')) && !target.endsWith(QLatin1Char('/'))) {
        target += QLatin1Char('/');
    }
    if (isTrustedLauncher(info)) {
        return runOpener(QStringLiteral("gio"), {QStringLiteral("launch"), target}, out);
    }
    return runOpener(QStringLiteral("xdg-open"), {target}, out);
}
