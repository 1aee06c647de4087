#include "runtime/caller.h"

#include <algorithm>

namespace oravix {

CallerVerdict judgeCaller(const ProcessFacts& caller, const ProcessFacts& self) {
    if (!caller.named) return CallerVerdict::Unnamed;
    if (caller.remote) return CallerVerdict::Remote;
    if (caller.session != self.session) return CallerVerdict::OtherSession;
    if (caller.user.empty() || caller.user != self.user) return CallerVerdict::OtherUser;
    if (caller.integrity < self.integrity) return CallerVerdict::LowerIntegrity;
    return CallerVerdict::Accept;
}

std::optional<std::string_view> orderPayload(std::string_view bytes, bool cutOff) {
    if (cutOff || bytes.empty() || bytes.size() > kMostOrderBytes) return std::nullopt;
    const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!printable) return std::nullopt;
    return bytes;
}

std::string stampOrder(std::string_view order, std::int64_t sendersDeadlineMs) {
    return "by " + std::to_string(sendersDeadlineMs) + " " + std::string(order);
}

std::optional<std::string_view> orderInTime(std::string_view line, std::int64_t nowMs) {
    constexpr std::string_view kBy = "by ";
    if (!line.starts_with(kBy)) return std::nullopt;
    line.remove_prefix(kBy.size());
    const std::size_t end = line.find(' ');
    // Up to 18 digits: no overflow, and far more than any tick count holds.
    if (end == 0 || end == std::string_view::npos || end > 18) return std::nullopt;
    std::int64_t deadline = 0;
    for (char c : line.substr(0, end)) {
        if (c < '0' || c > '9') return std::nullopt;
        deadline = deadline * 10 + (c - '0');
    }
    if (nowMs > deadline - kOrderMarginMs || deadline - nowMs > kLongestSenderWaitMs) return std::nullopt;
    return line.substr(end + 1);
}

} // namespace oravix
