// Plays the host program's part, for tests and by hand: shows a window, prints
// its id, prints every message sent to that window and sends the new-cell
// request (dwData 1263) to a window on demand.
//
//   fenrothost [--start PROGRAM [ARGS...]] [--send1263 WID]
//
// --start runs PROGRAM with "mainhandle:<our window id>" as its first
// argument, followed by ARGS. Everything after PROGRAM belongs to it.
//
// Output, one line each, flushed:
//   window <wid>
//   started pid=<pid>              or   start failed: <program>
//   received dwData=<n> sender=<wid> bytes=<n> text=<payload>
//   sent dwData=1263 to=<wid> result=true|false
//   error: <what>
// The payload is shown as UTF-16LE text without its terminating zero; control
// characters appear as \xNN.
//
// Commands on standard input, one a line:
//   send1263 <wid> [text]   the payload is text (may be empty) and a zero
//   quit
#include "platform/copydatasender.h"
#include "platform/platformcopydatareceiver.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString decodePayload(const QByteArray& payload)
{
    QString text;
    for (int i = 0; i + 1 < payload.size(); i += 2) {
        text += QChar(static_cast<ushort>(static_cast<uchar>(payload[i]) |
                                          (static_cast<uchar>(payload[i + 1]) << 8)));
    }
    if (text.endsWith(QChar(0))) {
        text.chop(1);
    }
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

QByteArray encodePayload(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text + QChar(0)) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

void send1263(WId own, const QString& target, const QString& text)
{
    bool ok = false;
    const WId receiver = target.toULongLong(&ok);
    if (!ok || receiver == 0) {
        say(QStringLiteral("error: not a window id: %1").arg(target));
        return;
    }
    const bool result = platformSendCopyData(receiver, own, 1263, encodePayload(text));
    say(QStringLiteral("sent dwData=1263 to=%1 result=%2")
            .arg(receiver)
            .arg(result ? QStringLiteral("true") : QStringLiteral("false")));
}

void runCommand(WId own, const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    const QString command = trimmed.section(QLatin1Char(' '), 0, 0);
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (command == QLatin1String("send1263")) {
        const QString rest = trimmed.section(QLatin1Char(' '), 1).trimmed();
        send1263(own, rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1));
    } else {
        say(QStringLiteral("error: unknown command: %1").arg(command));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString program;
    QStringList programArgs;
    QString sendTarget;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--start") && i + 1 < args.size()) {
            program = args[i + 1];
            programArgs = args.mid(i + 2);
            break;
        } else if (args[i] == QLatin1String("--send1263") && i + 1 < args.size()) {
            sendTarget = args[++i];
        } else {
            std::fprintf(stderr,
                         "usage: fenrothost [--send1263 WID] [--start PROGRAM [ARGS...]]\n");
            return 2;
        }
    }

    QLabel window;
    window.setWindowTitle(QStringLiteral("fenrothost"));
    window.setMinimumSize(360, 60);
    const WId own = window.winId();
    window.setText(QStringLiteral("fenrothost: window %1").arg(own));
    window.show();

    PlatformCopyDataReceiver receiver(own);
    if (!receiver.isListening()) {
        say(QStringLiteral("error: cannot receive messages for window %1").arg(own));
        return 1;
    }
    QObject::connect(&receiver, &PlatformCopyDataReceiver::sigCopyData,
                     [](WId sender, quintptr dwData, const QByteArray& payload) {
                         say(QStringLiteral("received dwData=%1 sender=%2 bytes=%3 text=%4")
                                 .arg(dwData)
                                 .arg(sender)
                                 .arg(payload.size())
                                 .arg(decodePayload(payload)));
                     });
    say(QStringLiteral("window %1").arg(own));

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input, &pending, own] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            input.setEnabled(false); // end of input: keep serving the window
            return;
        }
        pending.append(buffer, static_cast<int>(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            runCommand(own, line);
        }
    });

    if (!program.isEmpty()) {
        qint64 pid = 0;
        if (QProcess::startDetached(
                program, QStringList{QStringLiteral("mainhandle:%1").arg(own)} + programArgs,
                QString(), &pid)) {
            say(QStringLiteral("started pid=%1").arg(pid));
        } else {
            say(QStringLiteral("start failed: %1").arg(program));
        }
    }
    if (!sendTarget.isEmpty()) {
        send1263(own, sendTarget, QString());
    }
    return app.exec();
}
