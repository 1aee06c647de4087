#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/native/engine_fixture.h"

namespace oravix {
namespace {

using fixture::Harness;
using Texts = std::vector<std::string>;
// What the remaining-time line shows until a schedule is armed.
constexpr const char* kWelcome = "    欢迎访问 oravix.example.org";

TEST(ClockSchedule, StartsWithAllStateAtZero) {
    Harness w(22, 45, 10);
    const TimerState& s = w.engine.state();
    EXPECT_EQ(std::vector<std::int32_t>({s.targetHour, s.targetMinute, s.targetSecond, s.scheduleArmed,
                                         s.countdownElapsed, s.countdownTotal, s.remainingTotal, s.remainingHours,
                                         s.remainingMinutes, s.remainingSecondsPart}),
              std::vector<std::int32_t>(10, 0));
}

TEST(ClockSchedule, RemainingTimeShowsEachComponentsOwnDifference) {
    Harness w(22, 45, 9);
    w.enterClockTarget("23", "30", "0");
    w.click("定时图形按钮");
    EXPECT_FALSE(w.timeFieldsEnabled(true));
    EXPECT_TRUE(w.timeFieldsEnabled(false));

    w.tick();
    ASSERT_EQ(w.clock(), "22:45:10");
    EXPECT_EQ(w.text("剩余时间标签"), " 剩余时间：1时-15分-10秒");
    // The third page's clock line carries the same text while armed.
    EXPECT_EQ(w.text("现在时间标签1"), " 剩余时间：1时-15分-10秒");
    EXPECT_EQ(w.text("现在时间标签"), " 现在时间：2024-05-09 22:45:10");
}

TEST(ClockSchedule, EdgeCases) {
    struct Case {
        const char* name;
        int h, m, s;  // clock at arming
        const char *hour, *minute, *second;
        const char* message;  // "" when accepted
        const char* fires;    // "click", "never", a time of day, or "" after a message
        const char* lastText = "";  // the remaining time shown by the firing tick
    };
    const Case cases[] = {
        {"24:00:00 is accepted", 22, 45, 10, "24", "0", "0", "", "never"},
        {"minute 60 is accepted", 22, 45, 10, "23", "60", "0", "", "never"},
        {"second 60 is accepted", 22, 45, 10, "23", "0", "60", "", "never"},
        {"hour 25", 22, 45, 10, "25", "0", "0", "错误", ""},
        {"minute 61", 22, 45, 10, "23", "61", "0", "错误", ""},
        {"second 61", 22, 45, 10, "23", "0", "61", "错误", ""},
        {"second 60 of this minute is accepted", 10, 45, 20, "10", "45", "60", "", "never"},
        {"only the hour filled", 22, 45, 10, "23", "", "", "", "23:00:00", " 剩余时间：0时0分0秒"},
        // A typo must not become an immediate power action: every earlier time is refused.
        {"earlier minute of this hour", 10, 45, 20, "10", "30", "0", "小于当前时间", ""},
        {"the second before", 10, 45, 20, "10", "45", "19", "小于当前时间", ""},
        {"earlier minute, later second", 11, 15, 0, "11", "10", "40", "小于当前时间", ""},
        {"this very second", 10, 45, 20, "10", "45", "20", "", "click"},
        {"earlier hour", 10, 45, 20, "9", "59", "59", "小于当前时间", ""},
        {"after midnight", 23, 0, 0, "1", "0", "0", "小于当前时间", ""},
        {"second not reached yet", 11, 15, 0, "11", "15", "40", "", "11:15:40", " 剩余时间：0时0分0秒"},
        {"minute of the next hour", 10, 50, 0, "11", "5", "30", "", "11:05:30", " 剩余时间：0时0分0秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness w(c.h, c.m, c.s);
        w.enterClockTarget(c.hour, c.minute, c.second);
        w.click("定时图形按钮");
        const std::string fires = c.fires;

        if (*c.message) {
            EXPECT_EQ(w.messages(), Texts{std::string("message ") + c.message});
            EXPECT_EQ(w.engine.state().scheduleArmed, 0);
            EXPECT_TRUE(w.timeFieldsEnabled(true));
            w.rt.advance(3600 * 1000);
            EXPECT_EQ(w.text("剩余时间标签"), kWelcome);
            EXPECT_TRUE(w.powerRequests().empty());
            continue;
        }
        EXPECT_TRUE(w.messages().empty());
        if (fires == "click") {
            EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
            EXPECT_TRUE(w.timeFieldsEnabled(true));
            EXPECT_EQ(w.engine.state().scheduleArmed, 0);
            continue;
        }
        EXPECT_TRUE(w.powerRequests().empty());
        if (fires == "never") {
            w.runUntil(0, 30, 0);  // past midnight
            EXPECT_TRUE(w.powerRequests().empty());
            EXPECT_EQ(w.engine.state().scheduleArmed, 1);
            EXPECT_TRUE(w.timeFieldsEnabled(false));
            continue;
        }
        const DateTime at = fixture::on9May(std::stoi(fires.substr(0, 2)), std::stoi(fires.substr(3, 2)),
                                            std::stoi(fires.substr(6)));
        const DateTime before = fromSerialSeconds(toSerialSeconds(at) - 1);
        w.runUntil(before.hour, before.minute, before.second);
        EXPECT_TRUE(w.powerRequests().empty()) << "too early, at " << w.clock();
        w.tick();
        EXPECT_EQ(w.clock(), fires);
        EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
        EXPECT_TRUE(w.timeFieldsEnabled(true));
        // The label keeps the text of the firing tick.
        w.rt.advance(5000);
        EXPECT_EQ(w.text("剩余时间标签"), c.lastText);
        EXPECT_EQ(w.powerRequests().size(), 1u);
    }
}

TEST(ClockSchedule, ChangeButtonDisarmsUntilArmedAgain) {
    Harness w(22, 0, 0);
    w.enterClockTarget("22", "30", "0");
    w.click("定时图形按钮");
    w.click("定时更改按钮");
    EXPECT_TRUE(w.timeFieldsEnabled(true));
    w.runUntil(22, 30, 40);
    EXPECT_TRUE(w.powerRequests().empty());
    EXPECT_EQ(w.text("剩余时间标签"), kWelcome);

    // The targets were kept, and are past now.
    w.click("定时图形按钮");
    EXPECT_EQ(w.messages(), Texts{"message 小于当前时间"});
    EXPECT_TRUE(w.timeFieldsEnabled(true));
    w.clear("分编辑框");
    w.type("分编辑框", "31");
    w.click("定时图形按钮");
    w.runUntil(22, 31, 0);
    EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
}

TEST(ClockSchedule, EachComponentFollowsWhicheverOfItsFieldsChangedLast) {
    Harness w(7, 10, 0);
    w.enterClockTarget("23", "30", "0");
    w.type("时编辑框1", "7");
    w.click("定时图形按钮");
    w.runUntil(7, 29, 59);
    EXPECT_TRUE(w.powerRequests().empty());
    w.tick();
    EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
}

TEST(ClockSchedule, ProgramWritesToTimeFieldsLeaveTheTargets) {
    Harness w(22, 45, 10);
    w.enterClockTarget("23", "30", "0");
    w.click("定时图形按钮");
    // What the mode-selection dialog does while a schedule is armed.
    for (const char* f : {"时编辑框", "分编辑框", "秒编辑框", "时编辑框1", "分编辑框1", "秒编辑框1"})
        w.rt.setText(kMainWindow, f, "");
    EXPECT_EQ(w.engine.state().targetHour, 23);
    EXPECT_EQ(w.engine.state().targetMinute, 30);
    w.runUntil(23, 30, 0);
    EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
}

TEST(ClockSchedule, TargetsTruncateWhatTheFieldHolds) {
    Harness w(9, 0, 0);
    w.type("时编辑框", "1x0");  // the field takes digits only
    EXPECT_EQ(w.text("时编辑框"), "10");
    EXPECT_EQ(w.engine.state().targetHour, 10);
    w.clear("时编辑框");
    EXPECT_EQ(w.engine.state().targetHour, 0);
    w.rt.setText(kMainWindow, "分编辑框", "10.7");
    w.engine.readTargetMinute("分编辑框");
    EXPECT_EQ(w.engine.state().targetMinute, 10);
}

// A target of hh:mm:59 is met for one second only until the minute turns, so a
// second without a tick of its own must still be judged; a sleep through it
// drops the schedule instead.
TEST(ClockSchedule, SecondsSkippedByLateTicks) {
    using Gap = std::function<void(Harness&)>;
    enum Outcome { Fires, Missed, NextMinute, Refused };
    const struct {
        const char* name;
        Gap gap;  // after the tick at 22:50:58.000
        Outcome outcome;
    } cases[] = {
        {"one tick comes late", [](Harness& w) { w.rt.advanceQuietly(1200); w.rt.deliverDueTimers(); }, Fires},
        {"two ticks in one second, none in the next",
         [](Harness& w) {
             w.rt.advanceQuietly(80);
             w.rt.tickTimer(kMainWindow, "剩余时间时钟");
             w.rt.advanceQuietly(1040);
             w.rt.tickTimer(kMainWindow, "剩余时间时钟");
         },
         Fires},
        {"busy for 5 s", [](Harness& w) { w.rt.advanceQuietly(5000); w.rt.deliverDueTimers(); }, Fires},
        {"asleep for a little more than 5 s", [](Harness& w) { w.sleep(5001); }, Missed},
        {"asleep for a minute", [](Harness& w) { w.sleep(60000); }, Missed},
        {"clock set 1 s ahead",
         [](Harness& w) {
             w.rt.setWallClock(fixture::on9May(22, 50, 59, 0));
             w.tick();
         },
         Fires},
        {"clock set 3 s ahead",
         [](Harness& w) {
             w.rt.setWallClock(fixture::on9May(22, 51, 1, 0));
             w.tick();
         },
         NextMinute},
        {"armed again after the target second",
         [](Harness& w) {
             w.click("定时更改按钮");
             w.rt.advanceQuietly(2300);
             w.click("定时图形按钮");
         },
         Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness w(22, 50, 57, 0);
        w.enterClockTarget("22", "50", "59");
        w.click("定时图形按钮");
        w.tick();
        ASSERT_EQ(w.clock(), "22:50:58");
        ASSERT_TRUE(w.powerRequests().empty());

        c.gap(w);
        EXPECT_EQ(w.powerRequests().size(), c.outcome == Fires ? 1u : 0u) << "at " << w.clock();
        EXPECT_EQ(w.missedNotices, c.outcome == Missed ? 1 : 0);
        EXPECT_EQ(w.messages().size(), c.outcome == Refused ? 1u : 0u);
        if (c.outcome == Missed) {
            EXPECT_EQ(w.text("剩余时间标签"), " 剩余时间：睡眠中已错过，任务已取消");
        }
        if (c.outcome == NextMinute) {
            // The component rule alone holds: the next second 59 of the hour fires.
            const DateTime now = w.rt.now();
            w.runUntil(now.hour, now.minute, 58);
            EXPECT_TRUE(w.powerRequests().empty());
            w.tick();
            EXPECT_EQ(w.powerRequests().size(), 1u) << "at " << w.clock();
        }
        w.rt.advance(3600 * 1000);  // nothing more within the hour
        EXPECT_EQ(w.powerRequests().size(), c.outcome == Fires || c.outcome == NextMinute ? 1u : 0u);
    }
}

// Whoever wakes the machine is at it: a forced power action then would cost
// them their work. A target whose moment passed in a sleep is dropped.
TEST(ClockSchedule, TargetsPassedInSleep) {
    const char* const kMissed = " 剩余时间：睡眠中已错过，任务已取消";
    const struct {
        const char* name;
        DateTime armedAt;
        const char *hour, *minute, *second;
        DateTime sleeps, wakes;
        const char* fires;  // "" when dropped, else the second it fires at
    } cases[] = {
        {"same hour", fixture::on9May(10, 0, 0), "10", "30", "0", fixture::on9May(10, 25, 0),
         fixture::on9May(10, 35, 0), ""},
        {"across the hour", fixture::on9May(10, 0, 0), "10", "30", "0", fixture::on9May(10, 20, 0),
         fixture::on9May(11, 35, 0), ""},
        {"across midnight", fixture::on9May(23, 40, 0), "23", "55", "0", fixture::on9May(23, 52, 0),
         DateTime{2024, 5, 10, 0, 10, 0, 500}, ""},
        {"woken on the target second", fixture::on9May(10, 0, 0), "10", "30", "0", fixture::on9May(10, 25, 0),
         fixture::on9May(10, 30, 0, 700), ""},
        {"woken before the target", fixture::on9May(10, 0, 0), "10", "30", "0", fixture::on9May(10, 5, 0),
         fixture::on9May(10, 25, 0), "10:30:00"},
        {"woken a second before it", fixture::on9May(10, 0, 0), "10", "30", "0", fixture::on9May(10, 5, 0),
         fixture::on9May(10, 29, 59, 700), "10:30:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness w(c.armedAt);
        w.enterClockTarget(c.hour, c.minute, c.second);
        w.click("定时图形按钮");
        w.runUntil(c.sleeps.hour, c.sleeps.minute, c.sleeps.second);
        w.sleep((toSerialSeconds(c.wakes) - toSerialSeconds(c.sleeps)) * 1000 + c.wakes.millisecond - 500);
        if (!*c.fires) {
            EXPECT_TRUE(w.powerRequests().empty()) << "at " << w.clock();
            EXPECT_EQ(w.engine.state().scheduleArmed, 0);
            EXPECT_TRUE(w.timeFieldsEnabled(true));
            EXPECT_EQ(w.text("剩余时间标签"), kMissed);
            EXPECT_EQ(w.text("现在时间标签1"), kMissed);
            EXPECT_EQ(w.missedNotices, 1);
            w.rt.advance(120 * 1000);  // nor on a tick after
            EXPECT_TRUE(w.powerRequests().empty());
            EXPECT_EQ(w.text("剩余时间标签"), kMissed);
            EXPECT_EQ(w.text("现在时间标签1"), kMissed);  // the third page's one line keeps it too
            w.click("定时更改按钮");
            w.tick();
            EXPECT_EQ(w.text("现在时间标签1").rfind(" 现在时间：", 0), 0u) << "after 更改";
            continue;
        }
        EXPECT_EQ(w.missedNotices, 0);
        EXPECT_EQ(w.engine.state().scheduleArmed, 1);
        const std::string fires = c.fires;
        w.runUntil(std::stoi(fires.substr(0, 2)), std::stoi(fires.substr(3, 2)), std::stoi(fires.substr(6)));
        EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
        EXPECT_EQ(w.clock(), fires);
    }
}

// A change of the system clock while the machine runs keeps the firing rule as it was.
TEST(ClockSchedule, ClockChangedWhileAwake) {
    const struct {
        const char* name;
        DateTime setTo;
        const char* fires;  // "click" for at once
    } cases[] = {
        {"set past the target", fixture::on9May(10, 45, 0, 0), "now"},
        {"set back an hour", fixture::on9May(9, 0, 0, 0), "10:30:00"},
        {"set ahead, short of it", fixture::on9May(10, 29, 0, 0), "10:30:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness w(10, 0, 0);
        w.enterClockTarget("10", "30", "0");
        w.click("定时图形按钮");
        w.tick();
        w.rt.setWallClock(c.setTo);
        w.rt.advance(1000);
        const std::string fires = c.fires;
        if (fires == "now") {
            EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
        } else {
            EXPECT_TRUE(w.powerRequests().empty());
            w.runUntil(10, 29, 59);
            EXPECT_TRUE(w.powerRequests().empty());
            w.tick();
            EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
        }
        EXPECT_EQ(w.missedNotices, 0);
    }
}

} // namespace
} // namespace oravix

namespace oravix {
namespace {

// The third page has one clock line for two writers: while a schedule is armed
// it shows the remaining time after every second, in whichever order the two
// clocks tick; once the schedule is changed it shows the time again.
TEST(ClockSchedule, ThirdPageClockLineShowsTheRemainingTimeWhileArmed) {
    for (bool scheduleFirst : {false, true}) {
        SCOPED_TRACE(scheduleFirst ? "schedule's clock first" : "time clock first");
        fixture::Harness w(10, 0, 0, 0);
        w.enterClockTarget("11", "30", "0", "1");
        w.click("定时图形按钮");
        for (int second = 1; second <= 4; ++second) {
            w.rt.advanceQuietly(1000);
            for (const char* clock : scheduleFirst ? std::array{"剩余时间时钟", "现在时间时钟"}
                                                   : std::array{"现在时间时钟", "剩余时间时钟"})
                w.rt.tickTimer(kMainWindow, clock);
            EXPECT_EQ(w.text("现在时间标签1"), " 剩余时间：1时30分" + std::to_string(-second) + "秒") << second;
            EXPECT_EQ(w.text("现在时间标签"), " 现在时间：2024-05-09 10:00:0" + std::to_string(second));
        }
        w.click("定时更改按钮");
        w.tick();
        EXPECT_EQ(w.text("现在时间标签1"), " 现在时间：2024-05-09 10:00:05");
    }
}

} // namespace
} // namespace oravix
