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
        {"only the hour filled", 22, 45, 10, "23", "", "", "", "23:00:00", " 剩余时间：0时0分0秒"},
        {"earlier minute of this hour", 10, 45, 20, "10", "30", "0", "", "click"},
        {"earlier hour", 10, 45, 20, "9", "59", "59", "小于当前时间", ""},
        {"after midnight", 23, 0, 0, "1", "0", "0", "小于当前时间", ""},
        {"second not reached yet", 11, 15, 0, "11", "10", "40", "", "11:15:40", " 剩余时间：0时-5分0秒"},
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
    w.enterClockTarget("22", "0", "30");
    w.click("定时图形按钮");
    w.click("定时更改按钮");
    EXPECT_TRUE(w.timeFieldsEnabled(true));
    w.runUntil(22, 30, 40);
    EXPECT_TRUE(w.powerRequests().empty());
    EXPECT_EQ(w.text("剩余时间标签"), kWelcome);

    w.click("定时图形按钮");  // the targets were kept, and are long reached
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
// second without a tick of its own must still be judged.
TEST(ClockSchedule, SecondsSkippedByLateTicks) {
    using Gap = std::function<void(Harness&)>;
    const struct {
        const char* name;
        Gap gap;  // after the tick at 22:50:58.000
        bool firesAtOnce;
    } cases[] = {
        {"one tick comes late", [](Harness& w) { w.rt.advanceQuietly(1200); w.rt.deliverDueTimers(); }, true},
        {"two ticks in one second, none in the next",
         [](Harness& w) {
             w.rt.advanceQuietly(80);
             w.rt.tickTimer(kMainWindow, "剩余时间时钟");
             w.rt.advanceQuietly(1040);
             w.rt.tickTimer(kMainWindow, "剩余时间时钟");
         },
         true},
        {"busy for 5 s", [](Harness& w) { w.rt.advanceQuietly(5000); w.rt.deliverDueTimers(); }, true},
        {"asleep for a little more than 5 s", [](Harness& w) { w.rt.advanceQuietly(5001); w.rt.deliverDueTimers(); },
         false},
        {"asleep for a minute", [](Harness& w) { w.rt.advanceQuietly(60000); w.rt.deliverDueTimers(); }, false},
        {"clock set 1 s ahead",
         [](Harness& w) {
             w.rt.setWallClock(fixture::on9May(22, 50, 59, 0));
             w.tick();
         },
         true},
        {"clock set 3 s ahead",
         [](Harness& w) {
             w.rt.setWallClock(fixture::on9May(22, 51, 1, 0));
             w.tick();
         },
         false},
        {"armed again after the target second",
         [](Harness& w) {
             w.click("定时更改按钮");
             w.rt.advanceQuietly(2300);
             w.click("定时图形按钮");
         },
         false},
        {"set button pressed again after the target second",
         [](Harness& w) {
             w.rt.advanceQuietly(2300);
             w.click("定时图形按钮");
         },
         false},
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
        EXPECT_EQ(w.powerRequests().size(), c.firesAtOnce ? 1u : 0u) << "at " << w.clock();
        if (!c.firesAtOnce) {
            // The component rule alone still holds: the next second 59 of the hour fires.
            const DateTime now = w.rt.now();
            w.runUntil(now.hour, now.minute, 58);
            EXPECT_TRUE(w.powerRequests().empty());
            w.tick();
            EXPECT_EQ(w.powerRequests().size(), 1u) << "at " << w.clock();
        }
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
