#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fenrot::test {

// Runs a program to its end while this process goes on running its event
// loop (a clipboard's owner must answer every request the program makes);
// false when it did not start, did not end within 15 s (it is killed then)
// or failed. *out gets its standard output.
bool runToEnd(const QString& program, const QStringList& args, QByteArray* out = nullptr);

} // namespace fenrot::test
