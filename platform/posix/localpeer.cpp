/*
 * Tells whether the process at the other end of a local socket runs as this process's effective
 * user, using the kernel's peer credentials, and describes that peer by pid and uid or by the
 * error.
 */
#include "platform/localpeer.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

bool isLocalPeerSameUser(qintptr socketDescriptor, QString* peer)
{
    struct ucred cred;
    socklen_t len = sizeof(cred);
    if (socketDescriptor < 0) {
        *peer = QStringLiteral("unknown peer (no socket)");
        return false;
    }
    // A shorter answer would leave fields unset, so it counts as a failure.
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) !=
            0 ||
        len != sizeof(cred)) {
        const int err = errno;
        *peer = QStringLiteral("unknown peer (errno %1: %2)")
                    .arg(err)
                    .arg(QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    *peer = QStringLiteral("pid %1 uid %2").arg(cred.pid).arg(cred.uid);
    return cred.uid == ::geteuid();
}
