#include "app/desktopattachment.h"

#include "platform/desktopowner.h"
#include "platform/platformsessionwatcher.h"

bool attachToDesktop(QWidget* window, PlatformSessionWatcher* watcher)
{
    WId owner = platformFindDesktopWindow();
    // Watched before it becomes the owner: once our window names it, its end
    // must reach us, even when it comes right after. One that is gone already
    // is no owner at all.
    if (owner && !watcher->watchOwnerWindow(owner)) {
        owner = 0;
    }
    return platformSetWindowOwner(window, owner);
}
