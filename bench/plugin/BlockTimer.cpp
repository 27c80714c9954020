/*
 * Estimates the cost of one clock reading as the median of 20001 back-to-back differences, so a
 * few interrupted readings do not shift it.
 */
#include "bench/plugin/BlockTimer.h"

#include <vector>

namespace Quavelle::Bench {

double clockReadingNs() {
    using Clock = std::chrono::steady_clock;
    std::vector<double> readings(20001);
    for (double& reading : readings) {
        const Clock::time_point start = Clock::now();
        reading = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    // Places index 10000, the exact middle, without a full sort.
    std::nth_element(readings.begin(), readings.begin() + readings.size() / 2, readings.end());
    return readings[readings.size() / 2];
}

} // namespace Quavelle::Bench
