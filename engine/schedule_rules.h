#pragma once
// What the two schedules decide, apart from the clocks they read: which
// clock-time targets are refused, where a schedule's moment lies in real time,
// and whether a moment seen now is still kept.
#include <cstdint>

#include "runtime/datetime.h"

namespace oravix {

struct ClockTarget {
    std::int32_t hour = 0, minute = 0, second = 0;
};

// Both clocks read at one moment: the wall clock (local, to the millisecond)
// and the system's tick count, which counts through a sleep (the runtime's monotonic clock).
struct ClockReading {
    std::int64_t wallMs = 0;
    std::int64_t monoMs = 0;
};

enum class ArmVerdict { Accept, OutOfBounds, Earlier };
ArmVerdict judgeTarget(const ClockTarget& target, const DateTime& now);

// An accepted target's moment: today at its hour, minute and second.
std::int64_t clockMomentMs(const ClockTarget& target, const DateTime& now);

// A moment seen at most this late still fires; later, the schedule is dropped.
inline constexpr std::int64_t kMostLateMs = 60000;

enum class Due { Wait, Fire, Missed };
Due judgeMoment(std::int64_t momentMs, std::int64_t nowMs);

// Real time between two readings, as a duration counts it: the tick count's
// step, a sleep included. A step of the wall clock (set by hand or by the network,
// a change of daylight-saving time) neither shortens nor stretches it, whatever
// notice of waking comes near it.
std::int64_t realStepMs(const ClockReading& before, const ClockReading& after);

// " 剩余时间：0时44分50秒": the whole seconds from now to the moment, never below 0.
std::int64_t remainingSeconds(std::int64_t momentMs, std::int64_t nowMs);

} // namespace oravix
