#pragma once
// What the two schedules decide, apart from the clocks they read: which
// clock-time targets are refused, when a target is due, and when a target or a
// countdown's end passed while the machine slept.
#include <cstdint>
#include <optional>

#include "runtime/datetime.h"

namespace oravix {

struct ClockTarget {
    std::int32_t hour = 0, minute = 0, second = 0;
};

// Both clocks read at one moment: the wall clock (local, to the millisecond)
// and a monotonic clock that keeps counting while the machine sleeps.
struct ClockReading {
    std::int64_t wallMs = 0;
    std::int64_t monoMs = 0;
};

std::int64_t wallMsOf(const DateTime& t);

// Steady: ticks came, perhaps late. Slept: both clocks leapt ahead together.
// ClockChanged: the wall clock was set while the machine ran.
enum class ClockGap { Steady, Slept, ClockChanged };
ClockGap classifyGap(const ClockReading& before, const ClockReading& after);

enum class ArmVerdict { Accept, OutOfBounds, Earlier };
ArmVerdict judgeTarget(const ClockTarget& target, const DateTime& now);

// Each component on its own: the firing rule of an armed target.
bool targetReached(const ClockTarget& target, int hour, int minute, int second);

// The first second of [from, to] (serial seconds) at which the target is reached.
std::optional<std::int64_t> firstReachedSecond(const ClockTarget& target, std::int64_t from, std::int64_t to);

enum class ClockCheck { Wait, Fire, Missed };
// `last` is the previous check of the same arming, if any.
ClockCheck decideClockCheck(const ClockTarget& target, const std::optional<ClockReading>& last,
                            const ClockReading& now);

// Whether a countdown's power action fell due during a sleep that ends now.
// `since` is the reading at arming, at continuing or at the last tick, after
// which `elapsed` of `total` had been counted.
bool countdownEndSlept(const ClockReading& since, const ClockReading& now, std::int32_t total,
                       std::int32_t elapsed);

} // namespace oravix
