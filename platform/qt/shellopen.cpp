#include "platform/shellopen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// How long the opener's own report is waited for. Openers normally hand the
// file to the program and end at once; one still running after this runs the
// program itself (a generic desktop's xdg-open does) and counts as started.
constexpr int kOpenerReportMs = 5000;

bool isTrustedLauncher(const QFileInfo& info)
{
    return info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 &&
           info.isFile() && info.isExecutable();
}

void reportLater(ShellOpenResult result, bool opened, int exitStatus)
{
    QTimer::singleShot(
        0, QCoreApplication::instance(),
        [result = std::move(result), opened, exitStatus] { result(opened, exitStatus); });
}

void runOpener(const QString& program, const QStringList& arguments, ShellOpenResult result)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        reportLater(std::move(result), false, -1);
        return;
    }
    // Whichever comes first reports: the opener's end, its failure to start,
    // or the end of the wait. The process object stays until the opener has
    // ended and been reaped.
    auto pending = std::make_shared<ShellOpenResult>(std::move(result));
    const auto report = [pending](bool opened, int exitStatus) {
        if (*pending) {
            ShellOpenResult result = std::move(*pending);
            *pending = nullptr;
            // A start that fails at once reports from inside start().
            reportLater(std::move(result), opened, exitStatus);
        }
    };
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(executable);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, report](QProcess::ProcessError error) {
                         // Any other error is followed by finished.
                         if (error == QProcess::FailedToStart) {
                             report(false, -1);
                             process->deleteLater();
                         }
                     });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     process, [process, report](int exitCode, QProcess::ExitStatus status) {
                         const bool normalExit = status == QProcess::NormalExit;
                         report(normalExit && exitCode == 0, normalExit ? exitCode : -1);
                         process->deleteLater();
                     });
    QTimer::singleShot(kOpenerReportMs, process, [report] { report(true, 0); });
    process->start();
}

} // namespace

void shellOpen(const QString& path, ShellOpenResult result)
{
    if (path.isEmpty()) {
        reportLater(std::move(result), false, -1);
        return;
    }
    // Absolute, so no name is ever taken for an option or a URL.
    const QFileInfo info(path);
    QString target = info.absoluteFilePath();
    if (path.endsWith(QLatin1Char('/')) && !target.endsWith(QLatin1Char('/'))) {
        target += QLatin1Char('/');
    }
    if (isTrustedLauncher(info)) {
        runOpener(QStringLiteral("gio"), {QStringLiteral("launch"), target}, std::move(result));
        return;
    }
    runOpener(QStringLiteral("xdg-open"), {target}, std::move(result));
}
