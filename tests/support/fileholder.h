#pragma once

#include <QProcess>
#include <QString>

namespace fenrot::test {

// Another process holding a file the way other programs do, made by the
// holdfile helper, until the test lets go of it.
class FileHolder
{
public:
    FileHolder() = default;
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // mode is "fd", "fdread" (read only), "mmap", "flock" or "posix"; with a uid of 0 or more the
    // holder becomes that user once it holds the file. True once it does.
    bool start(const QString& path, const QString& mode = QStringLiteral("fd"), int uid = -1);
    // Lets go: closes the holder's input and waits for its end; true when it
    // ended normally with 0.
    bool release();

private:
    QProcess m_process;
};

} // namespace fenrot::test
