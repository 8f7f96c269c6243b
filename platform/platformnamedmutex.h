#pragma once

#include <QString>

// A name that one process of the user holds at a time: an advisory lock on a
// file named after it in the user's runtime folder. The lock goes with the
// process, so a crashed or killed holder releases the name by itself.
class PlatformNamedMutex
{
public:
    PlatformNamedMutex() = default;
    ~PlatformNamedMutex();
    PlatformNamedMutex(const PlatformNamedMutex&) = delete;
    PlatformNamedMutex& operator=(const PlatformNamedMutex&) = delete;

    // Opens the object called name and takes it when nobody holds it. True
    // when the object is open, whether this process now holds it or another
    // one already did (then alreadyExists() is true); false, with a log line,
    // when it could not be opened at all.
    bool create(const QString& name);
    // After create(): another process (or another object of this one) held
    // the name.
    bool alreadyExists() const { return m_bAlreadyExists; }
    bool isOpen() const { return m_nFd >= 0; }
    // Releases the name when held and closes the object.
    void close();

private:
    int m_nFd = -1;
    bool m_bAlreadyExists = false;
};
