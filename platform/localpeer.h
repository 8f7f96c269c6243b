#pragma once

#include <QString>

// True when the process at the other end of a connected local socket runs as
// this process's user; peer tells who it is, for the log.
bool isLocalPeerSameUser(qintptr socketDescriptor, QString* peer);
