/*
 * Returns true only on the calling thread's first call.
 */
#include "platform/oleinit.h"

bool platformOleInitialize()
{
    thread_local bool initialised = false;
    if (initialised) {
        return false;
    }
    initialised = true;
    return true;
}
