#include "engine/schedule_rules.h"

#include <algorithm>
#include <cstdlib>

namespace oravix {
namespace {

// A gap longer than this on both clocks, and the same on both, is sleep.
constexpr std::int64_t kSleepMs = 5000;
// Clocks that disagree by more than this were not both running: the wall clock was set.
constexpr std::int64_t kClockSkewMs = 1000;
constexpr std::int64_t kDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

std::int64_t secondOfDay(std::int64_t h, std::int64_t m, std::int64_t s) { return h * 3600 + m * 60 + s; }

} // namespace

std::int64_t wallMsOf(const DateTime& t) { return toSerialSeconds(t) * 1000 + t.millisecond; }

ClockGap classifyGap(const ClockReading& before, const ClockReading& after) {
    const std::int64_t mono = after.monoMs - before.monoMs;
    const std::int64_t wall = after.wallMs - before.wallMs;
    if (std::llabs(wall - mono) > kClockSkewMs) return ClockGap::ClockChanged;
    if (mono > kSleepMs && wall > kSleepMs) return ClockGap::Slept;
    return ClockGap::Steady;
}

ArmVerdict judgeTarget(const ClockTarget& target, const DateTime& now) {
    if (target.hour > 24 || target.minute > 60 || target.second > 60) return ArmVerdict::OutOfBounds;
    // A whole time earlier than now would meet the firing rule at once: a typo
    // must not become an immediate power action.
    if (target.hour < now.hour ||
        secondOfDay(target.hour, target.minute, target.second) < secondOfDay(now.hour, now.minute, now.second))
        return ArmVerdict::Earlier;
    return ArmVerdict::Accept;
}

bool targetReached(const ClockTarget& target, int hour, int minute, int second) {
    return hour >= target.hour && minute >= target.minute && second >= target.second;
}

std::optional<std::int64_t> firstReachedSecond(const ClockTarget& target, std::int64_t from, std::int64_t to) {
    if (from > to) return std::nullopt;
    // A component beyond the clock's range is never reached.
    if (target.hour > 23 || target.minute > 59 || target.second > 59) return std::nullopt;
    const std::int64_t hour = std::max<std::int64_t>(target.hour, 0);
    const std::int64_t minute = std::max<std::int64_t>(target.minute, 0);
    const std::int64_t second = std::max<std::int64_t>(target.second, 0);
    const std::int64_t day = floorDiv(from, kDay) * kDay;
    const std::int64_t start = from - day;
    const std::int64_t h0 = start / 3600, m0 = start % 3600 / 60, s0 = start % 60;
    // Before the target hour the first match is the target itself; from it on,
    // one comes within the same hour.
    std::int64_t found;
    if (h0 < hour) found = secondOfDay(hour, minute, second);
    else if (m0 < minute) found = secondOfDay(h0, minute, second);
    else found = secondOfDay(h0, m0, std::max(s0, second));
    if (day + found > to) return std::nullopt;
    return day + found;
}

ClockCheck decideClockCheck(const ClockTarget& target, const std::optional<ClockReading>& last,
                            const ClockReading& now) {
    const std::int64_t nowSecond = floorDiv(now.wallMs, 1000);
    const DateTime t = fromSerialSeconds(nowSecond);
    const bool reached = targetReached(target, t.hour, t.minute, t.second);
    if (!last) return reached ? ClockCheck::Fire : ClockCheck::Wait;
    const std::int64_t after = floorDiv(last->wallMs, 1000) + 1;
    switch (classifyGap(*last, now)) {
    case ClockGap::ClockChanged:
        return reached ? ClockCheck::Fire : ClockCheck::Wait;
    case ClockGap::Steady:
        // Late ticks skip seconds; judge each as if it had had its check.
        return reached || firstReachedSecond(target, after, nowSecond) ? ClockCheck::Fire : ClockCheck::Wait;
    case ClockGap::Slept:
        // Whoever woke the machine is at it: a forced action now would cost them their work.
        return firstReachedSecond(target, after, nowSecond) ? ClockCheck::Missed : ClockCheck::Wait;
    }
    return ClockCheck::Wait;
}

bool countdownEndSlept(const ClockReading& since, const ClockReading& now, std::int32_t total,
                       std::int32_t elapsed) {
    if (classifyGap(since, now) != ClockGap::Slept) return false;
    // Ticks still to come, the firing one included: one per count up to total+1.
    const std::int64_t ticks = std::max<std::int64_t>(1, std::int64_t{total} - elapsed + 2);
    return since.wallMs + ticks * 1000 <= now.wallMs;
}

} // namespace oravix
