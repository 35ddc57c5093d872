/*
 * Supplies the pace's default clock, reading the steady clock's time in whole nanoseconds.
 */
#include "morvane/mainwindow/ProgressPace.h"

#include <chrono>

std::int64_t ProgressPace::SteadyClock() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
