// The decisions of the schedules, each a table of cases on plain values.
#include <gtest/gtest.h>

#include "engine/schedule_rules.h"

namespace oravix {
namespace {

// No case passes a day, so every time here falls on 9 May 2024 and the gap between two moments is
// a plain time-of-day difference.
DateTime at(int h, int m, int s, int ms = 0, int day = 9) { return DateTime{2024, 5, day, h, m, s, ms}; }

// Both clocks at a wall time; `mono` is the monotonic clock at that moment.
ClockReading reading(const DateTime& wall, std::int64_t mono) { return {toWallMs(wall), mono}; }

TEST(ScheduleRules, TargetsEarlierThanNowAreRefused) {
    // A target is a time of day on the current date and does not roll over to tomorrow: 1:00:00
    // asked for at 23:00:00 is Earlier. Only whole seconds are compared, so 10:45:20 is still
    // accepted at 10:45:20.999.
    const struct {
        ClockTarget target;
        DateTime now;
        ArmVerdict verdict;
    } cases[] = {
        {{10, 30, 0}, at(10, 45, 20), ArmVerdict::Earlier},
        {{10, 45, 19}, at(10, 45, 20), ArmVerdict::Earlier},
        {{10, 45, 20}, at(10, 45, 20, 999), ArmVerdict::Accept},  // this very second
        {{10, 45, 21}, at(10, 45, 20), ArmVerdict::Accept},
        {{11, 5, 30}, at(10, 50, 0), ArmVerdict::Accept},
        {{9, 59, 59}, at(10, 45, 20), ArmVerdict::Earlier},
        {{1, 0, 0}, at(23, 0, 0), ArmVerdict::Earlier},
        {{11, 10, 40}, at(11, 15, 0), ArmVerdict::Earlier},
        {{23, 0, 0}, at(22, 45, 10), ArmVerdict::Accept},
        // Hour 24, minute 60 and second 60 never come on a clock.
        {{24, 0, 0}, at(23, 59, 59), ArmVerdict::OutOfBounds},
        {{23, 60, 0}, at(23, 59, 59), ArmVerdict::OutOfBounds},
        {{10, 45, 60}, at(10, 45, 59), ArmVerdict::OutOfBounds},
        {{9, 60, 0}, at(10, 0, 0), ArmVerdict::OutOfBounds},
        {{23, 59, 59}, at(23, 59, 59), ArmVerdict::Accept},
        {{25, 0, 0}, at(10, 0, 0), ArmVerdict::OutOfBounds},
        {{23, 61, 0}, at(10, 0, 0), ArmVerdict::OutOfBounds},
        {{23, 0, 61}, at(10, 0, 0), ArmVerdict::OutOfBounds},
        {{9, 61, 0}, at(10, 0, 0), ArmVerdict::OutOfBounds},  // bounds are checked first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.hour << ":" << c.target.minute << ":" << c.target.second << " at "
                                        << c.now.hour << ":" << c.now.minute << ":" << c.now.second);
        // A field out of range decides before any comparison with now. 9:60:0 at 10:00:00 would be
        // earlier if compared field by field and equal if added up, yet the verdict has to be
        // OutOfBounds.
        EXPECT_EQ(judgeTarget(c.target, c.now), c.verdict);
    }
}

TEST(ScheduleRules, AMomentSeenLateFiresUpToAMinute) {
    // Lateness counts from the exact moment, and both ends of the minute belong to it: seen at
    // 23:31:00.000 the schedule still fires, one millisecond later it is Missed.
    const std::int64_t moment = toWallMs(at(23, 30, 0));
    const struct {
        std::int64_t seenAfterMs;
        Due due;
    } cases[] = {
        {-1, Due::Wait}, {-60'000, Due::Wait}, {0, Due::Fire}, {999, Due::Fire},
        {7'000, Due::Fire}, {60'000, Due::Fire}, {60'001, Due::Missed}, {3'600'000, Due::Missed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seenAfterMs);
        EXPECT_EQ(judgeMoment(moment, moment + c.seenAfterMs), c.due);
    }
}

// A duration counts the tick count alone, which counts a sleep; what the wall
// clock did beside it adds nothing and takes nothing away.
TEST(ScheduleRules, ADurationCountsTheTickCount) {
    const ClockReading before = reading(at(10, 0, 0), 50'000);
    const struct {
        const char* name;
        std::int64_t wallMs, monoMs;  // how far each clock moved
        std::int64_t real;
    } cases[] = {
        {"a tick", 1000, 1000, 1000},
        {"a stall", 7000, 7000, 7000},
        {"clock set +30 s", 31'000, 1000, 1000},
        {"clock set -30 s", -29'000, 1000, 1000},
        {"clock set +61 s", 62'000, 1000, 1000},
        {"clock set -61 s", -60'000, 1000, 1000},
        {"spring forward", 3'601'000, 1000, 1000},
        {"fall back", -3'599'000, 1000, 1000},
        {"asleep an hour", 3'600'000, 3'600'000, 3'600'000},
        {"asleep an hour, clock corrected -1.5 s at waking", 3'598'500, 3'600'000, 3'600'000},
        {"asleep an hour, spring forward in it", 7'200'000, 3'600'000, 3'600'000},
        {"both clocks still", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClockReading after{before.wallMs + c.wallMs, before.monoMs + c.monoMs};
        EXPECT_EQ(realStepMs(before, after), c.real);
    }
}

TEST(ScheduleRules, MomentAndRemainingTime) {
    // The date comes from now, but its 700 ms must not leak into the moment, which lands on
    // 23:30:00.000.
    EXPECT_EQ(clockMomentMs({23, 30, 0}, at(22, 45, 10, 700)), toWallMs(at(23, 30, 0)));
    const std::int64_t moment = toWallMs(at(23, 30, 0));
    const struct {
        DateTime now;
        std::int64_t seconds;
    } cases[] = {
        {at(22, 45, 10), 44 * 60 + 50},
        {at(22, 45, 10, 999), 44 * 60 + 50},  // whole seconds, as the clock shows them
        {at(23, 29, 59, 500), 1},
        {at(23, 30, 0), 0},
        {at(23, 30, 5), 0},  // seen late: never below 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now.hour << ":" << c.now.minute << ":" << c.now.second);
        // A second that has begun counts whole: half a second before the moment gives 1, and the
        // exact gap of 2689.001 s at 22:45:10.999 gives 2690.
        EXPECT_EQ(remainingSeconds(moment, toWallMs(c.now)), c.seconds);
    }
}

} // namespace
} // namespace oravix
