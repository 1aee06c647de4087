#include "engine/countdown.h"

#include <algorithm>
#include <climits>

#include "engine/timetext.h"

namespace oravix {
namespace {

std::int32_t plusOne(std::int32_t a) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + 1u); }

} // namespace

void Countdown::arm(std::int32_t totalSeconds, const ClockReading& now) {
    total_ = totalSeconds;
    elapsed_ = 0;
    armed_ = true;
    since_ = now;
    runMs_ = 0;
    paused_ = false;  // a new countdown runs, whatever the last one was left at
}

Countdown::Step Countdown::tick(const ClockReading& now) {
    // The tick count alone, which counts a sleep: no wall-clock step and no notice moves the end.
    runMs_ += realStepMs(since_, now);
    since_ = now;
    // Ticks lost to a stall or a sleep are made up, so the end stays where it was:
    // arming, plus the length, plus the pauses.
    const std::int64_t ticksDue = runMs_ / kTickMs;
    if (ticksDue > std::int64_t{elapsed_} + 1)
        elapsed_ = static_cast<std::int32_t>(std::min<std::int64_t>(ticksDue - 1, INT32_MAX));
    if (elapsed_ > total_) {
        const std::int64_t endMs = (std::int64_t{total_} + 2) * kTickMs;
        if (judgeMoment(endMs, runMs_) == Due::Missed) {
            missedMomentMs_ = now.wallMs - (runMs_ - endMs);
            return Step::Missed;
        }
        return Step::Fire;
    }
    remaining_ = truncateToInt(static_cast<double>(total_) - static_cast<double>(elapsed_));
    elapsed_ = plusOne(elapsed_);
    return Step::Counted;
}

bool Countdown::togglePause(const ClockReading& now) {
    paused_ = !paused_;
    if (!armed_) return false;  // a countdown that fired or was stopped stays stopped
    // The part of a second run before the pause counts; the pause does not.
    if (paused_) runMs_ += realStepMs(since_, now);
    since_ = now;
    return true;
}

bool Countdown::postpone() {
    constexpr std::int64_t kPostponeS = 600;
    if (!armed_) return false;
    total_ = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{total_} + kPostponeS, INT32_MAX));
    return true;
}

std::optional<std::int64_t> Countdown::dueInMs(std::int64_t nowMonoMs) const {
    if (!running()) return std::nullopt;
    // Its clock's next tick comes a second after the last (or the arming, or the
    // continuing); the tick after the one that shows 0 requests it.
    const std::int64_t next = std::max<std::int64_t>(since_.monoMs + kTickMs - nowMonoMs, 0);
    const std::int64_t ticksAfterNext = std::max<std::int64_t>(std::int64_t{total_} - elapsed_ + 1, 0);
    return next + ticksAfterNext * kTickMs;
}

} // namespace oravix
