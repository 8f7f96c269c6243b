#include "window/widget.h"

#include "log/xlogmanager.h"
#include "platform/copydatasender.h"
#include "platform/iswindow.h"

#include <QtEndian>

namespace {

// The host asks for a new cell at the cursor with this dwData.
const quintptr kNewCellRequest = 1263;

// UTF-16 little-endian with its terminating zero: 2 bytes a character, plus 2.
QByteArray utf16WithZero(const QString& text)
{
    QByteArray bytes(2 * (text.size() + 1), '\0');
    char* out = bytes.data();
    for (int i = 0; i < text.size(); ++i) {
        qToLittleEndian<quint16>(text.at(i).unicode(), out + 2 * i);
    }
    return bytes;
}

} // namespace

bool Widget::sendRemote(WId recvWnd, int command, QString text)
{
    if (text.isEmpty()) {
        writeLog("sendRemote dataSize is zero!", LogLevel_Normal);
        return false;
    }
    if (!platformIsWindow(recvWnd)) {
        writeLog("sendRemote recvWnd is not Window!", LogLevel_Normal);
        return false;
    }
    // Synchronous; a failed delivery is logged by the sender, and the answer
    // does not change what this window does.
    platformSendCopyData(recvWnd, winId(), quintptr(command), utf16WithZero(text));
    return true;
}

void Widget::receiveCopyData(WId sender, quintptr dwData, QByteArray payload)
{
    // The payload carries nothing this window uses; every message is answered
    // true by the receiver once this returns.
    Q_UNUSED(payload);
    if (dwData != kNewCellRequest || m_nMainHandle == 0 || sender != WId(quint32(m_nMainHandle))) {
        return;
    }
    renameNode(newNode());
}
