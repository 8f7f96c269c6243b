// ThreadSanitizer builds only: the toolkit's mutex, read-write lock and wait
// condition are built without the sanitizer, so it cannot see what they
// order. These definitions take the place of the toolkit's own (the dynamic
// linker finds the program's first), call the toolkit's own function for the
// work and, when the caller is the program's code, tell the sanitizer what
// the call did to the lock. The toolkit's calls among its own libraries stay
// unannotated, as the toolkit's other lock operations are; the sanitizer's
// suppressions (tests/tsan/tsan.supp) leave the toolkit's own accesses out.
// The calls the program queues and the ends of the threads it starts are
// ordered for the sanitizer too (see the end).

#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QThread>
#include <QVariant>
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

// The tables below are never destroyed: a thread's thread_local objects are
// destroyed when it ends, and on the main thread that is before the static
// objects of every library, whose destructors still lock and unlock. A table
// destroyed by then would be read after it was freed.

// Whether the code at address lies outside the toolkit's libraries.
bool fromProgram(const void* address)
{
    thread_local auto* known = new std::unordered_map<const void*, bool>;
    const auto it = known->find(address);
    if (it != known->end()) {
        return it->second;
    }
    Dl_info info;
    const bool program =
        !(dladdr(address, &info) && info.dli_fname && std::strstr(info.dli_fname, "/libQt5"));
    known->emplace(address, program);
    return program;
}

#define FROM_PROGRAM fromProgram(__builtin_return_address(0))

// The read-write locks this thread holds, innermost last, and whether each
// was taken for reading: unlock() does not say which it ends.
std::vector<std::pair<const void*, bool>>& held()
{
    thread_local auto* locks = new std::vector<std::pair<const void*, bool>>;
    return *locks;
}

void lockedFor(const void* lock, bool read)
{
    held().emplace_back(lock, read);
}

bool takeHeldForReading(const void* lock)
{
    auto& locks = held();
    for (auto it = locks.rbegin(); it != locks.rend(); ++it) {
        if (it->first == lock) {
            const bool read = it->second;
            locks.erase(std::next(it).base());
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

// A queued call reaches its receiver's thread through the toolkit's event
// queue, whose lock the sanitizer does not see: what the caller wrote before
// posting the call (the call's own slot object first) would look unordered
// with the call's run. The posted slot object is wrapped in one that says so:
// the post releases it and every use on the receiving side acquires it.
namespace {

class OrderedSlot : public QtPrivate::QSlotObjectBase
{
public:
    explicit OrderedSlot(QtPrivate::QSlotObjectBase* inner) : QSlotObjectBase(&impl), m_inner(inner)
    {
    }

private:
    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret)
    {
        auto* slot = static_cast<OrderedSlot*>(self);
        __tsan_acquire(slot);
        switch (which) {
        case Destroy:
            slot->m_inner->destroyIfLastRef();
            delete slot;
            break;
        case Call:
            slot->m_inner->call(receiver, args);
            break;
        case Compare:
            *ret = slot->m_inner->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_inner;
};

} // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret)
{
    static const auto real =
        original<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
            "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt"
            "14ConnectionTypeEPv");
    auto* ordered = new OrderedSlot(slot);
    __tsan_release(ordered);
    return real(object, ordered, type, ret);
}

// A thread's end reaches QThread::wait through the toolkit's own lock and
// wait condition as well: the thread releases itself as it finishes (a direct
// connection runs on it, before the toolkit wakes the waiters) and a wait that
// saw the end acquires it, so whatever the thread did is ordered before the
// waiter's next step (deleting the thread's object, say).
void QThread::start(Priority priority)
{
    static const auto real =
        original<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    static const char* const kOrdered = "_tsanOrdered";
    if (!property(kOrdered).toBool()) {
        setProperty(kOrdered, true);
        QObject::connect(
            this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    }
    real(this, priority);
}

namespace {

bool sawEnd(QThread* thread, bool finished)
{
    if (finished) {
        __tsan_acquire(thread);
    }
    return finished;
}

} // namespace

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real =
        original<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    return sawEnd(this, real(this, deadline));
}

bool QThread::wait(unsigned long time)
{
    static const auto real = original<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    return sawEnd(this, real(this, time));
}
