#pragma once

// The best of several timed runs, the figure the benchmarks report: the
// fastest run is the one least disturbed by the rest of the machine.

#include <QElapsedTimer>

#include <algorithm>

namespace fenrot::bench {

template <typename Work> double bestMs(int rounds, Work work)
{
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace fenrot::bench
