#pragma once

class PlatformSessionWatcher;
class QWidget;

// Makes the desktop's own window the owner of window, so the window stays
// with the desktop, and has watcher report the owner's destruction. Without a
// desktop window, window stays without owner. True when an owner was set.
bool attachToDesktop(QWidget* window, PlatformSessionWatcher* watcher);
