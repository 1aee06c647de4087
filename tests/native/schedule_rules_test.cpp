// The decisions of the schedules, each a table of cases on plain values.
#include <gtest/gtest.h>

#include <optional>

#include "engine/schedule_rules.h"

namespace oravix {
namespace {

DateTime at(int h, int m, int s, int ms = 0, int day = 9) { return DateTime{2024, 5, day, h, m, s, ms}; }

// Both clocks at a wall time; `mono` is the monotonic clock at that moment.
ClockReading reading(const DateTime& wall, std::int64_t mono) { return {wallMsOf(wall), mono}; }

TEST(ScheduleRules, TargetsEarlierThanNowAreRefused) {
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
        {{24, 0, 0}, at(23, 59, 59), ArmVerdict::Accept},
        {{23, 60, 0}, at(23, 59, 59), ArmVerdict::Accept},
        {{10, 45, 60}, at(10, 45, 59), ArmVerdict::Accept},
        {{9, 60, 0}, at(10, 0, 0), ArmVerdict::Earlier},  // an earlier hour, whatever the minute
        {{25, 0, 0}, at(10, 0, 0), ArmVerdict::OutOfBounds},
        {{23, 61, 0}, at(10, 0, 0), ArmVerdict::OutOfBounds},
        {{23, 0, 61}, at(10, 0, 0), ArmVerdict::OutOfBounds},
        {{9, 61, 0}, at(10, 0, 0), ArmVerdict::OutOfBounds},  // bounds are checked first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.hour << ":" << c.target.minute << ":" << c.target.second << " at "
                                        << c.now.hour << ":" << c.now.minute << ":" << c.now.second);
        EXPECT_EQ(judgeTarget(c.target, c.now), c.verdict);
    }
}

TEST(ScheduleRules, GapsBetweenChecks) {
    const ClockReading before = reading(at(10, 0, 0), 50'000);
    const struct {
        const char* name;
        std::int64_t wallMs, monoMs;  // how far each clock moved
        ClockGap gap;
    } cases[] = {
        {"a tick", 1000, 1000, ClockGap::Steady},
        {"late ticks, 5 s", 5000, 5000, ClockGap::Steady},
        {"asleep 5.001 s", 5001, 5001, ClockGap::Slept},
        {"asleep an hour, clocks 0.9 s apart", 3'600'000, 3'599'100, ClockGap::Slept},
        {"asleep an hour, clocks 1.5 s apart", 3'600'000, 3'598'500, ClockGap::ClockChanged},
        {"clock set 3 s ahead", 4000, 1000, ClockGap::ClockChanged},
        {"clock set an hour ahead", 3'601'000, 1000, ClockGap::ClockChanged},
        {"clock set back", -3'599'000, 1000, ClockGap::ClockChanged},
        {"clock set back 0.5 s", 500, 1000, ClockGap::Steady},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classifyGap(before, {before.wallMs + c.wallMs, before.monoMs + c.monoMs}), c.gap);
    }
}

TEST(ScheduleRules, FirstSecondThatReachesTheTarget) {
    const auto s = [](int h, int m, int sec, int day = 9) { return toSerialSeconds(at(h, m, sec, 0, day)); };
    const struct {
        const char* name;
        ClockTarget target;
        std::int64_t from, to;
        std::optional<std::int64_t> found;
    } cases[] = {
        {"later the same hour", {10, 30, 0}, s(10, 20, 0), s(11, 35, 0), s(10, 30, 0)},
        {"ends before it", {10, 30, 0}, s(10, 20, 0), s(10, 29, 59), std::nullopt},
        {"ends on it", {10, 30, 0}, s(10, 20, 0), s(10, 30, 0), s(10, 30, 0)},
        {"across midnight", {23, 55, 0}, s(23, 52, 0), s(0, 10, 0, 10), s(23, 55, 0)},
        {"after midnight, before the hour", {7, 30, 0}, s(0, 10, 0, 10), s(8, 0, 0, 10), s(7, 30, 0, 10)},
        {"from past it, component-wise", {10, 30, 45}, s(11, 0, 0), s(12, 0, 0), s(11, 30, 45)},
        {"from past it, this minute", {10, 30, 45}, s(11, 40, 10), s(12, 0, 0), s(11, 40, 45)},
        {"from past it, at once", {10, 30, 45}, s(11, 40, 50), s(12, 0, 0), s(11, 40, 50)},
        {"only the hour", {23, 0, 0}, s(22, 45, 10), s(23, 59, 59), s(23, 0, 0)},
        {"hour 24 never", {24, 0, 0}, s(0, 0, 0), s(23, 59, 59), std::nullopt},
        {"minute 60 never", {23, 60, 0}, s(0, 0, 0), s(23, 59, 59), std::nullopt},
        {"second 60 never", {23, 0, 60}, s(0, 0, 0), s(23, 59, 59), std::nullopt},
        {"negative components are met at once", {-1, -5, 0}, s(9, 15, 3), s(9, 15, 3), s(9, 15, 3)},
        {"empty range", {10, 30, 0}, s(10, 30, 1), s(10, 30, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstReachedSecond(c.target, c.from, c.to), c.found);
    }
}

// The shortcut agrees with asking the firing rule of every second in turn.
TEST(ScheduleRules, FirstSecondAgreesWithAScanOfEverySecond) {
    for (int h : {-1, 0, 9, 10, 23, 24})
        for (int m : {-1, 0, 30, 59, 60})
            for (int sec : {0, 30, 59, 60})
                for (const DateTime& from : {at(0, 0, 0), at(9, 59, 59), at(10, 30, 0), at(10, 31, 45), at(23, 59, 30)}) {
                    const ClockTarget target{h, m, sec};
                    const std::int64_t start = toSerialSeconds(from), end = start + 3 * 3600;
                    std::optional<std::int64_t> scanned;
                    for (std::int64_t s = start; s <= end && !scanned; ++s) {
                        const DateTime t = fromSerialSeconds(s);
                        if (targetReached(target, t.hour, t.minute, t.second)) scanned = s;
                    }
                    ASSERT_EQ(firstReachedSecond(target, start, end), scanned)
                        << h << ":" << m << ":" << sec << " from " << from.hour << ":" << from.minute << ":"
                        << from.second;
                }
}

TEST(ScheduleRules, WhatACheckDecides) {
    const ClockTarget target{10, 30, 0};
    // The previous check at 10:20:00.300 with the monotonic clock at 1,000,000 ms.
    const ClockReading last = reading(at(10, 20, 0, 300), 1'000'000);
    const auto after = [&](const DateTime& wall, std::int64_t monoAhead) {
        return reading(wall, last.monoMs + monoAhead);
    };
    const struct {
        const char* name;
        std::optional<ClockReading> last;
        ClockReading now;
        ClockCheck check;
    } cases[] = {
        {"at arming, before", std::nullopt, reading(at(10, 20, 0), 0), ClockCheck::Wait},
        {"at arming, on it", std::nullopt, reading(at(10, 30, 0, 5), 0), ClockCheck::Fire},
        {"a tick before", last, after(at(10, 20, 1, 300), 1000), ClockCheck::Wait},
        {"a late tick past it",
         reading(at(10, 29, 59, 300), 0), reading(at(10, 30, 1, 100), 1800), ClockCheck::Fire},
        {"asleep through it, same hour", last, after(at(10, 35, 0, 300), 900'000), ClockCheck::Missed},
        {"asleep through it, across the hour", last, after(at(11, 35, 0, 300), 4'500'000), ClockCheck::Missed},
        {"woken on its second", last, after(at(10, 30, 0, 200), 599'900), ClockCheck::Missed},
        {"woken before it", last, after(at(10, 25, 0, 300), 300'000), ClockCheck::Wait},
        {"clock set past it while awake", last, after(at(10, 45, 0, 300), 1000), ClockCheck::Fire},
        {"clock set back while awake", last, after(at(9, 0, 0, 300), 1000), ClockCheck::Wait},
        {"asleep, then the clock set too", last, after(at(11, 35, 0, 300), 3'000'000), ClockCheck::Fire},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideClockCheck(target, c.last, c.now), c.check);
    }
    // Across midnight: the target of the evening passed in the night.
    EXPECT_EQ(decideClockCheck({23, 55, 0}, reading(at(23, 52, 0), 0), reading(at(0, 10, 0, 0, 10), 1'080'000)),
              ClockCheck::Missed);
}

TEST(ScheduleRules, CountdownEndsInSleep) {
    // After the tick at 20:00:00 that counted 10 of 300: 291 more counts, the
    // firing tick at 20:04:52.
    const ClockReading tick = reading(at(20, 0, 0), 0);
    const auto sleptUntil = [&](const DateTime& wall) { return reading(wall, wallMsOf(wall) - tick.wallMs); };
    const struct {
        const char* name;
        ClockReading now;
        std::int32_t total, elapsed;
        bool missed;
    } cases[] = {
        {"slept past its end", sleptUntil(at(20, 10, 0)), 300, 10, true},
        {"woken on its end", sleptUntil(at(20, 4, 52)), 300, 10, true},
        {"woken a second before", sleptUntil(at(20, 4, 51)), 300, 10, false},
        {"a late tick past its end", sleptUntil(at(20, 0, 5)), 2, 0, false},
        {"slept right after arming a 5 s countdown", sleptUntil(at(20, 0, 10)), 5, 0, true},
        {"clock set ahead while awake", reading(at(21, 0, 0), 1000), 300, 10, false},
        {"fired already, due again", sleptUntil(at(20, 0, 6)), 3, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countdownEndSlept(tick, c.now, c.total, c.elapsed), c.missed);
    }
}

} // namespace
} // namespace oravix
