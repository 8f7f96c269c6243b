#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fenrot::test {

// A stand-in xdg-open first on PATH for as long as the object lives: it writes
// each argument it is given as one line to a file and exits with the status
// set last (0 at first). The real PATH comes back with the destructor.
class StandInOpener
{
public:
    explicit StandInOpener(const QString& dir);
    ~StandInOpener();

    // Every argument the stand-in has been given, in order.
    QStringList opened() const;
    void setExitStatus(int status);
    QString binDir() const { return m_dir + "/bin"; }

private:
    QString m_dir;
    QByteArray m_oldPath;
};

} // namespace fenrot::test
