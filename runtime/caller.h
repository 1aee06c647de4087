#pragma once
// Who may give orders over the channel between copies, judged only from what
// the system says about the process at the other end, and which bytes are an
// order at all. Platform-free, so both are tested natively.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oravix {

// What the system says of a process: asked of the pipe (its process and session)
// and of that process's token (its user and integrity level).
struct ProcessFacts {
    bool named = false;             // the system gave its process and session
    std::uint32_t session = 0;
    std::string user;               // its user's SID as text; empty when it could not be read
    std::uint32_t integrity = 0;    // the RID of its mandatory label
    bool remote = false;            // at the far end of a network pipe
};

enum class CallerVerdict { Accept, Unnamed, Remote, OtherSession, OtherUser, LowerIntegrity };

// The same user in the same session, at our integrity level or above: the
// boundary the pipe's own security draws, checked again on each connection.
CallerVerdict judgeCaller(const ProcessFacts& caller, const ProcessFacts& self);

// An order is one short line of printable ASCII; anything longer is not read.
inline constexpr std::size_t kMostOrderBytes = 256;

// The order's text, or nothing for bytes that are not one (too long, cut off,
// control characters, bytes above ASCII).
std::optional<std::string_view> orderPayload(std::string_view bytes, bool cutOff);

} // namespace oravix
