#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>
#include <QVariantAnimation>

#include <memory>

namespace fenrot::test {

// Replaces the animation timer of the process with a clock the test moves by
// hand, so animations run to exact points without waiting. Make one before
// the first animation starts and keep it for the whole test run.
class AnimationClock : public QAnimationDriver
{
public:
    AnimationClock()
    {
        install();
        // While no animation runs the toolkit stops the driver and counts
        // real time until it starts again; an endless idle animation keeps
        // the driver running, so only step() moves animation time.
        m_keepRunning = std::make_unique<QVariantAnimation>();
        m_keepRunning->setStartValue(0);
        m_keepRunning->setEndValue(1);
        m_keepRunning->setDuration(1000);
        m_keepRunning->setLoopCount(-1);
        m_keepRunning->start();
        settle();
    }
    ~AnimationClock() override
    {
        m_keepRunning.reset();
        uninstall();
    }

    qint64 elapsed() const override { return m_time - m_startTime; }

    // Moves every running animation on by ms milliseconds.
    void step(int ms)
    {
        settle();
        m_time += ms;
        advance();
        // Groups started with DeleteWhenStopped go through deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs every running animation to its end.
    void finish() { step(60 * 1000); }

protected:
    void start() override
    {
        m_startTime = m_time;
        QAnimationDriver::start();
    }

private:
    // Newly started animations join the timer through queued calls.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    qint64 m_time = 0;
    qint64 m_startTime = 0;
    std::unique_ptr<QVariantAnimation> m_keepRunning;
};

} // namespace fenrot::test
