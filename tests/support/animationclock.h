#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>

namespace fenrot::test {

// Replaces the animation timer of the process with a clock the test moves by
// hand, so animations run to exact points without waiting. Make one before
// the first animation starts and keep it for the whole test run.
class AnimationClock : public QAnimationDriver
{
public:
    AnimationClock() { install(); }
    ~AnimationClock() override { uninstall(); }

    qint64 elapsed() const override { return m_time; }

    // Moves every running animation on by ms milliseconds.
    void step(int ms)
    {
        // Newly started animations join the timer through queued calls.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        m_time += ms;
        advance();
        // Groups started with DeleteWhenStopped go through deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs every running animation to its end.
    void finish() { step(60 * 1000); }

private:
    qint64 m_time = 0;
};

} // namespace fenrot::test
