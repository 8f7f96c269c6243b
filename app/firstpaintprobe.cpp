/*
 * Prints "first paint" once, after the window's first paint, when the environment variable is set.
 * The probe is parented to the window, drops its filter at the first paint and then deletes
 * itself.
 */
#include "app/firstpaintprobe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

void FirstPaintProbe::installIfRequested(QWidget* window)
{
    if (qEnvironmentVariableIsEmpty("FENROT_FIRST_PAINT_PROBE")) {
        return;
    }
    window->installEventFilter(new FirstPaintProbe(window));
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // The backing store is flushed right after the paint, before queued
        // calls run.
        QTimer::singleShot(0, this, [this] {
            std::fputs("first paint\n", stdout);
            std::fflush(stdout);
            deleteLater();
        });
    }
    // False lets every event, the paint included, go on to the window.
    return false;
}
