#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fenrot::test {

// A stand-in xdg-open first on PATH for as long as the object lives: it writes
// each argument it is given as one line to a file and exits with the status
// set last (0 at first); while held, it runs on before it exits, for 10 s at
// the most, as an opener does that runs the program itself. The real PATH
// comes back with the destructor.
class StandInOpener
{
public:
    explicit StandInOpener(const QString& dir);
    ~StandInOpener();

    // Every argument the stand-in has been given, in order.
    QStringList opened() const;
    void setExitStatus(int status);
    // Openers started from now on run until release, or for 10 s.
    void hold();
    void release();
    // How many openers have ended.
    int ended() const;
    QString binDir() const { return m_dir + "/bin"; }

private:
    QString m_dir;
    QByteArray m_oldPath;
};

} // namespace fenrot::test
