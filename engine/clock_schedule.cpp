#include "engine/clock_schedule.h"

#include <algorithm>

namespace oravix {

bool ClockSchedule::arm(const DateTime& now) {
    const std::int64_t moment = clockMomentMs(target_, now);
    if (lastFiredMomentMs_ == moment && toWallMs(now) >= moment) return false;
    armed_ = true;
    momentMs_ = moment;
    return true;
}

std::optional<std::int64_t> ClockSchedule::dueInMs(std::int64_t nowMs) const {
    if (!armed_ || judge(nowMs) == Due::Missed) return std::nullopt;
    return std::max<std::int64_t>(momentMs_ - nowMs, 0);
}

std::optional<Refusal> ClockSchedule::postpone() {
    constexpr int kPostponeS = 600;
    // A clock time is a moment of today: the day's last second is as far as it goes.
    const int later = (target_.hour * 60 + target_.minute) * 60 + target_.second + kPostponeS;
    if (later > 24 * 3600 - 1) return Refusal::IntoTomorrow;
    target_ = {later / 3600, later / 60 % 60, later % 60};
    momentMs_ += std::int64_t{kPostponeS} * 1000;
    return std::nullopt;
}

} // namespace oravix
