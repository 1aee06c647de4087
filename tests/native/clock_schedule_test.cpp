#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/headless/driver.h"

namespace oravix {
namespace {

using test::Driver;
using Texts = std::vector<std::string>;
// What the remaining-time line shows until a schedule is armed.
constexpr const char* kWelcome = "    欢迎访问 oravix.example.org";

TEST(ClockSchedule, StartsWithAllStateAtZero) {
    Driver w(22, 45, 10);
    const TimerState& s = w.engine.state();
    EXPECT_EQ(std::vector<std::int32_t>({s.targetHour, s.targetMinute, s.targetSecond, s.scheduleArmed,
                                         s.countdownElapsed, s.countdownTotal, s.remainingTotal, s.remainingHours,
                                         s.remainingMinutes, s.remainingSecondsPart}),
              std::vector<std::int32_t>(10, 0));
}

TEST(ClockSchedule, RemainingTimeIsTheTrueDuration) {
    Driver w(22, 45, 9);
    w.enterClockTarget("23", "30", "0");
    w.click("定时图形按钮");
    EXPECT_FALSE(w.timeFieldsEnabled(true));
    EXPECT_TRUE(w.timeFieldsEnabled(false));

    w.tick();
    ASSERT_EQ(w.clock(), "22:45:10");
    EXPECT_EQ(w.text("剩余时间标签"), " 剩余时间：0时44分50秒");
    // The third page's clock line carries the same text while armed.
    EXPECT_EQ(w.text("现在时间标签1"), " 剩余时间：0时44分50秒");
    EXPECT_EQ(w.text("现在时间标签"), " 现在时间：2024-05-09 22:45:10");
}

TEST(ClockSchedule, EdgeCases) {
    struct Case {
        const char* name;
        int h, m, s;  // clock at arming
        const char *hour, *minute, *second;
        const char* message;  // "" when accepted
        const char* fires;    // "click", a time of day, or "" after a message
        const char* lastText = "";  // the remaining time shown by the firing tick
    };
    const Case cases[] = {
        // Never on a clock, so refused rather than armed for ever.
        {"hour 24", 22, 45, 10, "24", "0", "0", "错误", ""},
        {"minute 60", 22, 45, 10, "23", "60", "0", "错误", ""},
        {"second 60", 22, 45, 10, "23", "0", "60", "错误", ""},
        {"hour 25", 22, 45, 10, "25", "0", "0", "错误", ""},
        {"minute 61", 22, 45, 10, "23", "61", "0", "错误", ""},
        {"second 61", 22, 45, 10, "23", "0", "61", "错误", ""},
        {"second 60 of this minute", 10, 45, 20, "10", "45", "60", "错误", ""},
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
        Driver w(c.h, c.m, c.s);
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
        const DateTime at = test::on9May(std::stoi(fires.substr(0, 2)), std::stoi(fires.substr(3, 2)),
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
    Driver w(22, 0, 0);
    w.enterClockTarget("22", "30", "0");
    w.click("定时图形按钮");
    w.click("定时更改按钮");
    EXPECT_TRUE(w.timeFieldsEnabled(true));
    w.runUntil(22, 30, 40);
    EXPECT_TRUE(w.powerRequests().empty());
    // The line says it was changed, not the count it had.
    EXPECT_EQ(w.text("剩余时间标签"), " 剩余时间：已更改");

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
    Driver w(7, 10, 0);
    w.enterClockTarget("23", "30", "0");
    w.type("时编辑框1", "7");
    w.click("定时图形按钮");
    w.runUntil(7, 29, 59);
    EXPECT_TRUE(w.powerRequests().empty());
    w.tick();
    EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
}

TEST(ClockSchedule, ProgramWritesToTimeFieldsLeaveTheTargets) {
    Driver w(22, 45, 10);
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
    Driver w(9, 0, 0);
    w.type("时编辑框", "1x0");  // the field takes digits only
    EXPECT_EQ(w.text("时编辑框"), "10");
    EXPECT_EQ(w.engine.state().targetHour, 10);
    w.clear("时编辑框");
    EXPECT_EQ(w.engine.state().targetHour, 0);
    w.rt.setText(kMainWindow, "分编辑框", "10.7");
    w.engine.readTargetMinute(w.text("分编辑框"));
    EXPECT_EQ(w.engine.state().targetMinute, 10);
}

// A schedule's moment is a point in real time. Seen up to a minute late, it
// fires once; later, whatever the cause, it is dropped and the pages say so.
TEST(ClockSchedule, MomentsNotSeenInTime) {
    using Gap = std::function<void(Driver&)>;
    const auto asleep = [](std::int64_t ms, std::int64_t wallStepAtWaking) {
        return [=](Driver& w) {
            w.rt.advanceQuietly(ms);
            const DateTime now = w.rt.now();
            w.rt.setWallClock(fromWallMs(toWallMs(now) + wallStepAtWaking));
            w.rt.deliverDueTimers();
        };
    };
    const auto stall = [](std::int64_t ms) {
        return [=](Driver& w) {
            w.rt.advanceQuietly(ms);
            w.rt.deliverDueTimers();
        };
    };
    // The wall clock alone moves: a sleep with the tick count stopped, or the clock set.
    const auto wallOnly = [](std::int64_t ms) {
        return [=](Driver& w) { w.rt.setWallClock(fromWallMs(toWallMs(w.rt.now()) + ms)); };
    };
    constexpr std::int64_t kHour = 3'600'000;
    const struct {
        const char* name;
        DateTime armedAt;
        const char* target;  // hh:mm:ss
        DateTime gapAt;
        Gap gap;
        const char* fires;  // the second it fires at, or "" when dropped
    } cases[] = {
        {"asleep 1 h, clock +1.5 s at waking", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 58),
         asleep(kHour, 1500), ""},
        {"asleep 1 h, clock -1.5 s at waking", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 58),
         asleep(kHour, -1500), ""},
        {"asleep 1 h, clock -3 s at waking", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 58),
         asleep(kHour, -3000), ""},
        {"asleep 1 h, tick count stopped", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 58),
         wallOnly(kHour), ""},
        {"woken 3 s before the target", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 10, 0),
         asleep(19 * 60'000 + 57'000, 0), "10:30:00"},
        {"stalled 3 s", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 59), stall(3000), "10:30:02"},
        {"stalled 7 s", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 58), stall(7000), "10:30:05"},
        {"stalled 59 s", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 59), stall(59'000),
         "10:30:58"},
        {"stalled 61 s", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 59), stall(61'000), ""},
        {"clock set forward past it", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 10, 0),
         wallOnly(35 * 60'000), ""},
        {"clock set back before it", test::on9May(10, 0, 0), "10:30:00", test::on9May(10, 29, 58),
         wallOnly(-kHour), "10:30:00"},
        {"summer time skips the hour", test::on9May(1, 50, 0), "02:30:00", test::on9May(1, 59, 59),
         wallOnly(kHour), ""},
        {"winter time repeats the hour", test::on9May(1, 50, 0), "02:30:00", test::on9May(2, 59, 59),
         wallOnly(-kHour), "02:30:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver w(c.armedAt);
        const std::string target = c.target;
        w.enterClockTarget(target.substr(0, 2), target.substr(3, 2), target.substr(6));
        w.click("定时图形按钮");
        // Second by second from the arming; the gap comes in place of the tick after gapAt.
        std::string firedAt;
        bool gapDone = false;
        for (int second = 0; second < 4 * 3600 && firedAt.empty(); ++second) {
            const bool gapNow = !gapDone && w.clock() == dateTimeToText(c.gapAt).substr(11);
            if (gapNow) c.gap(w);
            else w.tick();
            gapDone = gapDone || gapNow;
            if (!w.powerRequests().empty()) firedAt = w.clock();
            if (gapDone && w.engine.state().scheduleArmed == 0) break;
        }
        EXPECT_EQ(firedAt, c.fires);
        w.rt.advance(2 * 3'600'000);  // and never again
        EXPECT_EQ(w.powerRequests().size(), *c.fires ? 1u : 0u);
        EXPECT_EQ(w.engine.state().scheduleArmed, 0);
        EXPECT_TRUE(w.timeFieldsEnabled(true));
        if (*c.fires) {
            EXPECT_TRUE(w.notices.empty());
            continue;
        }
        const std::string notice = "已错过 " + target + "，已取消";
        EXPECT_EQ(w.notices, Texts{notice});
        EXPECT_EQ(w.text("剩余时间标签"), " 剩余时间：" + notice);
        EXPECT_EQ(w.text("现在时间标签1"), " 剩余时间：" + notice);  // the clock leaves it alone
        w.click("定时更改按钮");
        w.tick();
        EXPECT_EQ(w.text("现在时间标签1").rfind(" 现在时间：", 0), 0u) << "after 更改";
    }
}

// Armed within the second before it, the request is aimed at the moment on the tick count;
// the wall clock alone says it has come: read behind the tick count, the tick aims again
// at what is left, never fires early nor waits for the next second. Afterwards the clock
// is back on the turn of each second, not ticking at what was left.
TEST(ClockSchedule, TheLastTickIsAimedAtTheMomentAndTheWallClockSaysWhen) {
    const struct {
        const char* name;
        std::int64_t wallStepMs;  // after the arming, the tick count left alone
        std::int64_t firesAtMs;   // into the target's second, on the wall clock
    } cases[] = {
        {"wall clock true", 0, 0},
        {"wall clock read 1 ms behind", -1, 0},
        {"wall clock read 100 ms behind", -100, 0},
        {"wall clock read 50 ms ahead", 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver w(10, 0, 0, 400);
        w.enterClockTarget("10", "0", "1");
        w.click("定时图形按钮");
        w.rt.setWallClock(fromWallMs(toWallMs(w.rt.now()) + c.wallStepMs));
        std::int64_t firedAt = -1;
        for (int ms = 0; ms < 3000 && firedAt < 0; ++ms) {
            w.rt.advance(1);
            if (!w.powerRequests().empty()) firedAt = toWallMs(w.rt.now()) - toWallMs(test::on9May(10, 0, 1, 0));
        }
        EXPECT_EQ(firedAt, c.firesAtMs);
        w.rt.advance(3000);
        EXPECT_EQ(w.powerRequests().size(), 1u);
        EXPECT_EQ(w.rt.period(kMainWindow, "剩余时间时钟"), 1000);
    }
}

// One firing per arming: a second press of 开始 in the second that fired, or a
// 是 given afterwards to a question that was open as it fired, adds nothing.
TEST(ClockSchedule, OnceForEachArming) {
    {
        SCOPED_TRACE("double 开始 in the target second");
        Driver w(10, 45, 20, 100);
        w.enterClockTarget("10", "45", "20");
        w.click("定时图形按钮");
        w.click("定时图形按钮");
        EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
        EXPECT_TRUE(w.messages().empty());
        w.rt.advance(120'000);
        EXPECT_EQ(w.powerRequests().size(), 1u);
    }
    for (const char* entry : {"超级按钮9", "超级按钮8"}) {
        SCOPED_TRACE(std::string("question from ") + entry + " open as the schedule fires");
        Driver w(10, 0, 0);
        w.enterClockTarget("10", "0", "3");
        w.click("定时图形按钮");
        bool stillOpen = true;
        w.rt.onModal([&] {
            w.rt.advance(4000);  // the schedule fires while the question waits
            stillOpen = w.rt.windowExists(window::PowerConfirmBox);
            if (stillOpen) w.rt.click(window::PowerConfirmBox, "图形按钮3");  // 是, too late
        });
        w.rt.click(kMainWindow, "超级按钮2");
        w.rt.click(kMainWindow, entry);
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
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
        test::Driver w(10, 0, 0, 0);
        w.enterClockTarget("11", "30", "0", "1");
        w.click("定时图形按钮");
        for (int second = 1; second <= 4; ++second) {
            w.rt.advanceQuietly(1000);
            for (const char* clock : scheduleFirst ? std::array{"剩余时间时钟", "现在时间时钟"}
                                                   : std::array{"现在时间时钟", "剩余时间时钟"})
                w.rt.tickTimer(kMainWindow, clock);
            EXPECT_EQ(w.text("现在时间标签1"), " 剩余时间：1时29分" + std::to_string(60 - second) + "秒") << second;
            EXPECT_EQ(w.text("现在时间标签"), " 现在时间：2024-05-09 10:00:0" + std::to_string(second));
        }
        w.click("定时更改按钮");
        w.tick();
        EXPECT_EQ(w.text("现在时间标签1"), " 现在时间：2024-05-09 10:00:05");
    }
}

} // namespace
} // namespace oravix
