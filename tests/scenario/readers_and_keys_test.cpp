// What readers hear of changes that do not move the focus, and the warning box's
// keys of the whole session: held while it is up, saying only those it has.
#include <functional>
#include <string>
#include <vector>

#include "tests/headless/driver.h"
#include "ui/power_warning_box.h"

namespace oravix::test {
namespace {

using Texts = std::vector<std::string>;
constexpr std::string_view kBox = "PowerWarningBox";
constexpr HotKey kCancel = PowerWarningBox::kCancelKey;
constexpr HotKey kPostpone = PowerWarningBox::kPostponeKey;

Texts powers(const HeadlessRuntime& r) {
    Texts found;
    for (const auto& q : r.requests())
        if (q.rfind("power ", 0) == 0) found.push_back(q);
    return found;
}

Texts eventsOf(const HeadlessRuntime& r, std::string_view what) {
    Texts found;
    for (const auto& e : r.readerEvents())
        if (e.find(what) != std::string::npos) found.push_back(e);
    return found;
}

TEST(ReaderEvents, ArmingPauseContinueChangeAndCancelAreHeard) {
    Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
    ASSERT_EQ(p.start(), 0);
    HeadlessRuntime& r = p.rt;
    armCountdownFor(r, "5", "0", "关机1");
    EXPECT_EQ(r.text(kMain, "现在时间标签3"), " 剩余时间：0时5分0秒后执行") << "told at once, not on the first tick";
    EXPECT_EQ(eventsOf(r, "MainWindow"), (Texts{"name MainWindow.现在时间标签3", "alert MainWindow.现在时间标签3"}));

    // The remaining time: one name change a second, no more; the first tick shows what arming did.
    r.clearReaderEvents();
    r.advance(3000);
    EXPECT_EQ(eventsOf(r, "现在时间标签3").size(), 2u);

    // Paused and continued within the second: the caption's second change waits for its second.
    r.clearReaderEvents();
    r.advance(500);
    r.click(kMain, "超级按钮4");
    EXPECT_EQ(r.text(kMain, "超级按钮4"), "继续");
    EXPECT_EQ(r.readerEvents(), Texts{"name MainWindow.超级按钮4"});
    r.click(kMain, "超级按钮4");
    EXPECT_EQ(r.readerEvents(), Texts{"name MainWindow.超级按钮4"});
    r.advance(1000);
    EXPECT_EQ(eventsOf(r, "超级按钮4"), (Texts{"name MainWindow.超级按钮4", "name MainWindow.超级按钮4"}));

    // 取消设置: an alert of the line that says so.
    r.clearReaderEvents();
    r.menuAnswer("(&C).取消设置");
    r.trayEvent(kMain, 3);
    EXPECT_EQ(r.text(kMain, "现在时间标签3"), " 剩余时间：已取消");
    EXPECT_EQ(eventsOf(r, "alert"), Texts{"alert MainWindow.现在时间标签3"});
    r.advance(1000);
    EXPECT_EQ(eventsOf(r, "name MainWindow.现在时间标签3").size(), 1u);

    // A clock time armed on the first page, and missed after a stall.
    r.clearReaderEvents();
    r.selectPage(kMain, "选择夹1", 0);
    armClockTime(r, "10", "30", "0");
    EXPECT_EQ(eventsOf(r, "alert"), Texts{"alert MainWindow.剩余时间标签"});
    r.clearReaderEvents();
    r.advanceQuietly(40 * 60 * 1000);
    r.advance(1000);
    EXPECT_EQ(eventsOf(r, "alert"), Texts{"alert MainWindow.剩余时间标签"});
    EXPECT_EQ(powers(r), Texts{});
}

// 更改 stops what counted: its line and the title say so, through whatever comes next with nothing armed.
TEST(ReaderEvents, AStoppedCountLeavesNoCountStanding) {
    const struct {
        const char* name;
        std::function<void(HeadlessRuntime&)> arm;
        const char* change;
        const char* line;
    } cases[] = {
        {"countdown", [](HeadlessRuntime& r) { armCountdownFor(r, "5", "50", "关机1"); }, "计时更改按钮", "现在时间标签3"},
        {"clock time", [](HeadlessRuntime& r) { armClockTime(r, "10", "30", "0"); }, "定时更改按钮", "剩余时间标签"},
        {"countdown by the clock time's 更改", [](HeadlessRuntime& r) {
             armCountdownFor(r, "5", "50", "关机1");
             r.setVisible(kMain, "定时更改按钮", true);
         }, "定时更改按钮", "现在时间标签3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        c.arm(r);
        r.advance(10 * 1000);
        r.clearReaderEvents();
        ASSERT_TRUE(r.click(kMain, c.change));
        EXPECT_EQ(r.text(kMain, c.line), " 剩余时间：已更改");
        EXPECT_EQ(r.text(kMain, ""), "") << "the window shows its title again";
        // Within the second of the last count: heard once that second is up.
        r.advance(1000);
        EXPECT_EQ(eventsOf(r, std::string("name MainWindow.") + c.line).size(), 1u);
        r.menuAnswer("(&C).取消设置");
        r.trayEvent(kMain, 3);
        r.advance(5000);
        EXPECT_EQ(r.text(kMain, c.line), " 剩余时间：已更改");
        EXPECT_EQ(r.text(kMain, ""), "");
    }
}

TEST(ReaderEvents, TheWarningCountIsHeardEveryTenSecondsAndInTheLastFive) {
    Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
    ASSERT_EQ(p.start(), 0);
    HeadlessRuntime& r = p.rt;
    armClockTime(r, "10", "0", "25");
    ASSERT_TRUE(r.windowExists(kBox));
    EXPECT_EQ(eventsOf(r, "PowerWarningBox"), Texts{"alert PowerWarningBox"});
    Texts heard;
    for (int second = 0; second < 24; ++second) {
        r.clearReaderEvents();
        r.advance(1000);
        if (!eventsOf(r, "name PowerWarningBox.编辑框1").empty()) heard.push_back(r.text(kBox, "编辑框1"));
    }
    EXPECT_EQ(heard, (Texts{"将在 20 秒后关闭系统", "将在 10 秒后关闭系统", "将在 5 秒后关闭系统", "将在 4 秒后关闭系统",
                            "将在 3 秒后关闭系统", "将在 2 秒后关闭系统", "将在 1 秒后关闭系统"}));
}

// The keys another program holds are neither claimed nor said; those the box has
// press its buttons wherever the focus is, and go with it.
TEST(WarningBoxKeys, HeldWhileTheBoxIsUpAndSaidOnlyWhenHeld) {
    const struct {
        const char* name;
        Texts heldElsewhere;
        Texts lines;  // 编辑框3, 编辑框4
    } cases[] = {
        {"both free", {}, {"按 Ctrl+Alt+C 取消", "按 Ctrl+Alt+P 推迟10分钟"}},
        {"Ctrl+Alt+C taken", {"Ctrl+Alt+C"}, {"按 Ctrl+Alt+P 推迟10分钟", ""}},
        {"both taken", {"Ctrl+Alt+C", "Ctrl+Alt+P"}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto system = std::make_shared<HeadlessSystem>();
        system->hotKeysHeldElsewhere = c.heldElsewhere;
        Driver p(system, at(10, 0, 0));
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        EXPECT_FALSE(r.pressHotKey(kCancel)) << "nothing held before the box";
        armClockTime(r, "10", "0", "25");
        ASSERT_TRUE(r.focus(kMain, "关机"));
        ASSERT_TRUE(r.windowExists(kBox));
        EXPECT_EQ((Texts{r.text(kBox, "编辑框3"), r.text(kBox, "编辑框4")}), c.lines);
        const bool cancelHeld = c.heldElsewhere.empty();
        EXPECT_EQ(r.hotKeyOf(kBox, "图形按钮1"), cancelHeld ? "Ctrl+Alt+C" : "");
        EXPECT_EQ(r.pressHotKey(kCancel), cancelHeld);
        if (cancelHeld) {
            EXPECT_FALSE(r.windowExists(kBox));
            EXPECT_EQ(r.text(kMain, "剩余时间标签"), " 剩余时间：已取消");
            EXPECT_EQ(r.focused(kMain), "关机") << "the focus stays where the user was";
            EXPECT_FALSE(r.pressHotKey(kCancel)) << "released with the box";
            EXPECT_FALSE(r.pressHotKey(kPostpone));
        } else {
            EXPECT_TRUE(r.windowExists(kBox));
        }
        r.advance(60 * 1000);
        EXPECT_EQ(powers(r).size(), cancelHeld ? 0u : 1u);
    }
}

TEST_F(AppTest, WarningBoxPostponeKeyMovesTheMomentAndTheNextBoxHoldsTheKeysAgain) {
    armCountdownFor(rt, "", "20", "关机1");
    ASSERT_TRUE(rt.windowExists(kBox));
    EXPECT_TRUE(rt.pressHotKey(kPostpone));
    EXPECT_FALSE(rt.windowExists(kBox));
    EXPECT_EQ(rt.hotKeyOf(kBox, "图形按钮3"), "");
    // Nothing held between the boxes: the keys are the other programs' again.
    EXPECT_FALSE(rt.pressHotKey(kCancel));
    rt.advance(60 * 1000);
    EXPECT_EQ(powers(rt), Texts{});
    EXPECT_TRUE(rt.windowExists(kMain));
    rt.advance(9 * 60 * 1000);
    ASSERT_TRUE(rt.windowExists(kBox));
    EXPECT_TRUE(rt.pressHotKey(kCancel));
    rt.advance(60 * 1000);
    EXPECT_EQ(powers(rt), Texts{});
    // The close button: the box goes, and its keys with it; the action stays.
    armCountdownFor(rt, "", "20", "关机1");
    ASSERT_TRUE(rt.windowExists(kBox));
    rt.click(kBox, "图形按钮2");
    EXPECT_FALSE(rt.pressHotKey(kCancel));
    rt.advance(30 * 1000);
    EXPECT_EQ(powers(rt), Texts{"power 1 force"});
}

} // namespace
} // namespace oravix::test
