#pragma once

#include <QString>

namespace fenrot::test {

// A tmpfs mounted for one test, unmounted at its end: a real file system of
// its own, so moves cross file systems and a full disk is really full.
class TmpfsMount
{
public:
    TmpfsMount() = default;
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    // Makes dir and mounts a tmpfs with the options ("size=3m") on it.
    bool mount(const QString& dir, const QString& options);
    bool remountReadOnly();

private:
    QString m_dir;
};

} // namespace fenrot::test

#define MOUNT_TMPFS(target, dir, options)                                                          \
    if (!(target).mount(dir, options)) {                                                           \
        QSKIP("cannot mount a tmpfs here (needs root or mount rights)");                           \
    }
