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

} // namespace oravix
