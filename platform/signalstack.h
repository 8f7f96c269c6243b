#pragma once

// Alternate signal stacks, so that a fatal-signal handler still runs on a
// thread that has overflowed its own stack. The kernel keeps one per thread
// and a new thread starts without one.

// Gives the calling thread an alternate stack, freed when the thread ends,
// unless it already has one. False, with a log line, when it cannot.
bool platformGiveThreadSignalStack();

// From now on every thread started in this process (QThread, std::thread or
// any library's own) gets an alternate stack at its start. Threads that are
// already running are not reached.
void platformGiveNewThreadsSignalStacks();
