// What readers are told of a line that changes with the second clock: each tick heard as it
// comes, however the ticks jitter, and a change between two ticks not shifting all the rest.
#include <gtest/gtest.h>

#include "runtime/announcing.h"

namespace oravix {
namespace {

const std::string kLine = "MainWindow\n现在时间标签3";

TEST(AnnounceGate, TheSecondClocksTicksGoOutAsTheyCome) {
    const struct {
        const char* name;
        std::vector<std::int64_t> asks;  // ms
        bool alertAfterFirst;
        std::vector<bool> goOut;
    } cases[] = {
        {"ticks a second apart", {0, 1000, 2000, 3000}, false, {true, true, true, true}},
        {"a busy machine's ticks, early and late", {0, 820, 2010, 2800, 3790}, false, {true, true, true, true, true}},
        {"a change soon after a tick waits", {0, 100}, false, {true, false}},
        // An arming writes the line between two ticks and raises its alert; the ticks after
        // it are heard as they come, not each held back to the arming's phase.
        {"ticks after an arming's alert", {0, 137, 1137, 2137, 3137}, true, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnnounceGate gate;
        for (std::size_t i = 0; i < c.asks.size(); ++i) {
            EXPECT_EQ(gate.ask(kLine, c.asks[i]), c.goOut[i]) << "at " << c.asks[i] << " ms";
            if (i == 0 && c.alertAfterFirst) gate.restart(kLine);
        }
    }
}

TEST(AnnounceGate, AChangeKeptForItsSecondGoesOutThen) {
    AnnounceGate gate;
    ASSERT_TRUE(gate.ask(kLine, 0));
    ASSERT_FALSE(gate.ask(kLine, 300));
    EXPECT_EQ(gate.nextDue(), 1000);
    EXPECT_TRUE(gate.due(999).empty());
    EXPECT_EQ(gate.due(1000), std::vector<std::string>{kLine});
    EXPECT_FALSE(gate.nextDue().has_value());
}

} // namespace
} // namespace oravix
