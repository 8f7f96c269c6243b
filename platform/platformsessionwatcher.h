#pragma once

#include <QObject>
#include <QtGui/qwindowdefs.h>

class PlatformWindowDestroyWatch;
class QSocketNotifier;

// Every way the program is asked to end from outside, as one signal:
// SIGTERM, SIGHUP and SIGINT; the session manager's end of the session (its
// request to save, which comes first, and its order to quit); and the
// destruction of the desktop window that owns ours. The main window connects
// sigEndRequested to its close.
//
// Made after the application object, on the GUI thread. One watcher at a time
// handles the three signals; it restores their earlier handling when it goes.
class PlatformSessionWatcher : public QObject
{
    Q_OBJECT

public:
    explicit PlatformSessionWatcher(QObject* parent = nullptr);
    ~PlatformSessionWatcher() override;

    // Also asks for the end when owner is destroyed. False, with a log line,
    // when owner is not a window (any more).
    bool watchOwnerWindow(WId owner);

signals:
    void sigEndRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readSignals();

    QSocketNotifier* m_pSignalNotifier = nullptr;
    PlatformWindowDestroyWatch* m_pOwnerWatch = nullptr;
};
