#pragma once

// The best of several timed runs, the figure the benchmarks report: the
// fastest run is the one least disturbed by the rest of the machine.

#include <QElapsedTimer>
#include <QVector>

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

// The middle of the figures of rounds taken in turns with a floor.
inline double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace fenrot::bench
