#pragma once
// How often the busy bracket's progress steps let messages through and show their count: a turn
// of the event loop costs more than a record step, so messages wait for a millisecond to end,
// and the bars are set a few dozen times a second, as smooth as the eye follows. The time comes
// from a clock the pace is given, the steady clock unless a test drives its own.
#include <cstdint>
#include <limits>

class ProgressPace {
public:
    // Nanoseconds since any fixed moment, never going back.
    using Clock = std::int64_t (*)();
    static std::int64_t SteadyClock();

    static constexpr std::int64_t kPumpEveryNs = 1'000'000;
    static constexpr std::int64_t kShowEveryNs = 20'000'000;

    explicit ProgressPace(Clock clock = &SteadyClock) : clock_(clock) {}

    // The next pump comes as soon as the count is passed (the start of a phase).
    void PumpAtOnce() { pumped_ = kNever; }
    // Whether messages go through at a step: `steps` were made since they last did, and they
    // wait for more than `passAfter` steps and for the millisecond since then to end.
    bool PumpDue(int steps, int passAfter) const {
        return steps > passAfter && (pumped_ == kNever || clock_() - pumped_ >= kPumpEveryNs);
    }
    void Pumped() { pumped_ = clock_(); }

    // The bars show the count at the next pump.
    void ShowAtOnce() { shown_ = kNever; }
    bool ShowDue() const { return shown_ == kNever || clock_() - shown_ >= kShowEveryNs; }
    void Shown() { shown_ = clock_(); }

private:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();
    Clock clock_;
    std::int64_t pumped_ = kNever;
    std::int64_t shown_ = kNever;
};
