#include "platform/signalstack.h"

#include "log/xlogmanager.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

// The sanitizers put their own pthread_create first and set up their own
// signal stacks, so sanitizer builds go without the one below.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FENROT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FENROT_SANITIZED 1
#endif
#endif

namespace {

// Enough for the crash handler: the unwinder of backtrace() and a few small
// buffers. Pages are only backed when touched.
constexpr size_t kStackSize = 128 * 1024;

// Owns the calling thread's alternate stack; a guard page below it turns an
// overflow of the handler itself into a fault instead of corruption.
class ThreadSignalStack
{
public:
    ~ThreadSignalStack()
    {
        if (!m_pMapping) {
            return;
        }
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(m_pMapping, m_nMappingSize);
    }

    bool give()
    {
        stack_t current = {};
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) {
            return true; // set by us earlier or by someone else: keep it
        }
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        size_t size = kStackSize;
        const long minimum = sysconf(_SC_MINSIGSTKSZ);
        if (minimum > 0 && size < size_t(minimum) * 4) {
            size = (size_t(minimum) * 4 + page - 1) / page * page;
        }
        void* mapping =
            mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            return false;
        }
        mprotect(mapping, page, PROT_NONE);
        stack_t stack = {};
        stack.ss_sp = static_cast<char*>(mapping) + page;
        stack.ss_size = size;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(mapping, size + page);
            return false;
        }
        m_pMapping = mapping;
        m_nMappingSize = size + page;
        return true;
    }

private:
    void* m_pMapping = nullptr;
    size_t m_nMappingSize = 0;
};

thread_local ThreadSignalStack t_signalStack;

#ifndef FENROT_SANITIZED
std::atomic<bool> g_newThreadsGetStacks{false};

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateFunction systemCreate()
{
    static const CreateFunction function =
        reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
    return function;
}

struct ThreadStart
{
    void* (*routine)(void*);
    void* argument;
};

void* startWithSignalStack(void* data)
{
    const ThreadStart start = *static_cast<ThreadStart*>(data);
    delete static_cast<ThreadStart*>(data);
    t_signalStack.give(); // a thread without one still runs; it only loses overflow reports
    return start.routine(start.argument);
}
#endif

} // namespace

bool platformGiveThreadSignalStack()
{
    if (!t_signalStack.give()) {
        writeLog(QString("MyLog platformGiveThreadSignalStack failed: ") + std::strerror(errno),
                 LogLevel_Critical);
        return false;
    }
    return true;
}

void platformGiveNewThreadsSignalStacks()
{
#ifndef FENROT_SANITIZED
    if (!systemCreate()) {
        writeLog("MyLog platformGiveNewThreadsSignalStacks: no pthread_create", LogLevel_Critical);
        return;
    }
    g_newThreadsGetStacks.store(true, std::memory_order_release);
#endif
}

// Every thread of the process is started through here: the program comes
// before the C library in the lookup order, so Qt's and everyone's calls land
// here.
#ifndef FENROT_SANITIZED
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*routine)(void*), void* argument)
{
    const CreateFunction create = systemCreate();
    if (!create) {
        return EAGAIN;
    }
    if (!g_newThreadsGetStacks.load(std::memory_order_acquire)) {
        return create(thread, attr, routine, argument);
    }
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    if (!start) {
        return create(thread, attr, routine, argument);
    }
    const int result = create(thread, attr, startWithSignalStack, start);
    if (result != 0) {
        delete start;
    }
    return result;
}
#endif
