#pragma once
// The clock-time schedule: its target, its moment today once armed, and the
// moment it last fired, so that a moment fires once.
#include <cstdint>
#include <optional>

#include "engine/refusal.h"
#include "engine/schedule_rules.h"

namespace oravix {

class ClockSchedule {
public:
    const ClockTarget& target() const { return target_; }
    // A target field's text as read, or an order's target.
    void setTarget(const ClockTarget& target) { target_ = target; }

    // The target by the first page's rules; nothing when accepted.
    std::optional<Refusal> refuse(const DateTime& now) const { return refuseTarget(target_, now); }
    // Armed at the target's moment today. False when that moment just fired: a
    // second press in the second that fired arms nothing.
    bool arm(const DateTime& now);
    void disarm() { armed_ = false; }
    // Its moment fired: an arming at it arms nothing.
    void fired() { lastFiredMomentMs_ = momentMs_; }

    bool armed() const { return armed_; }
    std::int64_t momentMs() const { return momentMs_; }
    Due judge(std::int64_t nowMs) const { return judgeMoment(momentMs_, nowMs); }
    // How far off its moment is; nothing when not armed or seen too late (now
    // for one seen late that the next check fires).
    std::optional<std::int64_t> dueInMs(std::int64_t nowMs) const;
    // 推迟10分钟: target and moment 10 minutes later, within today. The refusal, or nothing.
    std::optional<Refusal> postpone();

private:
    ClockTarget target_;
    bool armed_ = false;
    std::int64_t momentMs_ = 0;
    std::optional<std::int64_t> lastFiredMomentMs_;  // one firing per moment
};

} // namespace oravix
