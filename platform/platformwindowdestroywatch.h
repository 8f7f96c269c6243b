#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QtGui/qwindowdefs.h>

// Reports the destruction of a window of any program, such as the desktop
// window that owns ours.
class PlatformWindowDestroyWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit PlatformWindowDestroyWatch(QObject* parent = nullptr);
    ~PlatformWindowDestroyWatch() override;

    // Watches window from now on (in place of an earlier one). False, with a
    // log line, when it is not a window (any more) or there is no X server.
    bool watch(WId window);
    WId watched() const { return m_nWindow; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

signals:
    void windowDestroyed(WId window);

private:
    WId m_nWindow = 0;
};
