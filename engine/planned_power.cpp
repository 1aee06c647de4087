// When the armed schedules will request their power action, judged by the
// same rules that fire them.
#include <algorithm>

#include "engine/engine.h"
#include "engine/power_rows.h"
#include "engine/schedule_rules.h"
#include "engine/timetext.h"

namespace oravix {

std::optional<PlannedPower> Engine::plannedPower(std::int64_t horizonMs) {
    std::optional<PlannedPower> best;
    const auto consider = [&](PowerPage page, std::optional<std::int64_t> inMs) {
        if (!inMs || *inMs > horizonMs) return;
        const auto code = checkedPower(page);  // its choices are read only for a moment that counts
        if (!code) return;
        if (!best || *inMs < best->inMs) best = PlannedPower{*code, *inMs, page};
    };
    consider(PowerPage::Clock, clock_.dueInMs(toWallMs(rt_.now())));
    consider(PowerPage::Countdown, countdown_.dueInMs(rt_.monotonicMs()));
    // A watch owns its power choice; a moment just past is the next tick's to fire.
    if (const auto in = watch_.dueInMs(); in && std::max<std::int64_t>(*in, 0) <= horizonMs)
        if (!best || *in < best->inMs) best = PlannedPower{watch_.power(), std::max<std::int64_t>(*in, 0), PowerPage::Watch};
    return best;
}

ArmedSummary Engine::armedSummary() {
    ArmedSummary s;
    const std::int64_t nowMs = toWallMs(rt_.now());
    if (const auto in = clock_.dueInMs(nowMs)) s.clock = ArmedSummary::Armed{nowMs + *in, checkedPower(PowerPage::Clock)};
    if (const auto in = countdown_.dueInMs(rt_.monotonicMs()))
        s.countdown = ArmedSummary::Armed{nowMs + *in, checkedPower(PowerPage::Countdown)};
    else
        s.countdownPaused = countdown_.armed();
    if (watch_.armed()) s.watch = watch_.summary();
    return s;
}

} // namespace oravix
