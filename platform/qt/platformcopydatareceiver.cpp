#include "platform/platformcopydatareceiver.h"

#include "log/xlogmanager.h"
#include "platform/copydataframe.h"
#include "platform/localpeer.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <algorithm>

PlatformCopyDataReceiver::PlatformCopyDataReceiver(WId ownWindow, QObject* parent)
    : QObject(parent), m_nOwnWindow(ownWindow)
{
    qRegisterMetaType<WId>("WId");
    qRegisterMetaType<quintptr>("quintptr");
    m_pServer = new QLocalServer(this);
    connect(m_pServer, &QLocalServer::newConnection, this,
            &PlatformCopyDataReceiver::acceptConnections);
    const QString error = listen();
    if (!error.isEmpty()) {
        writeLog(
            QStringLiteral("PlatformCopyDataReceiver: window %1: cannot listen").arg(m_nOwnWindow) +
                error,
            LogLevel_Critical);
        m_strSocketPath.clear();
        return;
    }
    // The toolkit's server closes itself, with no signal, when an accept
    // fails; without a look now and then the window would never hear again.
    auto* check = new QTimer(this);
    connect(check, &QTimer::timeout, this, &PlatformCopyDataReceiver::checkListening);
    check->start(kRelistenIntervalMs);
}

PlatformCopyDataReceiver::~PlatformCopyDataReceiver()
{
    // close() removes the socket file only when this receiver made it.
    m_pServer->close();
}

bool PlatformCopyDataReceiver::isListening() const
{
    // A server closed after a failed accept still has its name and says it
    // listens, but its socket file went with it; without the file, no sender
    // finds it either.
    return m_pServer->isListening() && QFileInfo::exists(m_strSocketPath);
}

QString PlatformCopyDataReceiver::listen()
{
    if (m_nOwnWindow == 0) {
        return QStringLiteral(": no window");
    }
    m_strSocketPath = copyDataSocketPath(m_nOwnWindow);
    if (m_strSocketPath.isEmpty()) {
        return QStringLiteral(": no runtime folder");
    }
    if (m_pServer->listen(m_strSocketPath)) {
        return QString();
    }
    if (m_pServer->serverError() == QAbstractSocket::AddressInUseError) {
        // The file is left by a receiver that died, unless one still answers.
        QLocalSocket probe;
        probe.connectToServer(m_strSocketPath);
        if (probe.waitForConnected(1000)) {
            return QStringLiteral(": another receiver listens on %1").arg(m_strSocketPath);
        }
        if (probe.error() == QLocalSocket::ConnectionRefusedError ||
            probe.error() == QLocalSocket::ServerNotFoundError) {
            QLocalServer::removeServer(m_strSocketPath);
            if (m_pServer->listen(m_strSocketPath)) {
                writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: removed the stale "
                                        "socket %2")
                             .arg(m_nOwnWindow)
                             .arg(m_strSocketPath),
                         LogLevel_Warning);
                return QString();
            }
        }
    }
    return QStringLiteral(" on %1: %2").arg(m_strSocketPath, m_pServer->errorString());
}

void PlatformCopyDataReceiver::checkListening()
{
    if (isListening()) {
        return;
    }
    if (!m_bRelistening) {
        writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: the server on %2 stopped "
                                "(%3), listening again")
                     .arg(m_nOwnWindow)
                     .arg(m_strSocketPath, m_pServer->errorString()),
                 LogLevel_Warning);
        m_bRelistening = true;
        m_bRelistenFailureLogged = false;
    }
    m_pServer->close();
    const QString error = listen();
    if (error.isEmpty()) {
        writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: listening again on %2")
                     .arg(m_nOwnWindow)
                     .arg(m_strSocketPath),
                 LogLevel_Warning);
        m_bRelistening = false;
        return;
    }
    // Once per outage: while descriptors stay short, every second would log.
    if (!m_bRelistenFailureLogged) {
        writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: cannot listen again yet, "
                                "trying every %2 ms")
                         .arg(m_nOwnWindow)
                         .arg(kRelistenIntervalMs) +
                     error,
                 LogLevel_Warning);
        m_bRelistenFailureLogged = true;
    }
}

void PlatformCopyDataReceiver::acceptConnections()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        QString peer;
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
        if (m_pendingPeers.size() >= kMaxPendingPeers) {
            const auto oldest = std::min_element(
                m_pendingPeers.begin(), m_pendingPeers.end(),
                [](const PendingPeer& a, const PendingPeer& b) { return a.serial < b.serial; });
            dropPeer(oldest.key(),
                     QStringLiteral("%1 peers wait already, the one waiting longest goes")
                         .arg(kMaxPendingPeers));
        }
        // The socket holds no more than the largest frame and a byte to tell
        // that more follows; the header alone refuses a longer one.
        socket->setReadBufferSize(kCopyDataHeaderSize + kCopyDataMaxPayload + 1);
        m_pendingPeers.insert(socket, PendingPeer{QByteArray(), m_nNextSerial++});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFromPeer(socket); });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { peerDisconnected(socket); });
        QTimer::singleShot(m_nPeerTimeoutMs, socket, [this, socket] {
            if (m_pendingPeers.contains(socket)) {
                dropPeer(socket, QStringLiteral("no whole message within %1 ms (%2 bytes)")
                                     .arg(m_nPeerTimeoutMs)
                                     .arg(m_pendingPeers.value(socket).bytes.size()));
            }
        });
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
    QByteArray& bytes = it->bytes;
    // The header first: its length decides whether the payload is read.
    if (bytes.size() < kCopyDataHeaderSize) {
        bytes.append(socket->read(kCopyDataHeaderSize - bytes.size()));
        if (bytes.size() < kCopyDataHeaderSize) {
            return;
        }
    }
    CopyDataHeader header;
    const QString error = decodeCopyDataHeader(bytes, &header);
    if (!error.isEmpty()) {
        dropPeer(socket, error);
        return;
    }
    const qint64 frameSize = kCopyDataHeaderSize + qint64(header.length);
    bytes.append(socket->read(frameSize - bytes.size()));
    if (bytes.size() < frameSize) {
        return;
    }
    if (socket->bytesAvailable() > 0) {
        dropPeer(
            socket,
            QStringLiteral("%1 bytes after the end of the message").arg(socket->bytesAvailable()));
        return;
    }
    const QByteArray payload = bytes.mid(kCopyDataHeaderSize);
    m_pendingPeers.erase(it);

    // A slot may delete this receiver (and with it the socket) or spin an
    // event loop in which the peer goes away.
    QPointer<QLocalSocket> guard(socket);
    emit sigCopyData(static_cast<WId>(header.sender), static_cast<quintptr>(header.dwData),
                     payload);
    if (!guard) {
        return;
    }
    socket->write(&kCopyDataAnswerTrue, 1);
    socket->disconnectFromServer();
}

void PlatformCopyDataReceiver::peerDisconnected(QLocalSocket* socket)
{
    // A peer may write its message and close at once.
    if (m_pendingPeers.contains(socket) && socket->bytesAvailable() > 0) {
        readFromPeer(socket);
    }
    auto it = m_pendingPeers.find(socket);
    if (it != m_pendingPeers.end()) {
        writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: a peer left before a whole "
                                "message (%2 bytes)")
                     .arg(m_nOwnWindow)
                     .arg(it->bytes.size()),
                 LogLevel_Warning);
        m_pendingPeers.erase(it);
    }
    socket->deleteLater();
}

void PlatformCopyDataReceiver::dropPeer(QLocalSocket* socket, const QString& reason)
{
    writeLog(QStringLiteral("PlatformCopyDataReceiver: window %1: dropped a peer: %2")
                 .arg(m_nOwnWindow)
                 .arg(reason),
             LogLevel_Warning);
    m_pendingPeers.remove(socket);
    socket->abort();
    socket->deleteLater();
}
