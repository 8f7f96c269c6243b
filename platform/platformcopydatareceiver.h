#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <qwindowdefs.h>

class QLocalServer;
class QLocalSocket;

// Receives the messages that platformSendCopyData sends to one window of this
// process, over a local socket named after the window id. Accepts only peers
// that run as this process's user. Every whole message is emitted as
// sigCopyData on the receiver's thread (create it on the GUI thread) and then
// answered true; malformed or oversized frames and peers that stay silent are
// dropped unanswered, with a log line.
class PlatformCopyDataReceiver : public QObject
{
    Q_OBJECT

public:
    explicit PlatformCopyDataReceiver(WId ownWindow, QObject* parent = nullptr);
    // Stops listening and removes the socket file.
    ~PlatformCopyDataReceiver() override;

    // False (and a log line at construction) when the socket could not be set up.
    bool isListening() const;
    QString socketPath() const { return m_strSocketPath; }
    // How long a peer may take from connecting to its last byte (default 5 s).
    void setPeerTimeout(int ms) { m_nPeerTimeoutMs = ms; }

signals:
    // `sender` is the window id the peer claims; the same-user check is what
    // vouches for it.
    void sigCopyData(WId sender, quintptr dwData, QByteArray payload);

private:
    bool listen();
    void acceptConnections();
    void readFromPeer(QLocalSocket* socket);
    void peerDisconnected(QLocalSocket* socket);
    void dropPeer(QLocalSocket* socket, const QString& reason);

    WId m_nOwnWindow;
    QString m_strSocketPath;
    QLocalServer* m_pServer = nullptr;
    // Bytes received so far from each peer still owed an answer.
    QHash<QLocalSocket*, QByteArray> m_pendingPeers;
    int m_nPeerTimeoutMs = 5000;
};
