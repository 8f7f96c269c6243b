#pragma once

// Payloads the copy-data tests and their peer program both build, so that
// each side knows what the other sent.

#include <QByteArray>
#include <QString>

namespace fenrot::test {

// text as UTF-16 in little-endian order with a closing zero character.
QByteArray utf16WithZero(const QString& text);
// size bytes counting i % 251, so a lost or moved byte shows.
QByteArray patternBytes(int size);

} // namespace fenrot::test
