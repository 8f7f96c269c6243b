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
// dropped unanswered, with a log line. A server that the system closed (the
// toolkit closes it when an accept fails, as when descriptors run out) listens
// again.
class PlatformCopyDataReceiver : public QObject
{
    Q_OBJECT

public:
    // Peers owed an answer at one time; a newcomer over it drops the one that
    // has waited longest, so that idle connections cannot keep a sender out.
    static constexpr int kMaxPendingPeers = 64;
    // How often a server that stopped listening is looked for and restarted.
    static constexpr int kRelistenIntervalMs = 1000;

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
    struct PendingPeer
    {
        QByteArray bytes;   // received so far
        quint64 serial = 0; // order of arrival
    };

    // An empty result, or why the server does not listen.
    QString listen();
    void checkListening();
    void acceptConnections();
    void readFromPeer(QLocalSocket* socket);
    void peerDisconnected(QLocalSocket* socket);
    void dropPeer(QLocalSocket* socket, const QString& reason);

    WId m_nOwnWindow;
    QString m_strSocketPath;
    QLocalServer* m_pServer = nullptr;
    // Between a stop of the server and listening again.
    bool m_bRelistening = false;
    bool m_bRelistenFailureLogged = false;
    // Every peer still owed an answer.
    QHash<QLocalSocket*, PendingPeer> m_pendingPeers;
    quint64 m_nNextSerial = 0;
    int m_nPeerTimeoutMs = 5000;
};
