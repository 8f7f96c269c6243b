#pragma once

#include <thread>

// Makes, on a thread of its own, what the first icon look-up of the load and
// the first text of the first paint would otherwise make on the GUI thread
// while the window waits: the font database and the file-icon machinery.
// Nothing is made that the program would not make anyway; made beside the
// load, it is off the way to the first frame. Joined when it goes, so it must
// go before the application object.
class StartupWarmup
{
public:
    StartupWarmup();
    ~StartupWarmup();
    StartupWarmup(const StartupWarmup&) = delete;
    StartupWarmup& operator=(const StartupWarmup&) = delete;

private:
    std::thread m_thread;
};
