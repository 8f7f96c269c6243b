#pragma once

#include <QByteArray>
#include <qwindowdefs.h>

// Sends one message to the PlatformCopyDataReceiver of the window `receiver`
// and waits for its answer, at most timeoutMs in all (a hung receiver must not
// hang the caller). `sender` is the window the message claims to come from.
// True when the receiver answered true. False, with a log line, when nobody
// listens for that window, the listener runs as another user, the receiver
// dropped the message or did not answer in time. Blocks the calling thread
// without running its event loop, so a process cannot send to itself on the
// thread its receiver lives on.
bool platformSendCopyData(WId receiver, WId sender, quintptr dwData, const QByteArray& payload,
                          int timeoutMs = 5000);
