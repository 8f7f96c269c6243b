#pragma once

// Where the program under test keeps what the tests look at, and what a
// folder holds.

#include <QString>
#include <QStringList>

namespace fenrot::test {

// The folder of the cell of that name, and config.json, under the data root
// the program uses now (a test may point it elsewhere for a while).
QString cellDir(const QString& name);
QString configPath();
// The desktop folder of the temporary home.
QString desktop();
// A program the build puts in its bin folder: the helpers, the tools and the
// organiser itself.
QString binPath(const QString& name);
// The names in a folder, hidden ones included, sorted by name.
QStringList namesIn(const QString& dir);

} // namespace fenrot::test
