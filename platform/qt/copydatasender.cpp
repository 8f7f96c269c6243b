/*
 * Delivers one dwData message to another window's local socket and waits for a one-byte answer.
 * Connecting, writing and reading all share one deadline, so timeoutMs bounds the whole call
 * rather than each wait. Any failure is logged as a warning with the message's ids and returns
 * false; otherwise the result is the receiver's answer.
 */
#include "platform/copydatasender.h"

#include "log/xlogmanager.h"
#include "platform/copydataframe.h"
#include "platform/localpeer.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace {

int remainingMs(const QDeadlineTimer& deadline)
{
    // A negative timeoutMs gives a forever deadline, and -1 makes Qt's waits block without limit.
    // Past the deadline the value clamps to 0, so the next wait returns at once.
    if (deadline.isForever()) {
        return -1;
    }
    return static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

bool platformSendCopyData(WId receiver, WId sender, quintptr dwData, const QByteArray& payload,
                          int timeoutMs)
{
    const QString what =
        QStringLiteral("platformSendCopyData: dwData %1 from window %2 to window %3")
            .arg(dwData)
            .arg(sender)
            .arg(receiver);
    auto fail = [&what](const QString& reason) {
        writeLog(what + QStringLiteral(": ") + reason, LogLevel_Warning);
        return false;
    };
    // Refused before connecting, so the receiver never gets a frame its header check would reject
    // as over the limit.
    if (static_cast<quint64>(payload.size()) > kCopyDataMaxPayload) {
        return fail(QStringLiteral("payload of %1 bytes is over the limit").arg(payload.size()));
    }
    const QString path = copyDataSocketPath(receiver);
    if (path.isEmpty()) {
        return fail(QStringLiteral("no runtime folder"));
    }

    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(remainingMs(deadline))) {
        // Server not found or connection refused means nothing listens on this window's socket;
        // other errors are reported as a failure to connect.
        const bool gone = socket.error() == QLocalSocket::ServerNotFoundError ||
                          socket.error() == QLocalSocket::ConnectionRefusedError;
        return fail((gone ? QStringLiteral("no receiver listens (%1)")
                          : QStringLiteral("cannot connect (%1)"))
                        .arg(socket.errorString()));
    }
    QString peer;
    // Checked before anything is written, so the payload is never sent to a process of another
    // user.
    if (!isLocalPeerSameUser(socket.socketDescriptor(), &peer)) {
        return fail(QStringLiteral("refused: the receiver is not of this user (%1)").arg(peer));
    }

    socket.write(encodeCopyDataFrame(dwData, sender, payload));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline))) {
            return fail(deadline.hasExpired()
                            ? QStringLiteral("timed out after %1 ms while sending").arg(timeoutMs)
                            : QStringLiteral("sending failed (%1)").arg(socket.errorString()));
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(remainingMs(deadline))) {
            // The receiver may answer and close at once, which fails the wait; a byte already
            // buffered still counts as the answer.
            if (socket.bytesAvailable() > 0) {
                break;
            }
            return fail(
                deadline.hasExpired()
                    ? QStringLiteral("timed out after %1 ms waiting for the answer").arg(timeoutMs)
                    : QStringLiteral("the receiver closed the connection without an "
                                     "answer (%1)")
                          .arg(socket.errorString()));
        }
    }
    // Starts as false so a read that returns nothing leaves a defined value.
    char answer = kCopyDataAnswerFalse;
    socket.read(&answer, 1);
    if (answer != kCopyDataAnswerTrue && answer != kCopyDataAnswerFalse) {
        return fail(QStringLiteral("malformed answer %1").arg(int(answer)));
    }
    return answer == kCopyDataAnswerTrue;
}
