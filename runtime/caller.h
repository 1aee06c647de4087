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

// An order is carried out only if its sender hears so. It travels stamped with the tick
// count (milliseconds, one count for every process of the machine) at which its sender
// stops waiting; the running copy drops one it reads later than that less the margin its
// answer needs, and the sender waits the grace past it for that answer.
inline constexpr std::int64_t kOrderMarginMs = 1000;
inline constexpr std::int64_t kAnswerGraceMs = 1500;
// No sender waits longer than this: a stamp further ahead is not a sender's.
inline constexpr std::int64_t kLongestSenderWaitMs = 10000;
// "by " and up to 18 digits and a blank ahead of the order.
inline constexpr std::size_t kMostStampBytes = 22;
inline constexpr std::size_t kMostLineBytes = kMostOrderBytes + kMostStampBytes;

// "by <tick> <order>".
std::string stampOrder(std::string_view order, std::int64_t sendersDeadlineMs);
// The order of a stamped line read at nowMs, or nothing: no stamp, read too late for its
// sender to hear the answer, or stamped further ahead than any sender waits.
std::optional<std::string_view> orderInTime(std::string_view line, std::int64_t nowMs);

} // namespace oravix
