// When the armed schedules will request their power action, judged by the
// same rules that fire them.
#include <algorithm>
#include <array>

#include "engine/engine.h"
#include "engine/schedule_rules.h"

namespace oravix {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

// The code of the first checked power choice of a page, as the firing asks for it; 0 for none.
std::int32_t checkedCode(Runtime& rt, const std::array<std::string_view, 4>& buttons) {
    for (std::int32_t code = 1; code <= 4; ++code)
        if (rt.checked(kMainWindow, buttons[code - 1])) return code;
    return 0;
}

} // namespace

std::optional<PlannedPower> Engine::plannedPower(std::int64_t horizonMs) {
    std::optional<PlannedPower> best;
    const auto consider = [&](std::int32_t code, std::int64_t inMs) {
        if (code == 0 || inMs > horizonMs) return;
        if (!best || inMs < best->inMs) best = PlannedPower{code, inMs};
    };

    if (state_.scheduleArmed != 0) {
        // The first whole second from the current one on that the firing rule accepts.
        const DateTime now = rt_.now();
        const std::int64_t nowMs = toSerialSeconds(now) * 1000 + now.millisecond;
        const std::int32_t code = checkedCode(rt_, {mainw::关机, mainw::重启, mainw::注销, mainw::待机});
        const ClockTarget target{state_.targetHour, state_.targetMinute, state_.targetSecond};
        const std::int64_t from = floorDiv(nowMs, 1000);
        if (const auto s = firstReachedSecond(target, from, floorDiv(nowMs + horizonMs, 1000)); s && code != 0)
            consider(code, std::max<std::int64_t>(*s * 1000 - nowMs, 0));
    }

    if (countdownActive_) {
        // Running: the tick after the one that shows 0 requests it.
        if (const auto next = rt_.nextTickIn(kMainWindow, mainw::时钟2)) {
            const std::int64_t ticksAfterNext =
                std::max<std::int64_t>(std::int64_t{state_.countdownTotal} - state_.countdownElapsed + 1, 0);
            consider(checkedCode(rt_, {mainw::关机1, mainw::重启1, mainw::注销1, mainw::待机1}),
                     *next + ticksAfterNext * rt_.period(kMainWindow, mainw::时钟2));
        }
    }
    return best;
}

} // namespace oravix
