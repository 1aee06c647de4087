#pragma once
// Why 开始, an order or 推迟10分钟 changed nothing, and the one place its words are.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/schedule_rules.h"

namespace oravix {

enum class Refusal { OutOfBounds, Earlier, ZeroCountdown, IntoTomorrow };

// What the message box, the console line and the warning box say.
constexpr std::string_view refusalWords(Refusal refusal) {
    switch (refusal) {
    case Refusal::OutOfBounds: return "错误";
    case Refusal::Earlier: return "小于当前时间";
    case Refusal::ZeroCountdown: return "时间输入错误";
    case Refusal::IntoTomorrow: return "不能推迟到明天";
    }
    return "错误";
}

// A clock-time target by the first page's rules: nothing when accepted.
inline std::optional<Refusal> refuseTarget(const ClockTarget& target, const DateTime& now) {
    switch (judgeTarget(target, now)) {
    case ArmVerdict::OutOfBounds: return Refusal::OutOfBounds;
    case ArmVerdict::Earlier: return Refusal::Earlier;
    case ArmVerdict::Accept: break;
    }
    return std::nullopt;
}

// Nothing, or nothing but zeros, would end at once: not a power action by surprise.
constexpr std::optional<Refusal> refuseCountdown(std::int64_t totalSeconds) {
    if (totalSeconds <= 0) return Refusal::ZeroCountdown;
    return std::nullopt;
}

} // namespace oravix
