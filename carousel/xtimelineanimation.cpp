/*
 * Wraps QTimeLine so that each value it emits goes to updateValue(), which subclasses implement.
 * The startForward and startBackward calls restart the run in the chosen direction.
 */
#include "carousel/xtimelineanimation.h"

#include <QEasingCurve>

XTimeLineAnimation::XTimeLineAnimation(QObject* parent) : QTimeLine(300, parent)
{
    setEasingCurve(QEasingCurve::InOutSine);
    connect(this, &QTimeLine::valueChanged, this, &XTimeLineAnimation::onValueChanged);
}

void XTimeLineAnimation::startForward()
{
    startIn(QTimeLine::Forward);
}

void XTimeLineAnimation::startBackward()
{
    startIn(QTimeLine::Backward);
}

void XTimeLineAnimation::startIn(QTimeLine::Direction direction)
{
    // QTimeLine::start() on a running time line only warns and keeps going, so stopping first is
    // what lets start() reset the time to 0, or to the duration when running backward.
    stop();
    if (this->direction() != direction) {
        setDirection(direction);
    }
    if (state() != QTimeLine::Running) {
        start();
    }
}

void XTimeLineAnimation::onValueChanged(qreal value)
{
    updateValue(value);
}
