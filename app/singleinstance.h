#pragma once

#include "platform/platformnamedmutex.h"

#include <QSharedMemory>

// The objects that keep a second copy of the program from running for the
// same user: the name "TavnQXAppMgr", held from claim() until releaseName(),
// and the "shareMem" segment, which only the first instance creates and
// nothing reads.
class SingleInstance
{
public:
    // Attaches to the segment when it exists; the outcome does not matter.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the name. False when another instance holds it: that is logged,
    // the name is let go and the user's "进程已存在!" box has been shown and
    // closed. False too, logged, when the name cannot be opened at all.
    bool claim();
    // First instance: creates the six-byte segment and writes "abcdef".
    bool fillSegment();
    void releaseName();
    void releaseSegment();

private:
    PlatformNamedMutex m_mutex;
    QSharedMemory m_sharedMemory;
};
