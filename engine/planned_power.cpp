// When the armed schedules will request their power action, judged by the
// same rules that fire them.
#include <algorithm>

#include "engine/engine.h"
#include "engine/schedule_rules.h"

namespace oravix {
std::optional<PlannedPower> Engine::plannedPower(std::int64_t horizonMs) {
    std::optional<PlannedPower> best;
    const auto consider = [&](std::optional<PowerCode> code, std::int64_t inMs) {
        if (!code || inMs > horizonMs) return;
        if (!best || inMs < best->inMs) best = PlannedPower{*code, inMs};
    };

    if (state_.scheduleArmed != 0) {
        // Its moment, or now for one seen late that the next check fires.
        const std::int64_t nowMs = toWallMs(rt_.now());
        if (judgeMoment(clockMomentMs_, nowMs) != Due::Missed)
            consider(checkedPower(PowerPage::Clock), std::max<std::int64_t>(clockMomentMs_ - nowMs, 0));
    }

    if (countdownActive_) {
        // Running: the tick after the one that shows 0 requests it.
        if (const auto next = panel_->countdownNextTickIn()) {
            const std::int64_t ticksAfterNext =
                std::max<std::int64_t>(std::int64_t{state_.countdownTotal} - state_.countdownElapsed + 1, 0);
            consider(checkedPower(PowerPage::Countdown), *next + ticksAfterNext * panel_->countdownPeriod());
        }
    }
    return best;
}

} // namespace oravix
