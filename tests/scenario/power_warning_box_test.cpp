// The last half minute before a forced power action: PowerWarningBox's moments,
// its count, its three ways out, and the icon's tooltip.
#include <functional>
#include <string>
#include <vector>

#include "shell/power_warning.h"
#include "tests/headless/driver.h"

namespace oravix::test {
namespace {

using Texts = std::vector<std::string>;
constexpr std::string_view kBox = "PowerWarningBox";

// Counts whole-string matches in the request log, each true comparison adding one, so a box that
// closed and opened again gives 2 even though windowExists would look the same.
std::size_t opened(const HeadlessRuntime& r) {
    std::size_t n = 0;
    for (const auto& q : r.requests()) n += q == "open PowerWarningBox";
    return n;
}

// Keeps the requests that begin with "power ": rfind with position 0 can match only at the start.
// The order of the log is kept, so comparing the result with a list checks the number, the kind
// and the order of the power actions.
Texts powers(const HeadlessRuntime& r) {
    Texts found;
    for (const auto& q : r.requests())
        if (q.rfind("power ", 0) == 0) found.push_back(q);
    return found;
}

std::string count(HeadlessRuntime& r) { return r.text(kBox, "编辑框1"); }

// Runs each case to the millisecond before an expected change, checks that it has not come, then
// steps over the last millisecond. That pins both the opening and the firing to an exact moment.
TEST(PowerWarningBox, OpensHalfAMinuteAheadOrAtArmingAndCountsEachSecond) {
    struct Case {
        const char* name;
        DateTime start;
        std::function<void(HeadlessRuntime&)> arm;
        DateTime opensAt;  // also the arming, when less than half a minute is left
        const char* first;
        DateTime firesAt;
    };
    // A countdown fires two seconds after its nominal length, so 40 s armed at 10:00:00 fires at
    // 10:00:42 and the box is due 30 s earlier, at 10:00:12.
    const Case cases[] = {
        {"clock time five minutes ahead", at(10, 0, 0), [](HeadlessRuntime& r) { armClockTime(r, "10", "5", "0"); },
         at(10, 4, 30), "将在 30 秒后关闭系统", at(10, 5, 0)},
        {"clock time 20 s ahead", at(10, 0, 0), [](HeadlessRuntime& r) { armClockTime(r, "10", "0", "20", "待机"); },
         at(10, 0, 0), "将在 20 秒后进入待机", at(10, 0, 20)},
        // Shown 40 at arming, 0 on tick 41, fired on tick 42.
        {"countdown of 40 s", at(10, 0, 0), [](HeadlessRuntime& r) { armCountdownFor(r, "", "40", "重启1"); },
         at(10, 0, 12), "将在 30 秒后重新启动", at(10, 0, 42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>(), c.start);
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        c.arm(r);
        // Skipped when the box is due at arming, as for the target 20 s ahead; it must then be
        // open with no time passed. Otherwise, for 10:04:30, the clock first goes 269999 ms on
        // from 10:00:00.
        if (toWallMs(c.opensAt) > toWallMs(r.now())) {
            r.advance(toWallMs(c.opensAt) - toWallMs(r.now()) - 1);
            EXPECT_FALSE(r.windowExists(kBox)) << "early";
            r.advance(1);
        }
        ASSERT_TRUE(r.windowExists(kBox));
        EXPECT_EQ(count(r), c.first);
        // Each second one less, down to 1, the box open all along.
        std::int64_t left = (toWallMs(c.firesAt) - toWallMs(r.now())) / 1000;
        for (; left >= 1; --left) {
            SCOPED_TRACE(left);
            // Cuts the text before " 秒", so "将在 30 秒后关闭系统" becomes "将在 30". Comparing all that is
            // left keeps a 3 from passing for a 30.
            EXPECT_EQ(count(r).substr(0, count(r).find(" 秒")), "将在 " + std::to_string(left));
            // The last round goes only 999 ms, which leaves the clock one millisecond before
            // firesAt for the "fired early" check below.
            r.advance(left == 1 ? 999 : 1000);
        }
        EXPECT_EQ(powers(r), Texts{}) << "fired early";
        ASSERT_TRUE(r.windowExists(kBox));
        r.advance(1);
        EXPECT_EQ(powers(r).size(), 1u) << "fired on its second with the box open";
        EXPECT_FALSE(r.windowExists(kBox));
        EXPECT_EQ(opened(r), 1u);
    }
}

TEST_F(AppTest, WarningBoxFloatsAtTheCornerOfTheScreenWithMainWindowWithoutTakingTheFocus) {
    // Two work areas side by side. The main window's left edge at 2100 lies in the second, which
    // spans 1920 to 3200, so the box is expected at left 2938 and top 831.
    rt.setWorkAreas({Rect{0, 0, 1920, 1040}, Rect{1920, 0, 1280, 984}});
    rt.setGeometry(kMain, "", Geometry::Left, 2100);
    armClockTime(rt, "10", "0", "20");
    ASSERT_TRUE(rt.windowExists(kBox));
    EXPECT_EQ(rt.geometry(kBox, "", Geometry::Left), 1920 + 1280 - 250 - 12);
    EXPECT_EQ(rt.geometry(kBox, "", Geometry::Top), 984 - 141 - 12);
    // The whole log is compared, so any further request made on opening would fail here.
    EXPECT_EQ(rt.requests(), (Texts{"open PowerWarningBox", "sound open.wav"}));
    rt.advance(3000);
    EXPECT_EQ(opened(rt), 1u);  // the open sound once

    // Hidden MainWindow: the main screen's corner.
    rt.click(kMain, "定时更改按钮");
    // The first box has to be gone before the second part, since a box still open would keep its
    // place on the second screen and satisfy windowExists below.
    EXPECT_FALSE(rt.windowExists(kBox));
    armCountdownFor(rt, "", "40", "关机1");
    // Hidden after arming but before the box is due: 40 s fires on second 42, so the box opens 12
    // s on and takes its place from the state at that time. Expected then are left 1658 and top
    // 887.
    rt.setVisible(kMain, "", false);
    rt.advance(12 * 1000);
    ASSERT_TRUE(rt.windowExists(kBox));
    EXPECT_EQ(rt.geometry(kBox, "", Geometry::Left), 1920 - 250 - 12);
    EXPECT_EQ(rt.geometry(kBox, "", Geometry::Top), 1040 - 141 - 12);
}

TEST_F(AppTest, WarningBoxCancelDropsTheScheduleAndTheCloseButtonOnlyTheBox) {
    armClockTime(rt, "10", "0", "20");
    ASSERT_TRUE(rt.windowExists(kBox));
    rt.click(kBox, "图形按钮2");  // close: the action stays
    EXPECT_FALSE(rt.windowExists(kBox));
    rt.advance(5000);
    EXPECT_FALSE(rt.windowExists(kBox)) << "not again for the same moment";
    // Five of the 20 seconds are gone and the line still counts, which shows that closing the box
    // left the schedule armed.
    EXPECT_EQ(rt.text(kMain, "剩余时间标签"), " 剩余时间：0时0分15秒");

    // 取消 as 取消设置: nothing fires, and the next arming warns again.
    rt.click(kMain, "定时更改按钮");
    // It is 10:00:05 now, so a target of 10:00:25 is 20 s ahead and the box opens at once.
    armClockTime(rt, "10", "0", "25", "注销");
    ASSERT_TRUE(rt.windowExists(kBox));
    EXPECT_EQ(count(rt), "将在 20 秒后注销系统");
    rt.click(kBox, "图形按钮1");
    EXPECT_FALSE(rt.windowExists(kBox));
    EXPECT_EQ(rt.text(kMain, "剩余时间标签"), " 剩余时间：已取消");
    // A minute runs past both 10:00:20 and 10:00:25, so neither the changed target nor the
    // cancelled one may fire. The two openings counted below are one for each arming.
    rt.advance(60 * 1000);
    EXPECT_EQ(powers(rt), Texts{});
    EXPECT_EQ(opened(rt), 2u);
}

// Two armed: 取消 in the box drops the one it warns of, and the other comes on its moment.
TEST(PowerWarningBox, CancelDropsOnlyTheScheduleItWarnsOf) {
    const struct {
        const char* name;
        Texts left;  // the power requests that still come
    } cases[] = {{"the countdown's box", {"power 1 force"}}, {"the clock time's box", {"power 2 force"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        // Read from the expected result: if the clock time's shutdown is what remains, the
        // countdown's box is the one cancelled.
        const bool countdownFirst = c.left[0] == "power 1 force";
        // The one to be cancelled must be the only one within half a minute. In the first case the
        // clock time is 50 s off and the countdown fires at 22 s; in the second the clock time is
        // 20 s off and the countdown of 48 fires at 50 s.
        armClockTime(r, "10", "0", countdownFirst ? "50" : "20");
        armCountdownFor(r, "", countdownFirst ? "20" : "48", "重启1");
        ASSERT_TRUE(r.windowExists(kBox));
        EXPECT_EQ(count(r), countdownFirst ? "将在 22 秒后重新启动" : "将在 20 秒后关闭系统");
        r.click(kBox, "图形按钮1");
        EXPECT_EQ(r.text(kMain, countdownFirst ? "现在时间标签3" : "剩余时间标签"), " 剩余时间：已取消");
        r.advance(120 * 1000);
        EXPECT_EQ(powers(r), c.left);
    }
}

// Each case arms a schedule that opens the box at once, then drops it by a control outside the
// box. The box must close with the drop itself, before any time passes.
TEST_F(AppTest, WarningBoxClosesWhenTheScheduleIsChangedOrCancelledElsewhere) {
    struct Case {
        const char* name;
        std::function<void(HeadlessRuntime&)> arm;
        std::function<void(HeadlessRuntime&)> drop;
    };
    const Case cases[] = {
        {"更改 of the clock time", [](HeadlessRuntime& r) { armClockTime(r, "10", "0", "20"); },
         [](HeadlessRuntime& r) { r.click(kMain, "定时更改按钮"); }},
        {"更改 of the countdown", [](HeadlessRuntime& r) { armCountdownFor(r, "", "20", "关机1"); },
         [](HeadlessRuntime& r) { r.click(kMain, "计时更改按钮"); }},
        {"取消设置 in the menu", [](HeadlessRuntime& r) { armCountdownFor(r, "", "20", "关机1"); },
         [](HeadlessRuntime& r) {
             // The answer has to be set before the tray event, which brings up the menu that takes
             // it.
             r.menuAnswer("(&C).取消设置");
             r.trayEvent(kMain, 3);
         }},
        {"the countdown paused", [](HeadlessRuntime& r) { armCountdownFor(r, "", "20", "关机1"); },
         [](HeadlessRuntime& r) { r.click(kMain, "超级按钮4"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
        ASSERT_EQ(p.start(), 0);
        c.arm(p.rt);
        p.rt.advance(2000);
        ASSERT_TRUE(p.rt.windowExists(kBox));
        c.drop(p.rt);
        EXPECT_FALSE(p.rt.windowExists(kBox));
        // Long enough to pass 10:00:20 and 10:00:22, the moments at which the dropped schedules
        // would have fired. For the pause it also shows that the countdown does not run on.
        p.rt.advance(60 * 1000);
        EXPECT_EQ(powers(p.rt), Texts{});
    }
}

TEST_F(AppTest, WarningBoxClosesWhenAnOrderCancelsOrMovesTheSchedule) {
    // Starts a second program instance on the same HeadlessSystem, with its own arguments and a
    // console. The order reaches the first instance through that shared system, and the second is
    // gone when the lambda returns.
    const auto order = [this](std::vector<std::string> args) {
        Driver second(system);
        second.rt.setArguments(std::move(args));
        second.rt.setConsole(true);
        EXPECT_EQ(second.start(), 0);
    };
    armClockTime(rt, "10", "0", "20");
    ASSERT_TRUE(rt.windowExists(kBox));
    order({"/cancel"});
    EXPECT_FALSE(rt.windowExists(kBox));

    armCountdownFor(rt, "", "20", "关机1");
    ASSERT_TRUE(rt.windowExists(kBox));
    // The new moment is five minutes off, outside the last half minute, so the box has nothing
    // left to count. The minute that follows covers the old moment at 10:00:22.
    order({"/shutdown", "+0:05:00"});
    EXPECT_FALSE(rt.windowExists(kBox));
    rt.advance(60 * 1000);
    EXPECT_EQ(powers(rt), Texts{});
}

// Postponing adds ten minutes to the target, not to the time of the click. Clicked at 10:00:02, a
// target of 10:00:20 becomes 10:10:20 and the line shows 10 min 18 s.
TEST(PowerWarningBox, PostponeMovesTheMomentTenMinutesOrSaysWhyNot) {
    struct Case {
        const char* name;
        DateTime start;
        std::function<void(HeadlessRuntime&)> arm;
        DateTime oldMoment;
        std::optional<DateTime> newMoment;  // none: refused, fires at the old one
        std::string line;                   // after 推迟
    };
    // The second and third cases mark the limit: 23:49:59 moves to 23:59:59 and is accepted, while
    // 23:55:20 would land at 00:05:20 the next day and is refused.
    const Case cases[] = {
        {"clock time", at(10, 0, 0), [](HeadlessRuntime& r) { armClockTime(r, "10", "0", "20"); }, at(10, 0, 20),
         at(10, 10, 20), " 剩余时间：0时10分18秒"},
        {"clock time up to the day's last second", at(23, 49, 30), [](HeadlessRuntime& r) { armClockTime(r, "23", "49", "59"); },
         at(23, 49, 59), at(23, 59, 59), " 剩余时间：0时10分27秒"},
        {"clock time past midnight", at(23, 55, 0), [](HeadlessRuntime& r) { armClockTime(r, "23", "55", "20"); },
         at(23, 55, 20), std::nullopt, " 剩余时间：0时0分18秒"},
        {"countdown", at(10, 0, 0), [](HeadlessRuntime& r) { armCountdownFor(r, "", "20", "关机1"); }, at(10, 0, 22), at(10, 10, 22),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>(), c.start);
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        c.arm(r);
        r.advance(2000);
        ASSERT_TRUE(r.windowExists(kBox));
        r.click(kBox, "图形按钮3");
        if (!c.line.empty()) {
            EXPECT_EQ(r.text(kMain, "剩余时间标签"), c.line);
        }
        if (c.newMoment) {
            EXPECT_FALSE(r.windowExists(kBox));
            // Compared as a std::string because two const char pointers would compare addresses.
            // Only this case checks that the postponed target is also written back to the input
            // fields.
            if (c.name == std::string("clock time")) {
                EXPECT_EQ(r.text(kMain, "分编辑框"), "10");
                EXPECT_EQ(r.text(kMain, "秒编辑框1"), "20");
            }
        } else {
            // A refusal leaves the box open with the reason in it, and the old moment stands.
            ASSERT_TRUE(r.windowExists(kBox));
            EXPECT_EQ(r.text(kBox, "编辑框2"), "不能推迟到明天");
        }
        // A refused postponement falls back to the old moment, so one check covers both outcomes:
        // nothing a millisecond before, exactly one shutdown on it.
        const DateTime fires = c.newMoment.value_or(c.oldMoment);
        r.advance(toWallMs(fires) - toWallMs(r.now()) - 1);
        EXPECT_EQ(powers(r), Texts{});
        r.advance(1);
        EXPECT_EQ(powers(r), Texts{"power 1 force"});
    }
}

TEST(PowerWarningTooltip, SaysWhatIsArmed) {
    const std::int64_t t2330 = toWallMs(at(23, 30, 0));
    const std::int64_t t2342 = toWallMs(at(23, 42, 10));
    using A = ArmedSummary::Armed;
    struct Case {
        const char* name;
        // Initialised in order with the clock time, the countdown and the paused flag. An Armed
        // without a PowerCode stands for tasks that hold no power action.
        ArmedSummary armed;
        std::string tooltip;
    };
    // The last case arms both, with the countdown at 23:30:00 before the clock time at 23:42:10,
    // so the text takes the countdown's prefix, time and action.
    const Case cases[] = {
        {"nothing", {}, "Oravix 版本：V0401  单击显示主窗口、右击显示选项"},
        {"clock time", {A{t2330, PowerCode::Shutdown}, {}, false}, "Oravix  将在 23:30:00 关闭系统"},
        {"third page's tasks", {A{t2330, std::nullopt}, {}, false}, "Oravix  23:30:00 执行任务"},
        {"countdown", {{}, A{t2342, PowerCode::Restart}, false}, "Oravix  倒计时：将在 23:42:10 重新启动"},
        {"countdown paused", {{}, {}, true}, "Oravix  倒计时已暂停"},
        {"both: the earlier", {A{t2342, PowerCode::LogOff}, A{t2330, PowerCode::Standby}, false},
         "Oravix  倒计时：将在 23:30:00 进入待机状态"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(armedTooltip(c.armed), c.tooltip);
    }
}

TEST_F(AppTest, TooltipChangesOnlyWhenWhatIsArmedChanges) {
    // Collects the tooltip changes in order, cutting the request's prefix and window name so that
    // only the text is compared.
    const auto tips = [this] {
        Texts found;
        for (const auto& t : rt.trayRequests())
            if (t.rfind("tray tip ", 0) == 0) found.push_back(t.substr(std::string("tray tip MainWindow ").size()));
        return found;
    };
    armCountdownFor(rt, "", "90", "关机1");
    rt.advance(10 * 1000);
    rt.click(kMain, "超级按钮4");
    rt.advance(5 * 1000);
    rt.click(kMain, "超级按钮4");  // continued at 10:00:15: the end 5 s later
    rt.advance(10 * 1000);
    rt.click(kMain, "计时更改按钮");
    // Some 25 seconds of ticks must give just four changes. 90 s armed at 10:00:00 ends at
    // 10:01:32, and the pause from 10:00:10 to 10:00:15 moves that to 10:01:37.
    EXPECT_EQ(tips(), (Texts{"Oravix  倒计时：将在 10:01:32 关闭系统", "Oravix  倒计时已暂停",
                             "Oravix  倒计时：将在 10:01:37 关闭系统", "Oravix 版本：V0401  单击显示主窗口、右击显示选项"}));
    EXPECT_EQ(rt.trayIcon(kMain)->tooltip, "Oravix 版本：V0401  单击显示主窗口、右击显示选项");
}

} // namespace
} // namespace oravix::test
