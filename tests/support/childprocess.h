#pragma once

#include <QProcess>

namespace fenrot::test {

// A helper program that ends once its standard input closes. At the end of
// its scope it closes that input, gives the program graceMs to end and kills
// it after that, so a failed check never leaves a helper behind.
class ChildProcess : public QProcess
{
public:
    explicit ChildProcess(int graceMs = 10000);
    ~ChildProcess() override;

    // Closes the input and waits for the end; kills the program when it
    // outlives the grace time.
    void finish();

private:
    int m_graceMs;
};

// Sends signal to the running process; false when it has no live process.
// Never signals pid 0: kill(0, ...) reaches the whole process group, the
// test runner included.
bool signalChild(const QProcess& process, int signal);

} // namespace fenrot::test
