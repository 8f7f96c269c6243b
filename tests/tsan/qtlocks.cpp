// ThreadSanitizer builds only: the toolkit's mutex, read-write lock and wait
// condition are built without the sanitizer, so it cannot see what they
// order. These definitions take the place of the toolkit's own (the dynamic
// linker finds this library first), call the toolkit's own function for the
// work and, when the caller is the program's code, tell the sanitizer what
// the call did to the lock. The toolkit's calls among its own libraries stay
// unannotated, as the toolkit's other lock operations are; the sanitizer's
// suppressions (tests/tsan/tsan.supp) leave the toolkit's own accesses out.

#include <QDeadlineTimer>
#include <QMutex>
#include <QReadWriteLock>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Every lock of the toolkit may be taken again by the thread holding it.
const unsigned kReentrant = __tsan_mutex_write_reentrant | __tsan_mutex_read_reentrant;

template <typename Function> Function original(const char* name)
{
    return reinterpret_cast<Function>(dlvsym(RTLD_NEXT, name, "Qt_5"));
}

// Whether the code at address lies outside the toolkit's libraries.
bool fromProgram(const void* address)
{
    thread_local std::unordered_map<const void*, bool> known;
    const auto it = known.find(address);
    if (it != known.end()) {
        return it->second;
    }
    Dl_info info;
    const bool program =
        !(dladdr(address, &info) && info.dli_fname && std::strstr(info.dli_fname, "/libQt5"));
    known.emplace(address, program);
    return program;
}

#define FROM_PROGRAM fromProgram(__builtin_return_address(0))

// The read-write locks this thread holds, innermost last, and whether each
// was taken for reading: unlock() does not say which it ends.
thread_local std::vector<std::pair<const void*, bool>> t_held;

void lockedFor(const void* lock, bool read)
{
    t_held.emplace_back(lock, read);
}

bool takeHeldForReading(const void* lock)
{
    for (auto it = t_held.rbegin(); it != t_held.rend(); ++it) {
        if (it->first == lock) {
            const bool read = it->second;
            t_held.erase(std::next(it).base());
            return read;
        }
    }
    return false;
}

void preLock(void* lock, unsigned flags)
{
    __tsan_mutex_pre_lock(lock, flags | kReentrant);
}

void postLock(void* lock, unsigned flags, bool taken)
{
    __tsan_mutex_post_lock(lock, flags | kReentrant | (taken ? 0 : __tsan_mutex_try_lock_failed),
                           0);
}

void unlockAnnotated(void* lock, unsigned flags)
{
    __tsan_mutex_pre_unlock(lock, flags);
    __tsan_mutex_post_unlock(lock, flags);
}

} // namespace

void QReadWriteLock::lockForRead()
{
    static const auto real =
        original<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock11lockForReadEv");
    if (!FROM_PROGRAM) {
        return real(this);
    }
    preLock(this, __tsan_mutex_read_lock);
    real(this);
    postLock(this, __tsan_mutex_read_lock, true);
    lockedFor(this, true);
}

namespace {

bool tryLock(QReadWriteLock* lock, bool read, int timeout, bool annotate)
{
    static const auto realRead =
        original<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    static const auto realWrite =
        original<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const auto real = read ? realRead : realWrite;
    if (!annotate) {
        return real(lock, timeout);
    }
    const unsigned flags = read ? __tsan_mutex_try_read_lock : __tsan_mutex_try_lock;
    preLock(lock, flags);
    const bool taken = real(lock, timeout);
    postLock(lock, flags, taken);
    if (taken) {
        lockedFor(lock, read);
    }
    return taken;
}

} // namespace

bool QReadWriteLock::tryLockForRead()
{
    return tryLock(this, true, 0, FROM_PROGRAM);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    return tryLock(this, true, timeout, FROM_PROGRAM);
}

void QReadWriteLock::lockForWrite()
{
    static const auto real =
        original<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock12lockForWriteEv");
    if (!FROM_PROGRAM) {
        return real(this);
    }
    preLock(this, 0);
    real(this);
    postLock(this, 0, true);
    lockedFor(this, false);
}

bool QReadWriteLock::tryLockForWrite()
{
    return tryLock(this, false, 0, FROM_PROGRAM);
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    return tryLock(this, false, timeout, FROM_PROGRAM);
}

void QReadWriteLock::unlock()
{
    static const auto real = original<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock6unlockEv");
    if (!FROM_PROGRAM) {
        return real(this);
    }
    const bool read = takeHeldForReading(this);
    __tsan_mutex_pre_unlock(this, read ? __tsan_mutex_read_lock : 0);
    real(this);
    __tsan_mutex_post_unlock(this, read ? __tsan_mutex_read_lock : 0);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = original<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    if (!FROM_PROGRAM) {
        return real(this);
    }
    preLock(this, 0);
    real(this);
    postLock(this, 0, true);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = original<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    if (!FROM_PROGRAM) {
        return real(this, timeout);
    }
    preLock(this, __tsan_mutex_try_lock);
    const bool taken = real(this, timeout);
    postLock(this, __tsan_mutex_try_lock, taken);
    return taken;
}

void QMutex::unlock() noexcept
{
    static const auto real = original<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    if (!FROM_PROGRAM) {
        return real(this);
    }
    __tsan_mutex_pre_unlock(this, 0);
    real(this);
    __tsan_mutex_post_unlock(this, 0);
}

// The wait gives the mutex up and takes it again inside the toolkit.
bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline)
{
    static const auto real = original<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    if (!FROM_PROGRAM) {
        return real(this, lockedMutex, deadline);
    }
    unlockAnnotated(lockedMutex, 0);
    const bool woken = real(this, lockedMutex, deadline);
    preLock(lockedMutex, 0);
    postLock(lockedMutex, 0, true);
    return woken;
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time)
{
    static const auto real = original<bool (*)(QWaitCondition*, QMutex*, unsigned long)>(
        "_ZN14QWaitCondition4waitEP6QMutexm");
    if (!FROM_PROGRAM) {
        return real(this, lockedMutex, time);
    }
    unlockAnnotated(lockedMutex, 0);
    const bool woken = real(this, lockedMutex, time);
    preLock(lockedMutex, 0);
    postLock(lockedMutex, 0, true);
    return woken;
}
