#pragma once
// The countdown: its length, the seconds it has shown, whether it runs or is
// paused, and when its power request comes. It counts the tick count alone: a
// sleep counts, a step of the wall clock or a notice of waking never moves its end.
#include <cstdint>
#include <optional>

#include "engine/schedule_rules.h"

namespace oravix {

class Countdown {
public:
    // Its clock ticks each second, on the window's shared second clock; the last
    // tick is aimed at the request's own moment.
    static constexpr std::int64_t kTickMs = 1000;

    // Armed and running from `now`, replacing whatever was armed.
    void arm(std::int32_t totalSeconds, const ClockReading& now);
    // Stopped (changed, fired or dropped); the pause button keeps what it offers.
    void stop() { armed_ = false; }

    enum class Step { Counted, Fire, Missed };
    // One tick of its clock: a second shown, the end come, or the end seen too late.
    // Whenever it comes: what it shows is counted from the tick count.
    Step tick(const ClockReading& now);
    // The period its clock runs at after a tick: a second, or, with less than a
    // second left, what is left; 0 when it is not running.
    int clockPeriodMs(std::int64_t nowMonoMs) const;
    // The pause button: paused or continued; it turns even with nothing armed.
    // Whether it paused or continued an armed countdown.
    bool togglePause(const ClockReading& now);
    // 推迟10分钟: 600 s more. Whether it was armed.
    bool postpone();

    bool armed() const { return armed_; }
    bool paused() const { return paused_; }
    // Its clock runs: armed and not paused.
    bool running() const { return armed_ && !paused_; }
    std::int32_t total() const { return total_; }
    std::int32_t elapsed() const { return elapsed_; }
    // As the last tick showed it.
    std::int32_t remaining() const { return remaining_; }
    // How far off its request is while it runs: its next tick, then the ticks after it.
    std::optional<std::int64_t> dueInMs(std::int64_t nowMonoMs) const;
    // The end's wall-clock moment, for the words of one seen too late.
    std::int64_t missedMomentMs() const { return missedMomentMs_; }

private:
    // The run time of the request: the tick after the one that shows 0.
    std::int64_t endRunMs() const { return (std::int64_t{total_} + 2) * kTickMs; }

    bool armed_ = false;
    bool paused_ = false;         // the pause button shows 继续
    std::int32_t total_ = 0;
    std::int32_t elapsed_ = 0;    // seconds counted, as shown
    std::int32_t remaining_ = 0;  // shown by the last tick
    ClockReading since_;          // arming, continuing or the last tick
    std::int64_t runMs_ = 0;      // real time counted since arming, pauses left out
    std::int64_t missedMomentMs_ = 0;
};

} // namespace oravix
