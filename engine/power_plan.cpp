/*
 * Turns a power code and the machine's capabilities into the call to make or a refusal, and words
 * a failed request. The arming check runs the same plan, so both judge a machine alike.
 */
#include "engine/power_plan.h"

#include "engine/power_rows.h"
#include "engine/timetext.h"

namespace oravix {

std::variant<PowerCall, Refusal> planPower(PowerCode code, const PowerCapabilities& caps) {
    switch (code) {
    case PowerCode::Shutdown: return PowerCall::PowerOff;
    case PowerCode::Restart: return PowerCall::Reboot;
    case PowerCode::LogOff: return PowerCall::LogOff;
    case PowerCode::Standby:
        // Where S0 idle is all there is, SetSuspendState(FALSE) hibernates or fails.
        if (caps.s1 || caps.s2 || caps.s3) return PowerCall::Sleep;
        return PowerCall::DisplayOff;
    case PowerCode::Hibernate:
        if (!caps.hibernation) return Refusal::NoHibernation;
        return PowerCall::Hibernate;
    case PowerCode::Lock: return PowerCall::Lock;
    case PowerCode::DisplayOff: return PowerCall::DisplayOff;
    case PowerCode::End: break;
    }
    return PowerCall::PowerOff;
}

// Plans the action without making any call and keeps only a refusal. Hibernate without hibernation
// is the one case refused; Standby falls back to turning the display off instead.
std::optional<Refusal> refusePower(PowerCode code, const PowerCapabilities& caps) {
    const auto plan = planPower(code, caps);
    if (const auto* refusal = std::get_if<Refusal>(&plan)) return *refusal;
    return std::nullopt;
}

std::string powerFailureWords(PowerCode code, std::uint32_t error, std::string_view systemWords) {
    // The system's words end with a line break; a full stop of its own stays.
    std::string_view words = systemWords;
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.remove_suffix(1);
    std::string detail = joinTexts("错误 ", std::to_string(error));
    // Words that were empty or only line breaks and blanks add no colon: error 5 then gives "（错误
    // 5）".
    if (!words.empty()) detail = joinTexts(detail, "：", words);
    return joinTexts("系统拒绝了", powerRow(code).action, "的请求（", detail, "）");
}

} // namespace oravix
