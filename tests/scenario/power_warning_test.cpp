// The balloon a minute before a forced power action, and that it changes
// nothing about when the action comes.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/power_warning.h"
#include "tests/headless/driver.h"

namespace oravix::test {
namespace {

using Texts = std::vector<std::string>;

// For arming between two whole seconds, which at() alone does not express.
DateTime atMs(int h, int m, int s, int ms) {
    DateTime t = at(h, m, s);
    t.millisecond = ms;
    return t;
}


// Balloons are read from the tray's log, apart from the one that requests() returns, so a balloon
// does not show up in the checks on power actions.
Texts balloons(const HeadlessRuntime& r) {
    Texts found;
    for (const std::string& t : r.trayRequests())
        if (t.rfind("balloon ", 0) == 0) found.push_back(t);
    return found;
}

// Builds the full log line for a balloon of the main window's icon, title and text parted by a
// bar, so that the tests compare all of it.
std::string balloon(const std::string& text) { return "balloon MainWindow Oravix|" + text; }

// Hours, minutes and seconds are padded to two digits: 7, 5, 9 reads 07:05:09, and midnight reads
// 00:00:00.
TEST(PowerWarning, TextNamesTheActionAndItsSecond) {
    EXPECT_EQ(powerWarningText(PowerCode::Shutdown, at(23, 30, 0)), "将在 23:30:00 关闭系统。右击图标选择“取消设置”可取消。");
    EXPECT_EQ(powerWarningText(PowerCode::Restart, at(7, 5, 9)), "将在 07:05:09 重新启动。右击图标选择“取消设置”可取消。");
    EXPECT_EQ(powerWarningText(PowerCode::LogOff, at(0, 0, 0)), "将在 00:00:00 注销系统。右击图标选择“取消设置”可取消。");
    EXPECT_EQ(powerWarningText(PowerCode::Standby, at(12, 0, 59)), "将在 12:00:59 进入待机状态。右击图标选择“取消设置”可取消。");
}

TEST(PowerWarning, AMinuteBeforeOrAtArmingAndTheFiringKeepsItsSecond) {
    struct Case {
        const char* name;
        DateTime start;
        std::function<void(HeadlessRuntime&)> arm;
        DateTime warnAt;     // the moment of arming when it is due at once; a countdown warns on its tick
        std::string text;
        DateTime fireAt;
        std::string power;
    };
    // The case armed at 10:00:00.500 parts the two clocks. It fires at 10:02:02.500, so its last
    // minute begins at 10:01:02.500 and the first whole-second tick inside it is 10:01:03. The
    // text drops the milliseconds and names 10:02:02.
    const Case cases[] = {
        {"clock time two minutes ahead", at(10, 0, 0),
         [](HeadlessRuntime& r) { armClockTime(r, "10", "2", "0", "关机"); }, at(10, 1, 0),
         "将在 10:02:00 关闭系统。右击图标选择“取消设置”可取消。", at(10, 2, 0), "power 1 force"},
        {"clock time half a minute ahead, at arming", atMs(10, 0, 0, 400),
         [](HeadlessRuntime& r) { armClockTime(r, "10", "0", "30", "注销"); }, atMs(10, 0, 0, 400),
         "将在 10:00:30 注销系统。右击图标选择“取消设置”可取消。", at(10, 0, 30), "power 3 force"},
        {"clock time exactly a minute ahead", at(10, 0, 0),
         [](HeadlessRuntime& r) { armClockTime(r, "10", "1", "0", "待机"); }, at(10, 0, 0),
         "将在 10:01:00 进入待机状态。右击图标选择“取消设置”可取消。", at(10, 1, 0), "power 4 force"},
        // The tick after the one that shows 0: 120 s armed at 10:00:00 ends at 10:02:02.
        {"countdown of two minutes", at(10, 0, 0), [](HeadlessRuntime& r) { armCountdownFor(r, "2", "", "重启1"); },
         at(10, 1, 2), "将在 10:02:02 重新启动。右击图标选择“取消设置”可取消。", at(10, 2, 2), "power 2 force"},
        // Its ticks are the second clock's: the first within the last minute warns; the request
        // keeps its own moment.
        {"countdown armed mid-second", atMs(10, 0, 0, 500), [](HeadlessRuntime& r) { armCountdownFor(r, "2", "", "关机1"); },
         at(10, 1, 3), "将在 10:02:02 关闭系统。右击图标选择“取消设置”可取消。", atMs(10, 2, 2, 500),
         "power 1 force"},
        {"countdown of half a minute, at arming", at(10, 0, 0), [](HeadlessRuntime& r) { armCountdownFor(r, "", "30", "待机1"); },
         at(10, 0, 0), "将在 10:00:32 进入待机状态。右击图标选择“取消设置”可取消。", at(10, 0, 32), "power 4 force"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>(), c.start);
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        c.arm(r);
        const std::int64_t now = toWallMs(r.now());
        // A warning due at arming skips this block, and the balloon must then be there before the
        // clock moves at all.
        if (toWallMs(c.warnAt) > now) {
            EXPECT_EQ(balloons(r), Texts{});
            r.advance(toWallMs(c.warnAt) - now - 1);
            EXPECT_EQ(balloons(r), Texts{}) << "early";
            r.advance(1);
        }
        EXPECT_EQ(balloons(r), Texts{balloon(c.text)});

        r.advance(toWallMs(c.fireAt) - toWallMs(r.now()) - 1);
        // The warning box opens during the last half minute and logs requests of its own. Leaving
        // those out makes an empty list mean that no power action has come yet.
        EXPECT_EQ(r.requestsBesides("PowerWarningBox"), Texts{}) << "fired early";
        r.advance(1);
        EXPECT_EQ(r.requestsBesides("PowerWarningBox"), Texts{c.power});
        // Five more minutes show that neither the firing nor the time after it brings a second
        // balloon.
        r.advance(5 * 60 * 1000);
        EXPECT_EQ(balloons(r).size(), 1u);
    }
}

// Compares the unfiltered request log, so an opened warning box would fail these cases just as a
// power action would.
TEST(PowerWarning, NoneWithoutAPowerAction) {
    struct Case {
        const char* name;
        std::function<void(HeadlessRuntime&)> arm;
        Texts requests;
    };
    const Case cases[] = {
        {"third-page task", [](HeadlessRuntime& r) {
             // Pages count from 0, so index 2 is the third page. The task is chosen there before
             // arming, and at 10:00:40 it plays the music in place of a power action.
             r.selectPage(kMain, "选择夹1", 2);
             r.click(kMain, "播放音乐选择框");
             r.setText(kMain, "播放音乐编辑框", "C:\\歌\\晚安.mp3");
             armClockTime(r, "10", "0", "40", "", "1");
         }, Texts{"music C:\\歌\\晚安.mp3"}},
        {"countdown without a power choice", [](HeadlessRuntime& r) { armCountdownFor(r, "", "20", ""); }, Texts{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
        ASSERT_EQ(p.start(), 0);
        c.arm(p.rt);
        // Two minutes pass both ends, 10:00:40 for the task and 10:00:22 for the countdown of 20
        // s.
        p.rt.advance(2 * 60 * 1000);
        EXPECT_EQ(balloons(p.rt), Texts{});
        EXPECT_EQ(p.rt.requests(), c.requests);
    }
}

TEST_F(AppTest, BalloonClickShowsMainWindow) {
    armClockTime(rt, "10", "0", "30", "关机");
    // Hidden after arming, so that only the click on the balloon can account for the window being
    // visible again.
    rt.setVisible(kMain, "", false);
    ASSERT_EQ(balloons(rt).size(), 1u);
    EXPECT_TRUE(rt.clickBalloon());
    EXPECT_TRUE(rt.visible(kMain, ""));
    EXPECT_EQ(rt.requestsBesides("PowerWarningBox"), Texts{});
}

// A target passed while the machine slept is dropped, and the balloon says so.
TEST_F(AppTest, ATargetMissedInSleepIsToldInABalloon) {
    armClockTime(rt, "10", "5", "0", "关机");
    rt.advance(2000);
    rt.advanceQuietly(10 * 60 * 1000);  // asleep from 10:00:02 to 10:10:02
    // The quiet advance moves the clock without running timers, so the program first learns of the
    // jump here, five minutes and two seconds after its target.
    rt.deliverDueTimers();
    rt.advance(2000);
    EXPECT_EQ(balloons(rt).back(), balloon("已错过 10:05:00，已取消"));
    // The sleep also covered 10:04:30, when the box was due. An empty log shows that waking brings
    // up neither the late box nor the late shutdown.
    EXPECT_EQ(rt.requests(), Texts{});
    EXPECT_TRUE(rt.clickBalloon());
    EXPECT_TRUE(rt.visible(kMain, ""));
}

TEST_F(AppTest, WarnsAgainForANewTargetAfterCancelling) {
    armClockTime(rt, "10", "0", "30", "关机");
    rt.menuAnswer("(&C).取消设置");
    rt.trayEvent(kMain, 3);
    rt.advance(3000);
    // At 10:00:03 the new target is 47 s ahead, inside the last minute, so its balloon comes at
    // arming without waiting for a tick.
    armClockTime(rt, "10", "0", "50", "重启");
    EXPECT_EQ(balloons(rt), (Texts{balloon("将在 10:00:30 关闭系统。右击图标选择“取消设置”可取消。"),
                                   balloon("将在 10:00:50 重新启动。右击图标选择“取消设置”可取消。")}));
    rt.advance(60 * 1000);
    EXPECT_EQ(balloons(rt).size(), 2u);
    // The minute passes 10:00:30 as well as 10:00:50. Only the restart appears, so the cancelled
    // shutdown stayed cancelled after the new arming.
    EXPECT_EQ(rt.requestsBesides("PowerWarningBox"), (Texts{"menu 右键菜单", "power 2 force"}));
}

} // namespace
} // namespace oravix::test
