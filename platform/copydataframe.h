#pragma once

#include <QByteArray>
#include <QString>
#include <qwindowdefs.h>

// The wire format shared by platformSendCopyData and PlatformCopyDataReceiver.
// One message per connection. The sender writes a 24-byte header, all numbers
// little-endian: the magic "FRCD", dwData (8 bytes), the sender's window id
// (8 bytes) and the payload length (4 bytes), then the payload. The receiver
// answers one byte, 1 for true and 0 for false, and closes the connection.

constexpr int kCopyDataHeaderSize = 24;
// Larger frames are refused before their payload is read. The largest message
// the exchange carries is the greeting to the host: a file name of at most 255
// characters, ":" and a window id of at most 20 digits, in UTF-16 with its
// closing zero, 554 bytes.
constexpr quint32 kCopyDataMaxPayload = 4096;
constexpr char kCopyDataAnswerTrue = 1;
constexpr char kCopyDataAnswerFalse = 0;

struct CopyDataHeader
{
    quint64 dwData = 0;
    quint64 sender = 0;
    quint32 length = 0;
};

// The socket of the receiver of a window: in the user's runtime folder, named
// after the X display and the window id (window ids are per display). Empty
// when there is no runtime folder.
QString copyDataSocketPath(WId window);

QByteArray encodeCopyDataFrame(quintptr dwData, WId sender, const QByteArray& payload);

// Reads the header from the first kCopyDataHeaderSize bytes of data; an empty
// result, or what is wrong with it.
QString decodeCopyDataHeader(const QByteArray& data, CopyDataHeader* header);
