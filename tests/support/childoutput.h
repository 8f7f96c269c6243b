#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QProcess>
#include <QStringList>

namespace fenrot::test {

// The standard output of a helper program, collected whenever the event loop
// runs: for helpers that talk to code under test which answers from that
// loop. Attach it before the program starts; it keeps everything it got.
class ChildOutput
{
public:
    explicit ChildOutput(QProcess& process);
    ~ChildOutput();
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    QByteArray bytes() const { return m_output; }
    // The lines so far, empty ones left out; the last may still grow.
    QStringList lines() const;
    // Whether the output holds line followed by a line end.
    bool said(const QByteArray& line) const;
    // Runs the event loop until a line at index from or later starts with
    // prefix; that line, or an empty string after the time-out.
    QString waitForLine(const QString& prefix, int from = 0, int timeoutMs = 15000);

private:
    QByteArray m_output;
    QMetaObject::Connection m_connection;
};

} // namespace fenrot::test
