/*
 * Keeps one running copy per user with a named mutex and a shared segment. main calls claim before
 * fillSegment, and both are let go at exit by the release calls or the destructor.
 */
#include "app/singleinstance.h"

#include "dialogs/xmsgbox.h"
#include "log/xlogmanager.h"

#include <cstring>

SingleInstance::SingleInstance() : m_sharedMemory(QStringLiteral("shareMem"))
{
    m_sharedMemory.attach(QSharedMemory::ReadWrite);
}

SingleInstance::~SingleInstance()
{
    releaseName();
    releaseSegment();
}

bool SingleInstance::claim()
{
    if (!m_mutex.create(QStringLiteral("TavnQXAppMgr"))) {
        // Without the name nothing keeps a second copy from moving the same
        // files and writing the same config.json.
        writeLog("MyLog SingleInstance::claim the name cannot be taken, this start ends",
                 LogLevel_Critical);
        return false;
    }
    if (!m_mutex.alreadyExists()) {
        return true;
    }
    writeLog("tavnQX process already exists!", LogLevel_Warning);
    m_mutex.close();
    XMsgBox(nullptr, QString::fromUtf8("进程已存在!"), 2).exec(); // type 2: OK alone
    return false;
}

bool SingleInstance::fillSegment()
{
    static const char kContent[] = "abcdef";
    // Six bytes, because the literal's terminating zero is not copied.
    const int size = int(sizeof kContent) - 1;
    // Fails when the segment already exists, as in a start where the constructor could attach to
    // it.
    if (!m_sharedMemory.create(size, QSharedMemory::ReadWrite)) {
        return false;
    }
    m_sharedMemory.lock();
    std::memcpy(m_sharedMemory.data(), kContent, size_t(size));
    m_sharedMemory.unlock();
    return true;
}

void SingleInstance::releaseName()
{
    m_mutex.close();
}

void SingleInstance::releaseSegment()
{
    // The check makes a second call, as from the destructor after main, do nothing.
    if (m_sharedMemory.isAttached()) {
        m_sharedMemory.detach();
    }
}
