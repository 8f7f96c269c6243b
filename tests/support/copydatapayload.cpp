/*
 * Builds byte payloads by hand, so their layout does not depend on the host's byte order.
 */
#include "support/copydatapayload.h"

namespace fenrot::test {

QByteArray utf16WithZero(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text + QChar(0)) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray patternBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        // For size 253 the bytes run 0 to 250, then 0 and 1.
        bytes.append(static_cast<char>(i % 251));
    }
    return bytes;
}

} // namespace fenrot::test
