#pragma once
// Wall time and the process's processor time of one stretch of work. On a machine shared with
// other jobs the wall time of the longer stretch suffers more from waiting for a processor; the
// processor time counts only the work, so ratios of it hold steady.
#include <chrono>
#include <ctime>

namespace benchclock {

inline double processCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Stretch {
    double wall = 0; // seconds
    double cpu = 0;  // seconds
};

class Watch {
public:
    Watch() : wall_(std::chrono::steady_clock::now()), cpu_(processCpuSeconds()) {}
    Stretch Elapsed() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(),
                processCpuSeconds() - cpu_};
    }

private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

// Sums of stretches over a benchmark's iterations.
struct Sum {
    double wall = 0, cpu = 0;
    void Add(const Stretch& s) {
        wall += s.wall;
        cpu += s.cpu;
    }
};

} // namespace benchclock
