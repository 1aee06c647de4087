#include "engine/schedule_rules.h"

#include <algorithm>

namespace oravix {
namespace {

std::int64_t secondOfDay(std::int64_t h, std::int64_t m, std::int64_t s) { return h * 3600 + m * 60 + s; }

} // namespace

ArmVerdict judgeTarget(const ClockTarget& target, const DateTime& now) {
    // 24:00:00 or a minute or second of 60 never comes on a clock: refused as 25 is.
    if (target.hour < 0 || target.minute < 0 || target.second < 0 || target.hour > 23 || target.minute > 59 ||
        target.second > 59)
        return ArmVerdict::OutOfBounds;
    // A whole time earlier than now would be missed at once: a typo must not
    // become a power action, nor a task dropped unseen.
    if (secondOfDay(target.hour, target.minute, target.second) < secondOfDay(now.hour, now.minute, now.second))
        return ArmVerdict::Earlier;
    return ArmVerdict::Accept;
}

std::int64_t clockMomentMs(const ClockTarget& target, const DateTime& now) {
    DateTime t = now;
    t.hour = target.hour;
    t.minute = target.minute;
    t.second = target.second;
    t.millisecond = 0;
    return toWallMs(t);
}

Due judgeMoment(std::int64_t momentMs, std::int64_t nowMs) {
    if (nowMs < momentMs) return Due::Wait;
    return nowMs - momentMs <= kMostLateMs ? Due::Fire : Due::Missed;
}

std::int64_t realStepMs(const ClockReading& before, const ClockReading& after) {
    return std::max<std::int64_t>(after.monoMs - before.monoMs, 0);
}

std::int64_t remainingSeconds(std::int64_t momentMs, std::int64_t nowMs) {
    return std::max<std::int64_t>(floorDiv(momentMs, 1000) - floorDiv(nowMs, 1000), 0);
}

} // namespace oravix
