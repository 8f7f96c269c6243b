#include "app/desktopattachment.h"

#include "platform/desktopowner.h"
#include "platform/platformsessionwatcher.h"

bool attachToDesktop(QWidget* window, PlatformSessionWatcher* watcher)
{
    const WId owner = platformFindDesktopWindow();
    if (!platformSetWindowOwner(window, owner)) {
        return false;
    }
    watcher->watchOwnerWindow(owner);
    return true;
}
