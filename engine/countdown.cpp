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
    // The end stays where it was, whenever the ticks come (late, made up after a stall
    // or a sleep, or on the second clock's turn): arming, plus the length, plus the pauses.
    const std::int64_t endMs = endRunMs();
    if (runMs_ >= endMs) {
        if (judgeMoment(endMs, runMs_) == Due::Missed) {
            missedMomentMs_ = now.wallMs - (runMs_ - endMs);
            return Step::Missed;
        }
        elapsed_ = plusOne(total_);
        return Step::Fire;
    }
    // What a tick a second from arming would show now: the seconds left before the last one,
    // counted up, so a tick between those seconds shows what the last of them showed.
    const std::int64_t secondsLeft = (endMs - runMs_ + kTickMs - 1) / kTickMs - 1;
    remaining_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(secondsLeft, 0, total_));
    elapsed_ = plusOne(static_cast<std::int32_t>(std::int64_t{total_} - remaining_));
    return Step::Counted;
}

int Countdown::clockPeriodMs(std::int64_t nowMonoMs) const {
    if (!running()) return 0;
    const std::int64_t left = endRunMs() - runMs_ - std::max<std::int64_t>(nowMonoMs - since_.monoMs, 0);
    return static_cast<int>(std::clamp<std::int64_t>(left, 1, kTickMs));
}

bool Countdown::togglePause(const ClockReading& now) {
    paused_ = !paused_;
    if (!armed_) return false;  // a countdown that fired or was stopped stays stopped
    // The pause does not count. Continued, it goes on from what it shows, with a whole
    // second to the next: the part of a second before the pause is given back.
    if (paused_) runMs_ += realStepMs(since_, now);
    else runMs_ = std::int64_t{elapsed_} * kTickMs;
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
    // The tick after the one that shows 0 requests it: a second after that one, had the
    // ticks come a second apart from arming; the run time counts to that moment.
    const std::int64_t ranMs = runMs_ + std::max<std::int64_t>(nowMonoMs - since_.monoMs, 0);
    return std::max<std::int64_t>(endRunMs() - ranMs, 0);
}

} // namespace oravix
