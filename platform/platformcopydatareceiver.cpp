/*
 * Listens on a local socket named after the own window id and turns each peer's bytes into one
 * message. The constructor calls listen, which can remove a socket file that nothing answers on.
 * Each accepted peer of this user gets a buffer in m_pendingPeers. readFromPeer fills it until the
 * header and the length the header gives are all there, then emits sigCopyData and answers with
 * one byte. The timer, peerDisconnected and dropPeer clear the buffers of peers that never finish.
 * An entry in m_pendingPeers is what marks a peer as still owed an answer.
 */
#include "platform/platformcopydatareceiver.h"

#include "log/xlogmanager.h"
#include "platform/copydataframe.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

PlatformCopyDataReceiver::PlatformCopyDataReceiver(WId ownWindow, QObject* parent)
    : QObject(parent), m_nOwnWindow(ownWindow)
{
    // Lets WId and quintptr travel through queued connections to sigCopyData.
    qRegisterMetaType<WId>("WId");
    qRegisterMetaType<quintptr>("quintptr");
    m_pServer = new QLocalServer(this);
    connect(m_pServer, &QLocalServer::newConnection, this,
            &PlatformCopyDataReceiver::acceptConnections);
    if (!listen()) {
        // An empty socketPath() tells a caller that no socket was set up.
        m_strSocketPath.clear();
    }
}

PlatformCopyDataReceiver::~PlatformCopyDataReceiver()
{
    // close() removes the socket file only when this receiver made it.
    m_pServer->close();
}

bool PlatformCopyDataReceiver::isListening() const
{
    return m_pServer->isListening();
}

bool PlatformCopyDataReceiver::listen()
{
    const QString what =
        QStringLiteral("PlatformCopyDataReceiver: window %1: cannot listen").arg(m_nOwnWindow);
    // Window 0 gives no socket name to listen on.
    if (m_nOwnWindow == 0) {
        writeLog(what + QStringLiteral(": no window"), LogLevel_Critical);
        return false;
    }
    m_strSocketPath = copyDataSocketPath(m_nOwnWindow);
    if (m_strSocketPath.isEmpty()) {
        writeLog(what + QStringLiteral(": no runtime folder"), LogLevel_Critical);
        return false;
    }
    if (m_pServer->listen(m_strSocketPath)) {
        return true;
    }
    // The socket file already exists; it may belong to a live receiver or to one that died.
    if (m_pServer->serverError() == QAbstractSocket::AddressInUseError) {
        // The file is left by a receiver that died, unless one still answers.
        QLocalSocket probe;
        probe.connectToServer(m_strSocketPath);
        // A connection within one second means a receiver is alive, so its file is left alone.
        if (probe.waitForConnected(1000)) {
            writeLog(what + QStringLiteral(": another receiver listens on %1").arg(m_strSocketPath),
                     LogLevel_Critical);
            return false;
        }
        // Only these errors show that nobody listens; any other, such as a timeout, leaves the
        // file in place.
        if (probe.error() == QLocalSocket::ConnectionRefusedError ||
            probe.error() == QLocalSocket::ServerNotFoundError) {
            // Deletes the file so that listen can make a new one.
            QLocalServer::removeServer(m_strSocketPath);
            if (m_pServer->listen(m_strSocketPath)) {
                writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: removed the stale "
                                        "socket %2")
                             .arg(m_nOwnWindow)
                             .arg(m_strSocketPath),
                         LogLevel_Warning);
                return true;
            }
        }
    }
    writeLog(what + QStringLiteral(" on %1: %2").arg(m_strSocketPath, m_pServer->errorString()),
             LogLevel_Critical);
    return false;
}

void PlatformCopyDataReceiver::acceptConnections()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        QString peer;
        // Checked before anything is read, so bytes from another user never reach a buffer.
        if (!isLocalPeerSameUser(socket->socketDescriptor(), &peer)) {
            writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: refused a peer of "
                                    "another user (%2)")
                         .arg(m_nOwnWindow)
                         .arg(peer),
                     LogLevel_Warning);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_pendingPeers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFromPeer(socket); });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { peerDisconnected(socket); });
        // The timer's context is the socket, so it cannot fire after the socket is deleted. It
        // fires once, counted from the accept and not from the last byte.
        QTimer::singleShot(m_nPeerTimeoutMs, socket, [this, socket] {
            if (m_pendingPeers.contains(socket)) {
                dropPeer(socket, QStringLiteral("no whole message within %1 ms (%2 bytes)")
                                     .arg(m_nPeerTimeoutMs)
                                     .arg(m_pendingPeers.value(socket).size()));
            }
        });
        // Bytes may have arrived before readyRead was connected.
        if (socket->bytesAvailable() > 0) {
            readFromPeer(socket);
        }
    }
}

void PlatformCopyDataReceiver::readFromPeer(QLocalSocket* socket)
{
    auto it = m_pendingPeers.find(socket);
    if (it == m_pendingPeers.end()) {
        socket->readAll(); // answered already; anything more is ignored
        return;
    }
    it->append(socket->readAll());
    // The length is known only once the whole header has arrived and is decoded.
    if (it->size() < kCopyDataHeaderSize) {
        return;
    }
    CopyDataHeader header;
    const QString error = decodeCopyDataHeader(*it, &header);
    if (!error.isEmpty()) {
        dropPeer(socket, error);
        return;
    }
    // A header announcing 100 bytes needs kCopyDataHeaderSize + 100 in all; fewer waits for more
    // data, and more drops the peer. Summing in qint64 keeps a large length from overflowing.
    const qint64 frameSize = kCopyDataHeaderSize + qint64(header.length);
    if (it->size() < frameSize) {
        return;
    }
    if (it->size() > frameSize) {
        dropPeer(
            socket,
            QStringLiteral("%1 bytes after the end of the message").arg(it->size() - frameSize));
        return;
    }
    const QByteArray payload = it->mid(kCopyDataHeaderSize);
    // Erased before the emit, so that a readyRead during the slot ignores new bytes and the timer
    // no longer drops the peer.
    m_pendingPeers.erase(it);

    // A slot may delete this receiver (and with it the socket) or spin an
    // event loop in which the peer goes away.
    QPointer<QLocalSocket> guard(socket);
    emit sigCopyData(static_cast<WId>(header.sender), static_cast<quintptr>(header.dwData),
                     payload);
    if (!guard) {
        return;
    }
    // The one-byte answer, then the close; peerDisconnected then deletes the socket.
    socket->write(&kCopyDataAnswerTrue, 1);
    socket->disconnectFromServer();
}

void PlatformCopyDataReceiver::peerDisconnected(QLocalSocket* socket)
{
    // A peer may write its message and close at once.
    if (m_pendingPeers.contains(socket) && socket->bytesAvailable() > 0) {
        // This may complete the message and erase the entry, so the lookup below finds only an
        // unfinished peer.
        readFromPeer(socket);
    }
    auto it = m_pendingPeers.find(socket);
    if (it != m_pendingPeers.end()) {
        writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: a peer left before a whole "
                                "message (%2 bytes)")
                     .arg(m_nOwnWindow)
                     .arg(it->size()),
                 LogLevel_Warning);
        m_pendingPeers.erase(it);
    }
    // Deleted later because this runs inside the socket's own signal.
    socket->deleteLater();
}

void PlatformCopyDataReceiver::dropPeer(QLocalSocket* socket, const QString& reason)
{
    writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: dropped a peer: %2")
                 .arg(m_nOwnWindow)
                 .arg(reason),
             LogLevel_Warning);
    // Removed before abort, so that a disconnected signal raised by abort finds no entry and logs
    // nothing more.
    m_pendingPeers.remove(socket);
    socket->abort();
    socket->deleteLater();
}
