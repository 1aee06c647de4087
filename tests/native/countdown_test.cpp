#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/headless/driver.h"

namespace oravix {
namespace {

using test::Driver;
using Texts = std::vector<std::string>;

// Hours, minutes and seconds are not padded, so five seconds reads 0时0分5秒. The expected label
// depends on this exact text, including the leading space.
std::string shown(int h, int m, int s) {
    return " 剩余时间：" + std::to_string(h) + "时" + std::to_string(m) + "分" + std::to_string(s) + "秒后执行";
}

void enterCountdown(Driver& w, const char* h, const char* m, const char* s) {
    w.type("编辑框1", h);
    w.type("编辑框2", m);
    w.type("编辑框3", s);
}

// On the countdown page, as the mode dialog prepares it: typed and started.
void startCountdown(Driver& w, const char* h, const char* m, const char* s) {
    w.showCountdownButtons();
    enterCountdown(w, h, m, s);
    w.click("计时图形按钮");
}

// Ticks until the power request; the number of the tick that made it, or 0.
int ticksUntilPower(Driver& w, int limit) {
    for (int k = 1; k <= limit; ++k) {
        w.tick();
        if (!w.powerRequests().empty()) return k;
    }
    return 0;
}

TEST(Countdown, FiveSecondsShowFiveToZeroThenPowerOnTheSeventhTick) {
    Driver w(20, 0, 0, 0);  // armed as the second turns: its ticks are the second clock's
    startCountdown(w, "", "", "5");
    for (const char* f : {"编辑框1", "编辑框2", "编辑框3", "计时图形按钮"}) EXPECT_FALSE(w.enabled(f)) << f;
    EXPECT_EQ(w.period("时钟2"), 1000);

    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        w.tick();
        EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 6 - k));
        EXPECT_EQ(w.caption(), std::to_string(6 - k));
        EXPECT_TRUE(w.powerRequests().empty());
    }
    w.tick();
    EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
    EXPECT_EQ(w.period("时钟2"), 0);
    // Firing changes nothing else.
    EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 0));
    EXPECT_EQ(w.caption(), "0");
    for (const char* f : {"编辑框1", "编辑框2", "编辑框3", "计时图形按钮"}) EXPECT_FALSE(w.enabled(f)) << f;
    w.rt.advance(10000);
    EXPECT_EQ(w.powerRequests().size(), 1u);
}

TEST(Countdown, EdgeCases) {
    const struct {
        const char* name;
        const char *h, *m, *s;
        const char* message;
        std::string firstLabel;
        const char* firstCaption;
        int fireTick;  // 0: not within a minute
    } cases[] = {
        {"all fields empty", "", "", "", "时间输入错误", "    欢迎访问 oravix.example.org", "", 0},
        // Nothing but zeros would end at once.
        {"zero", "0", "0", "0", "时间输入错误", "    欢迎访问 oravix.example.org", "", 0},
        {"zero seconds, the rest blank", "", "", "0", "时间输入错误", "    欢迎访问 oravix.example.org", "", 0},
        {"one hour", "1", "", "", "", shown(1, 0, 0), "3600", 3602},
        {"ninety minutes", "", "90", "", "", shown(1, 30, 0), "5400", 5402},
        {"five seconds", "", "", "5", "", shown(0, 0, 5), "5", 7},
        {"everything at its largest", "99", "99", "99", "", shown(100, 40, 39), "362439", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver w(20, 0, 0);
        startCountdown(w, c.h, c.m, c.s);
        if (*c.message) {
            EXPECT_EQ(w.messages(), Texts{std::string("message ") + c.message});
            EXPECT_EQ(w.period("时钟2"), 0);
            EXPECT_TRUE(w.enabled("编辑框1") && w.enabled("计时图形按钮"));
        }
        w.tick();
        EXPECT_EQ(w.text("现在时间标签3"), c.firstLabel);
        EXPECT_EQ(w.caption(), c.firstCaption);
        if (c.fireTick == 0) {
            w.rt.advance(60000);
            EXPECT_TRUE(w.powerRequests().empty());
        } else {
            EXPECT_EQ(1 + ticksUntilPower(w, c.fireTick), c.fireTick);
        }
    }
}

// The moment the warnings announce is the countdown's own reckoning: the power
// request comes at that millisecond, after a start mid-second, a pause and a
// continue mid-second, a stall whose lost ticks are made up, or a sleep.
TEST(Countdown, ThePlannedMomentIsWhenThePowerRequestComes) {
    using Step = std::function<void(Driver&)>;
    const struct {
        const char* name;
        Step before;  // after the start of a 5 s countdown
    } cases[] = {
        {"just started", [](Driver&) {}},
        {"two ticks in, a part of a second on", [](Driver& w) { w.rt.advance(2300); }},
        {"paused mid-second, continued mid-second",
         [](Driver& w) {
             w.rt.advance(1400);
             w.click("超级按钮4");
             w.rt.advance(5700);
             w.click("超级按钮4");
             w.rt.advance(200);
         }},
        {"a stall of 2.5 s, its tick late",
         [](Driver& w) {
             w.rt.advanceQuietly(2500);
             w.rt.deliverDueTimers();
         }},
        {"a sleep", [](Driver& w) { w.sleep(3300); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver w(20, 0, 0, 250);
        startCountdown(w, "", "", "5");
        c.before(w);
        ASSERT_TRUE(w.powerRequests().empty());
        const auto planned = w.engine.plannedPower(60'000);
        ASSERT_TRUE(planned.has_value());
        ASSERT_GT(planned->inMs, 0);
        w.rt.advance(planned->inMs - 1);
        EXPECT_TRUE(w.powerRequests().empty());
        w.rt.advance(1);
        EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
    }
}

// No wake-up of its own each second: armed or continued mid-second, it ticks with the
// window's second clock, and only its last tick is aimed apart, at the request's moment.
TEST(Countdown, TicksOnTheSecondClockAndAimsOnlyTheLastAtTheRequest) {
    for (const int ms : {0, 250, 999}) {
        SCOPED_TRACE(ms);
        Driver w(20, 0, 0, ms);
        startCountdown(w, "", "", "5");
        for (int k = 0; k < 20 && w.powerRequests().empty(); ++k) {
            const auto planned = w.engine.plannedPower(60'000);
            ASSERT_TRUE(planned.has_value());
            const auto mine = w.rt.nextTickIn(kMainWindow, "时钟2");
            ASSERT_TRUE(mine.has_value());
            if (planned->inMs > 1000)
                EXPECT_EQ(mine, w.rt.nextTickIn(kMainWindow, "现在时间时钟")) << planned->inMs << " ms left";
            else
                EXPECT_EQ(*mine, planned->inMs);
            if (k == 2) {  // paused and continued mid-second
                w.rt.advance(300);
                w.click("超级按钮4");
                w.rt.advance(1700);
                w.click("超级按钮4");
                continue;
            }
            w.rt.advance(*mine);
        }
        EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
    }
}

TEST(Countdown, PauseAfterTickThreeContinuesFromTheSameCount) {
    Driver w(20, 0, 0, 0);  // armed as the second turns: its ticks are the second clock's
    startCountdown(w, "", "", "5");
    for (int k = 0; k < 3; ++k) w.tick();
    EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 3));

    w.click("超级按钮4");
    EXPECT_EQ(w.text("超级按钮4"), "继续");
    w.rt.advance(30000);
    EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 3));
    EXPECT_TRUE(w.powerRequests().empty());

    w.click("超级按钮4");
    EXPECT_EQ(w.text("超级按钮4"), "暂停");
    w.tick();
    EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 2));
    EXPECT_EQ(1 + ticksUntilPower(w, 10), 4);  // the four ticks that were still due
}

// A new countdown runs, so its button offers 暂停 whatever the last one was left at.
TEST(Countdown, ArmedAfterAPauseTheButtonPauses) {
    Driver w(20, 0, 0);
    startCountdown(w, "", "", "5");
    w.tick();
    w.click("超级按钮4");
    w.click("计时更改按钮");
    EXPECT_EQ(w.text("超级按钮4"), "继续");
    w.click("计时图形按钮");
    EXPECT_EQ(w.text("超级按钮4"), "暂停");
    w.tick();
    EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 5));

    w.click("超级按钮4");
    EXPECT_EQ(w.text("超级按钮4"), "继续");
    w.rt.advance(30'000);
    EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 5));
    EXPECT_TRUE(w.powerRequests().empty());
}

TEST(Countdown, ASecondCountdownCountsItsFullLength) {
    Driver w(20, 0, 0);
    startCountdown(w, "", "", "1");
    ASSERT_EQ(ticksUntilPower(w, 10), 3);
    w.click("计时更改按钮");
    for (const char* f : {"编辑框1", "编辑框2", "编辑框3", "计时图形按钮"}) EXPECT_TRUE(w.enabled(f)) << f;
    w.clear("编辑框3");
    w.type("编辑框3", "3");
    w.rt.clearRequests();
    w.click("计时图形按钮");
    w.tick();
    EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 3));
    EXPECT_EQ(1 + ticksUntilPower(w, 10), 5);
}

TEST(Countdown, UsesTheSecondPagesPowerActionAtTheMomentOfFiring) {
    Driver w(20, 0, 0);
    startCountdown(w, "", "", "1");
    w.click("待机1");
    w.click("待机");  // the first page's choice is the clock schedule's
    for (int k = 0; k < 3; ++k) w.tick();
    EXPECT_EQ(w.powerRequests(), Texts{"power 4 force"});
}

TEST(Countdown, ClockScheduleChangeButtonStopsAndClearsIt) {
    Driver w(20, 0, 0);
    startCountdown(w, "1", "2", "3");
    w.tick();
    w.placeScheduleButtons(false);
    w.click("定时更改按钮");
    EXPECT_EQ(w.period("时钟2"), 0);
    for (const char* f : {"编辑框1", "编辑框2", "编辑框3"}) {
        EXPECT_EQ(w.text(f), "") << f;
        EXPECT_TRUE(w.enabled(f)) << f;
    }
    EXPECT_FALSE(w.enabled("计时图形按钮"));
    EXPECT_EQ(w.engine.state().countdownTotal, 3723);
}

// With no countdown to pause or continue, the button only turns its caption:
// a stopped or fired countdown is not brought back.
TEST(Countdown, PauseButtonWithoutACountdownOnlyTurnsItsCaption) {
    using Setup = std::function<void(Driver&)>;
    const struct {
        const char* name;
        Setup setup;
    } cases[] = {
        {"before the first arming", [](Driver&) {}},
        {"after firing",
         [](Driver& w) {
             enterCountdown(w, "", "", "1");
             w.click("计时图形按钮");
             w.rt.advance(3000);
         }},
        {"after the change button",
         [](Driver& w) {
             enterCountdown(w, "", "", "3");
             w.click("计时图形按钮");
             w.tick();
             w.click("计时更改按钮");
         }},
        {"paused, then the change button",
         [](Driver& w) {
             enterCountdown(w, "", "", "3");
             w.click("计时图形按钮");
             w.tick();
             w.click("超级按钮4");
             w.click("计时更改按钮");
             w.click("超级按钮4");  // back to 暂停
         }},
        {"after the clock schedule's change button",
         [](Driver& w) {
             enterCountdown(w, "", "", "3");
             w.click("计时图形按钮");
             w.tick();
             w.placeScheduleButtons(false);
             w.click("定时更改按钮");
             w.placeScheduleButtons(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver w(20, 0, 0);
        w.showCountdownButtons();
        c.setup(w);
        const Texts before = w.rt.requests();
        const std::string label = w.text("现在时间标签3");
        for (const char* caption : {"继续", "暂停", "继续", "暂停"}) {
            w.click("超级按钮4");
            EXPECT_EQ(w.text("超级按钮4"), caption);
            EXPECT_EQ(w.period("时钟2"), 0);
        }
        w.rt.advance(10000);
        EXPECT_EQ(w.rt.requests(), before);
        EXPECT_EQ(w.text("现在时间标签3"), label);
    }
}

// A countdown ends at a point in real time: its arming, plus its length, plus
// its pauses. Seen up to a minute late it fires; later it is dropped. Ticks lost
// to a sleep or a stall are made up; the wall clock set back never stretches it.
TEST(Countdown, MomentsNotSeenInTime) {
    using Step = std::function<void(Driver&)>;
    const auto asleep = [](std::int64_t ms) { return [=](Driver& w) { w.sleep(ms); }; };
    // A sleep in which the wall clock was also set: a change of daylight-saving
    // time, or the time service's correction as the machine wakes.
    const auto asleepClockSet = [](std::int64_t ms, std::int64_t step) {
        return [=](Driver& w) {
            w.rt.advanceQuietly(ms);
            w.rt.setWallClock(fromWallMs(toWallMs(w.rt.now()) + step));
            w.rt.resumeFromSleep();
            w.rt.deliverDueTimers();
        };
    };
    const auto ticks = [](int n) { return [=](Driver& w) { for (int k = 0; k < n; ++k) w.tick(); }; };
    const struct {
        const char* name;
        const char *h, *m, *s;
        Step before;  // after arming
        Step gap;
        const char* missedAt;          // the moment told, or "" when it goes on
        std::string labelAfterGap = "";  // when it goes on
        int ticksToPower = 0;          // from then on; 0: fires in the gap
    } cases[] = {
        {"1 min, slept through for 10 min", "", "1", "", ticks(10), asleep(600'000), "20:01:02"},
        {"1 min, slept through, clock sprang forward in it", "", "1", "", ticks(10), asleepClockSet(600'000, 3'600'000),
         "21:01:02"},
        {"slept right after arming", "", "", "5", ticks(0), asleep(70'000), "20:00:07"},
        {"stalled 61 s across the end", "", "", "5", ticks(0), asleep(68'000), "20:00:07"},
        {"stalled 7 s across the end", "", "", "5", ticks(3), asleep(7'000), "", "", 0},
        {"woken on its end", "", "", "10", ticks(1), asleep(11'000), "", "", 0},
        {"woken 30 s after its end", "", "", "10", ticks(1), asleep(41'000), "", "", 0},
        {"woken 30 s after its end, clock set back an hour", "", "", "10", ticks(1), asleepClockSet(41'000, -3'600'000),
         "", "", 0},
        {"woken a second before its end", "", "", "10", ticks(1), asleep(10'000), "", shown(0, 0, 0), 1},
        {"slept less than was left", "1", "", "", ticks(1), asleep(600'000), "", shown(0, 50, 0), 3001},
        {"slept less than was left, clock sprang forward in it", "1", "", "", ticks(1),
         asleepClockSet(600'000, 3'600'000), "", shown(0, 50, 0), 3001},
        {"clock set back an hour", "", "", "10", ticks(1),
         [](Driver& w) {
             w.rt.setWallClock(fromWallMs(toWallMs(w.rt.now()) - 3'600'000));
             w.tick();
         },
         "", shown(0, 0, 9), 10},
        {"paused across a sleep", "", "", "30",
         [](Driver& w) {
             w.tick();
             w.click("超级按钮4");
         },
         [](Driver& w) {
             w.sleep(3'600'000);
             w.click("超级按钮4");
             w.tick();
         },
         "", shown(0, 0, 29), 30},
        {"paused long, then continued", "", "", "30",
         [](Driver& w) {
             w.tick();
             w.click("超级按钮4");
             w.rt.advance(3'600'000);  // awake, paused for an hour
             w.click("超级按钮4");
         },
         asleep(1000), "", shown(0, 0, 29), 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver w(20, 0, 0, 0);  // armed as the second turns: its ticks are the second clock's
        startCountdown(w, c.h, c.m, c.s);
        c.before(w);
        c.gap(w);
        if (*c.missedAt) {
            const std::string notice = std::string("已错过 ") + c.missedAt + "，已取消";
            EXPECT_EQ(w.text("现在时间标签3"), " 剩余时间：" + notice);
            EXPECT_EQ(w.notices, Texts{notice});
            EXPECT_EQ(w.period("时钟2"), 0);
            for (const char* f : {"编辑框1", "编辑框2", "编辑框3", "计时图形按钮"}) EXPECT_TRUE(w.enabled(f)) << f;
            w.rt.advance(60'000);
            EXPECT_TRUE(w.powerRequests().empty());
            continue;
        }
        EXPECT_TRUE(w.notices.empty());
        if (c.ticksToPower == 0) {
            EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
            continue;
        }
        EXPECT_TRUE(w.powerRequests().empty());
        EXPECT_EQ(w.text("现在时间标签3"), c.labelAfterGap);
        EXPECT_EQ(ticksUntilPower(w, c.ticksToPower + 5), c.ticksToPower);
        w.rt.advance(60'000);
        EXPECT_EQ(w.powerRequests().size(), 1u);
    }
}

// A countdown counts the tick count alone. A step of the wall clock of any size
// or direction neither brings its end nor puts it off, nor does the system's
// notice of waking, which any program can post, next to it or with no step at
// all: it fires on the tick its length gives (0:01:00: the 62nd after arming).
TEST(Countdown, WallClockStepsAndWakeNoticesNeitherShortenNorStretchIt) {
    enum class Notice { None, Before, RightAfter, AfterATick, Twice };
    const struct {
        const char* name;
        Notice notice;
    } notices[] = {
        {"no notice", Notice::None},
        {"notice just before the step", Notice::Before},
        {"notice right after the step", Notice::RightAfter},
        {"notice 1.5 s after the step, a tick between", Notice::AfterATick},
        {"notices before and after the step", Notice::Twice},
    };
    for (const std::int64_t step : {0LL, 30'000LL, -30'000LL, 61'000LL, -61'000LL, 3'600'000LL, -3'600'000LL}) {
        for (const auto& n : notices) {
            SCOPED_TRACE(std::to_string(step) + ", " + n.name);
            Driver w(1, 59, 0);
            startCountdown(w, "", "1", "");
            for (int k = 0; k < 20; ++k) w.tick();
            w.rt.advance(500);
            if (n.notice == Notice::Before || n.notice == Notice::Twice) w.rt.resumeFromSleep();
            w.rt.setWallClock(fromWallMs(toWallMs(w.rt.now()) + step));
            if (n.notice == Notice::RightAfter || n.notice == Notice::Twice) w.rt.resumeFromSleep();
            w.tick();
            EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 40));
            w.tick();
            if (n.notice == Notice::AfterATick || n.notice == Notice::Twice) w.rt.resumeFromSleep();
            EXPECT_EQ(w.text("现在时间标签3"), shown(0, 0, 39));
            EXPECT_EQ(w.caption(), "39");
            EXPECT_TRUE(w.notices.empty());
            EXPECT_EQ(ticksUntilPower(w, 60), 40);
            w.rt.advance(60'000);
            EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
        }
    }
}

} // namespace
} // namespace oravix
