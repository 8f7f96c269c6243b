/*
 * Collects the child's standard output through a readyRead connection that appends to one buffer,
 * so the buffer grows only while the event loop runs. lines, said and waitForLine all read that
 * buffer.
 */
#include "support/childoutput.h"

#include <QtTest>

namespace fenrot::test {

ChildOutput::ChildOutput(QProcess& process)
{
    m_connection = QObject::connect(&process, &QProcess::readyReadStandardOutput, [this, &process] {
        m_output += process.readAllStandardOutput();
    });
}

ChildOutput::~ChildOutput()
{
    // The lambda captures this, so the connection has to go before the object does.
    QObject::disconnect(m_connection);
}

QStringList ChildOutput::lines() const
{
    return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ChildOutput::said(const QByteArray& line) const
{
    return m_output.contains(line + "\n");
}

QString ChildOutput::waitForLine(const QString& prefix, int from, int timeoutMs)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList all = lines();
            for (int i = from; i < all.size(); ++i) {
                if (all[i].startsWith(prefix)) {
                    found = all[i];
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

} // namespace fenrot::test
