#pragma once

// A descriptor closed when it goes out of scope; close() keeps errno intact,
// so the errno of a failure survives the clean-up after it.
class ScopedFd
{
public:
    explicit ScopedFd(int fd = -1);
    ~ScopedFd();
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports a failed close (a late write error).
    int closeChecked();
    void reset();

private:
    int m_fd;
};
