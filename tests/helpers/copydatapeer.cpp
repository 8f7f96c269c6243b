// The other end of the host exchange for tests, one job per start; prints one
// result line and exits (except "listen").
//
//   copydatapeer probe                         prints "probe ok"
//   copydatapeer send RECEIVER SENDER DWDATA PAYLOAD
//                                              platformSendCopyData; "result true|false";
//                                              PAYLOAD is hex, or @N for N bytes i % 251
//   copydatapeer listen WID [FILES MS]         a receiver for WID; prints "listening PATH",
//                                              then "received DWDATA SENDER HEX" per message;
//                                              FILES: at most that many open descriptors,
//                                              MS: the receiver's peer time-out
//   copydatapeer raw PATH HEX [drip]           writes the bytes to the socket (one by one
//                                              with drip); "answer N" or "closed"
//   copydatapeer mainhandle:WID                as started by a host: makes a window and
//                                              sends dwData 2 "copydatapeer:<its id>"
#include "support/copydatapayload.h"

#include "log/xlogmanager.h"
#include "platform/copydatasender.h"
#include "platform/platformcopydatareceiver.h"

#include <QGuiApplication>
#include <QLocalSocket>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace fenrot::test;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int raw(const QString& path, const QByteArray& bytes, bool drip)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000)) {
        say(QStringLiteral("connect failed %1").arg(socket.errorString()));
        return 1;
    }
    const int step = drip ? 1 : qMax(1, bytes.size());
    for (int i = 0; i < bytes.size(); i += step) {
        socket.write(bytes.mid(i, step));
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        if (drip) {
            QThread::msleep(1);
        }
    }
    if (socket.bytesAvailable() < 1 && !socket.waitForReadyRead(10000)) {
        say(QStringLiteral("closed"));
        return 0;
    }
    say(QStringLiteral("answer %1").arg(int(socket.read(1).at(0))));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::unique_ptr<QCoreApplication> app;
    if (mode.startsWith(QLatin1String("mainhandle:"))) {
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList args = app->arguments().mid(2);

    if (mode == QLatin1String("probe")) {
        say(QStringLiteral("probe ok"));
        return 0;
    }
    if (mode == QLatin1String("send") && args.size() == 4) {
        QByteArray payload;
        if (args[3].startsWith(QLatin1Char('@'))) {
            payload = patternBytes(args[3].mid(1).toInt());
        } else {
            payload = QByteArray::fromHex(args[3].toLatin1());
        }
        const bool result = platformSendCopyData(args[0].toULongLong(), args[1].toULongLong(),
                                                 args[2].toULongLong(), payload);
        say(QStringLiteral("result %1").arg(result ? "true" : "false"));
        return 0;
    }
    if (mode == QLatin1String("listen") && (args.size() == 1 || args.size() == 3)) {
        PlatformCopyDataReceiver receiver(args[0].toULongLong());
        if (!receiver.isListening()) {
            say(QStringLiteral("listen failed"));
            return 1;
        }
        if (args.size() == 3) {
            receiver.setPeerTimeout(args[2].toInt());
            // The log file is opened by its first line, which must come
            // while a descriptor is still to be had.
            writeLog(QStringLiteral("copydatapeer: at most %1 descriptors from now").arg(args[1]),
                     LogLevel_Normal);
            struct rlimit limit;
            if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
                return 1;
            }
            limit.rlim_cur = args[1].toULong();
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                say(QStringLiteral("setrlimit failed"));
                return 1;
            }
        }
        QObject::connect(&receiver, &PlatformCopyDataReceiver::sigCopyData,
                         [](WId sender, quintptr dwData, const QByteArray& payload) {
                             say(QStringLiteral("received %1 %2 %3")
                                     .arg(dwData)
                                     .arg(sender)
                                     .arg(QString::fromLatin1(payload.toHex())));
                         });
        say(QStringLiteral("listening %1").arg(receiver.socketPath()));
        return app->exec();
    }
    if (mode == QLatin1String("raw") && (args.size() == 2 || args.size() == 3)) {
        return raw(args[0], QByteArray::fromHex(args[1].toLatin1()),
                   args.size() == 3 && args[2] == QLatin1String("drip"));
    }
    if (mode.startsWith(QLatin1String("mainhandle:"))) {
        QWindow window;
        window.create();
        const WId own = window.winId();
        const bool result =
            platformSendCopyData(mode.section(QLatin1Char(':'), 1).toULongLong(), own, 2,
                                 utf16WithZero(QStringLiteral("copydatapeer:%1").arg(own)));
        say(QStringLiteral("greeted %1 result %2").arg(own).arg(result ? "true" : "false"));
        return 0;
    }
    std::fprintf(stderr, "copydatapeer: bad arguments\n");
    return 2;
}
