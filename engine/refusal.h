#pragma once
// Why 开始, an order or 推迟10分钟 changed nothing, and the one place its words are.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/schedule_rules.h"

namespace oravix {

struct Refusal {
    enum Kind {
        // The schedules'.
        OutOfBounds,
        Earlier,
        ZeroCountdown,
        IntoTomorrow,
        // The watch's: its limits (`number` the most allowed), its target, the program it found.
        QuietMinutesOut,
        CpuPercentOut,
        KbpsOut,
        IoKbpsOut,
        NoProgramChosen,
        NoNetworkCount,
        WatchesSelf,
        NotRunning,      // `file`
        NoSuchPid,       // `pid`
        SeveralRunning,  // `number` copies of `file`
        CannotWatch,     // `file`, else the program by its `pid`
        NoPathChosen,
        PathGone,        // `file` is the path
        PathUnreadable,  // `file` is the path
        // The machine's: it cannot do the power action chosen.
        NoHibernation,
    };
    Refusal(Kind k) : kind(k) {}  // NOLINT: a kind alone is a refusal
    Refusal(Kind k, std::string f, std::optional<std::uint32_t> p = std::nullopt, std::int64_t n = 0)
        : kind(k), file(std::move(f)), pid(p), number(n) {}
    bool operator==(const Refusal&) const = default;

    Kind kind;
    std::string file;
    std::optional<std::uint32_t> pid;
    std::int64_t number = 0;
};

// What the message box, the console line and the warning box say.
std::string refusalWords(const Refusal& refusal);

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
inline std::optional<Refusal> refuseCountdown(std::int64_t totalSeconds) {
    if (totalSeconds <= 0) return Refusal::ZeroCountdown;
    return std::nullopt;
}

} // namespace oravix
