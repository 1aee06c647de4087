// Who may give orders over the channel between copies, from what the system
// says about the other end, and which bytes are an order at all.
#include <gtest/gtest.h>

#include <string>

#include "runtime/caller.h"

namespace oravix {
namespace {

constexpr std::uint32_t kMedium = 0x2000, kLow = 0x1000, kHigh = 0x3000, kUntrusted = 0;
const std::string kUser = "S-1-5-21-1-2-3-1001";

TEST(Caller, OnlyThisUserInThisSessionAtItsLevelOrAbove) {
    const ProcessFacts self{true, 1, kUser, kMedium, false};
    const struct {
        const char* name;
        ProcessFacts caller;
        CallerVerdict verdict;
    } cases[] = {
        {"a copy of this user here", {true, 1, kUser, kMedium, false}, CallerVerdict::Accept},
        {"run as administrator by this user", {true, 1, kUser, kHigh, false}, CallerVerdict::Accept},
        {"the system could not name it", {false, 1, kUser, kMedium, false}, CallerVerdict::Unnamed},
        {"from another machine", {true, 1, kUser, kMedium, true}, CallerVerdict::Remote},
        {"this user in another session", {true, 2, kUser, kMedium, false}, CallerVerdict::OtherSession},
        {"session 0 (a service)", {true, 0, kUser, kMedium, false}, CallerVerdict::OtherSession},
        {"another user here", {true, 1, "S-1-5-21-1-2-3-1002", kMedium, false}, CallerVerdict::OtherUser},
        {"a user that could not be read", {true, 1, "", kMedium, false}, CallerVerdict::OtherUser},
        {"a sandbox of this user (low)", {true, 1, kUser, kLow, false}, CallerVerdict::LowerIntegrity},
        {"an untrusted process of this user", {true, 1, kUser, kUntrusted, false}, CallerVerdict::LowerIntegrity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judgeCaller(c.caller, self), c.verdict);
    }
    SCOPED_TRACE("a program run as administrator takes orders only from that level");
    const ProcessFacts elevated{true, 1, kUser, kHigh, false};
    EXPECT_EQ(judgeCaller(self, elevated), CallerVerdict::LowerIntegrity);
}

TEST(Caller, AnOrderIsOneShortLineOfPrintableAscii) {
    const std::string longest(kMostOrderBytes, 'a');
    const struct {
        const char* name;
        std::string bytes;
        bool cutOff;
        bool order;
    } cases[] = {
        {"an order", "oravix-orders 1 cancel", false, true},
        {"as long as allowed", longest, false, true},
        {"one byte more", longest + "a", false, false},
        {"cut off by the pipe", "oravix-orders 1 can", true, false},
        {"empty", "", false, false},
        {"a NUL inside", std::string("oravix-orders 1\0 cancel", 24), false, false},
        {"a line break", "oravix-orders 1 cancel\n", false, false},
        {"a byte above ASCII", "oravix-orders 1 \xE5\x8F\x96\xE6\xB6\x88", false, false},
        {"DEL", "oravix-orders 1 cancel\x7F", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderPayload(c.bytes, c.cutOff).has_value(), c.order);
    }
}


// The sender stops waiting at its deadline; the copy reads the order at `now`.
TEST(Caller, AnOrderIsCarriedOutOnlyWhileItsSenderCanStillHearSo) {
    const std::string order = "oravix-orders 1 power 1 + 0 0 10";
    constexpr std::int64_t kDeadline = 1'000'000;
    const struct {
        const char* name;
        std::string line;
        std::int64_t now;
        bool taken;
    } cases[] = {
        {"read at once", stampOrder(order, kDeadline), kDeadline - 5000, true},
        {"read with just the answer's margin left", stampOrder(order, kDeadline), kDeadline - kOrderMarginMs, true},
        {"read a moment later", stampOrder(order, kDeadline), kDeadline - kOrderMarginMs + 1, false},
        {"read after the sender gave up (the copy was stopped)", stampOrder(order, kDeadline), kDeadline + 8000, false},
        {"read long after", stampOrder(order, kDeadline), kDeadline + 86'400'000, false},
        {"a sender's longest wait ahead", stampOrder(order, kDeadline), kDeadline - kLongestSenderWaitMs, true},
        {"further ahead than any sender waits", stampOrder(order, kDeadline), kDeadline - kLongestSenderWaitMs - 1, false},
        {"no stamp", order, kDeadline - 5000, false},
        {"a stamp and no order", "by 1000000 ", kDeadline - 5000, true},
        {"a stamp alone", "by 1000000", kDeadline - 5000, false},
        {"no digits", "by  " + order, kDeadline - 5000, false},
        {"not a number", "by 10000x0 " + order, kDeadline - 5000, false},
        {"a sign", "by -1000000 " + order, -1'005'000, false},
        {"too many digits to be a tick count", "by 0000000000001000000 " + order, kDeadline - 5000, false},
        {"upper case", "BY 1000000 " + order, kDeadline - 5000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto taken = orderInTime(c.line, c.now);
        EXPECT_EQ(taken.has_value(), c.taken);
        if (taken && c.line.size() > 11) {
            EXPECT_EQ(*taken, order);
        }
    }
    SCOPED_TRACE("the stamp fits beside the longest order");
    EXPECT_LE(stampOrder(std::string(kMostOrderBytes, 'a'), INT64_MAX / 1000).size(), kMostLineBytes);
}

} // namespace
} // namespace oravix
