// Orders from a script or a shortcut: the arguments, a second copy handing
// them to the running one, the exit codes and the words of a refusal.
#include <functional>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tests/scenario/app_fixture.h"
#include "ui/names.h"

namespace oravix::test {
namespace {

using Texts = std::vector<std::string>;
using Args = std::vector<std::string>;

// Picks the printed text out of the runtime's request log: entries that begin with "console " lose
// that 8-character prefix and keep their order. A copy that printed nothing gives an empty list,
// which is what the table below expects of accepted orders.
Texts consoleLines(HeadlessRuntime& rt) {
    Texts lines;
    for (const auto& r : rt.requests())
        if (r.rfind("console ", 0) == 0) lines.push_back(r.substr(8));
    return lines;
}

// A second copy started from a console with `args` while `first` runs.
struct SecondCopy {
    // Kept as a member so that the second copy's runtime can still be asked about its requests and
    // windows after its start has returned.
    Process p;
    int exitCode;
    // The whole run of the second copy happens in here, so exitCode is final once the object
    // exists. Sharing the system with the first copy is what lets the two meet. The arguments and
    // the console have to be set before start().
    SecondCopy(std::shared_ptr<HeadlessSystem> system, Args args) : p(std::move(system)) {
        p.rt.setArguments(std::move(args));
        p.rt.setConsole(true);
        exitCode = p.start();
    }
};

TEST(CommandLine, OrdersReachTheRunningCopy) {
    using Check = std::function<void(HeadlessRuntime&, Engine&)>;
    // An editable hour box is the page's own sign that no clock time is armed; clockArmed below
    // expects the same box to be disabled.
    const Check nothingArmed = [](HeadlessRuntime& rt, Engine& e) {
        EXPECT_FALSE(e.armed());
        EXPECT_TRUE(rt.enabled(kMain, "时编辑框"));
    };
    // The returned check captures radio and fields by value, because it runs long after this call
    // has ended. The fields are compared as text: "10:30" has to show as "10", "30" and "0", the
    // seconds left out of the order counting as zero.
    const auto clockArmed = [](const char* radio, Texts fields) {
        return [=](HeadlessRuntime& rt, Engine& e) {
            EXPECT_EQ(e.state().scheduleArmed, 1);
            EXPECT_EQ(rt.page(kMain, "选择夹1"), 0);
            EXPECT_TRUE(rt.visible(kMain, "定时图形按钮"));
            EXPECT_EQ(rt.checked(kMain, radio), 1);
            EXPECT_EQ((Texts{rt.text(kMain, "时编辑框"), rt.text(kMain, "分编辑框"), rt.text(kMain, "秒编辑框")}), fields);
            EXPECT_FALSE(rt.enabled(kMain, "时编辑框"));
        };
    };
    // The total is in seconds: "+0:05:00" gives 5 x 60 = 300, while a bare number counts minutes,
    // so "+90" gives 5400. A countdown belongs to page 1 of the tab control, a clock time to page
    // 0.
    const auto countdownArmed = [](const char* radio, int total) {
        return [=](HeadlessRuntime& rt, Engine& e) {
            EXPECT_TRUE(e.countdownArmed());
            EXPECT_EQ(e.state().countdownTotal, total);
            EXPECT_EQ(rt.page(kMain, "选择夹1"), 1);
            EXPECT_TRUE(rt.visible(kMain, "计时更改按钮"));
            EXPECT_EQ(rt.checked(kMain, radio), 1);
            EXPECT_EQ(rt.period(kMain, "时钟2"), 1000);
            EXPECT_EQ(rt.text(kMain, "超级按钮4"), "暂停");
        };
    };
    const std::string usage = usageLine();
    // Accepted orders end with 0 and print nothing; refused ones end with 1, print one line and
    // leave the first copy unarmed. A badly formed order gets the usage line, a well-formed one
    // with an impossible time gets the page's own words. "+6000" is 6000 minutes or 100:00:00, one
    // second past the limit.
    const struct {
        const char* name;
        Args args;
        int exitCode;
        Texts console;
        Check check;
    } cases[] = {
        {"clock time", {"/shutdown", "10:30"}, 0, {}, clockArmed("关机", {"10", "30", "0"})},
        {"clock time with seconds, any case, a dash", {"-RESTART", "10:30:15"}, 0, {}, clockArmed("重启", {"10", "30", "15"})},
        {"countdown H:MM:SS", {"/logoff", "+0:05:00"}, 0, {}, countdownArmed("注销1", 300)},
        {"countdown in minutes", {"/Standby", "+90"}, 0, {}, countdownArmed("待机1", 5400)},
        {"cancel with nothing armed", {"/cancel"}, 0, {}, nothingArmed},
        {"hour 25", {"/shutdown", "25:00"}, 1, {"错误"}, nothingArmed},
        {"minute 61", {"/shutdown", "23:61"}, 1, {"错误"}, nothingArmed},
        {"earlier than now", {"/shutdown", "09:59"}, 1, {"小于当前时间"}, nothingArmed},
        {"a zero countdown", {"/shutdown", "+0"}, 1, {"时间输入错误"}, nothingArmed},
        {"a negative countdown", {"/shutdown", "+-5"}, 1, {usage}, nothingArmed},
        {"no time", {"/shutdown"}, 1, {usage}, nothingArmed},
        {"two actions", {"/shutdown", "10:30", "/restart", "10:40"}, 1, {usage}, nothingArmed},
        {"an action and a cancel", {"/shutdown", "10:30", "/cancel"}, 1, {usage}, nothingArmed},
        {"unknown switch", {"/now"}, 1, {usage}, nothingArmed},
        {"not a switch", {"shutdown", "10:30"}, 1, {usage}, nothingArmed},
        {"full-width digits", {"/shutdown", "１０:３０"}, 1, {usage}, nothingArmed},
        {"too many parts", {"/shutdown", "10:30:00:00"}, 1, {usage}, nothingArmed},
        {"a countdown past 99:59:59", {"/shutdown", "+6000"}, 1, {usage}, nothingArmed},
    };
    // Each case gets its own system and first copy, so an order armed by one case can't satisfy or
    // spoil the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto system = std::make_shared<HeadlessSystem>();
        Process first(system);
        ASSERT_EQ(first.start(), 0);
        // Drops what the start itself requested, so that the power check at the end of the loop
        // sees only what followed the order.
        first.rt.clearRequests();
        SecondCopy second(system, c.args);
        EXPECT_EQ(second.exitCode, c.exitCode);
        EXPECT_EQ(consoleLines(second.p.rt), c.console);
        // No "程序已经在运行啦！" box, no window of its own.
        EXPECT_FALSE(second.p.rt.windowExists(kMain));
        EXPECT_FALSE(second.p.rt.windowExists(window::AlreadyRunningBox));
        c.check(first.rt, first.app.engine());
        // Arming must not act at once. The empty() test comes first because front() may not be
        // called on an empty list.
        EXPECT_TRUE(first.rt.requests().empty() || first.rt.requests().front().rfind("power", 0) != 0);
    }
}

// A clock time and a countdown are held side by side, and a new order displaces only its own kind.
// The first order is a 40-second countdown, the next two are clock times, so the standby replaces
// the restart and the countdown runs on.
TEST(CommandLine, OrdersReplaceWhatIsArmedOfTheSameKindOnly) {
    auto system = std::make_shared<HeadlessSystem>();
    Process first(system);
    ASSERT_EQ(first.start(), 0);
    HeadlessRuntime& rt = first.rt;
    EXPECT_EQ(SecondCopy(system, {"/shutdown", "+0:00:40"}).exitCode, 0);
    EXPECT_EQ(SecondCopy(system, {"/restart", "10:00:30"}).exitCode, 0);
    EXPECT_EQ(SecondCopy(system, {"/standby", "10:00:20"}).exitCode, 0);  // replaces the restart
    rt.clearRequests();
    rt.advance(20'000);
    EXPECT_EQ(rt.requestsBesides("PowerWarningBox"), Texts{"power 4 force"});  // at 10:00:20
    rt.clearRequests();
    // 20 s plus 22 s makes 42 s, when the 40-second countdown acts. 10:00:30 passes on the way, so
    // a restart that had survived would add "power 2 force" and break the exact comparison.
    rt.advance(22'000);
    EXPECT_EQ(rt.requests(), Texts{"power 1 force"});  // the countdown's 42nd tick
    rt.clearRequests();
    EXPECT_EQ(SecondCopy(system, {"/logoff", "+1"}).exitCode, 0);
    EXPECT_EQ(SecondCopy(system, {"/cancel"}).exitCode, 0);
    EXPECT_EQ(rt.text(kMain, "现在时间标签3"), " 剩余时间：已取消");
    // Two minutes is well past the end of the one-minute countdown, so silence here shows that the
    // cancel took hold and not that the time was still to come.
    rt.advance(120'000);
    EXPECT_TRUE(rt.requests().empty());
}

TEST(CommandLine, NoCopyAnsweringEndsWithTwo) {
    auto system = std::make_shared<HeadlessSystem>();
    Process first(system);
    ASSERT_EQ(first.start(), 0);
    // Set only after the first copy has started, so that there is a running copy to find but none
    // that answers.
    system->copiesHung = true;
    SecondCopy second(system, {"/cancel"});
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_EQ(consoleLines(second.p.rt), Texts{"没有正在运行的 Oravix 应答。"});
}

TEST(CommandLine, FirstCopyStartsAsUsualThenCarriesOutOrHides) {
    {
        SCOPED_TRACE("hidden, with a countdown");
        Process p(std::make_shared<HeadlessSystem>());
        p.rt.setArguments({"/hide", "/restart", "+0:00:05"});
        EXPECT_EQ(p.start(), 0);
        EXPECT_FALSE(p.rt.visible(kMain, ""));
        EXPECT_FALSE(p.rt.visible(kMain, "图片框2"));
        ASSERT_TRUE(p.rt.trayIcon(kMain));
        EXPECT_TRUE(p.app.engine().countdownArmed());
        // Seven seconds for a 5-second countdown: the action follows two ticks after the total, as
        // with the 40-second countdown above.
        p.rt.advance(7000);
        EXPECT_EQ(p.rt.requests().back(), "power 2 force");
        EXPECT_TRUE(p.rt.trayEvent(kMain, 1));  // the icon shows it at (50, 50)
        EXPECT_TRUE(p.rt.visible(kMain, ""));
        EXPECT_EQ(p.rt.geometry(kMain, "", Geometry::Left), 50);
    }
    {
        SCOPED_TRACE("shown, with a clock time");
        Process p(std::make_shared<HeadlessSystem>());
        p.rt.setArguments({"/shutdown", "10:30"});
        EXPECT_EQ(p.start(), 0);
        EXPECT_TRUE(p.rt.visible(kMain, ""));
        // The start-up picture shows here, while the hidden start above expects it to stay
        // invisible.
        EXPECT_TRUE(p.rt.visible(kMain, "图片框2"));
        EXPECT_EQ(p.app.engine().state().scheduleArmed, 1);
    }
}

// Bad arguments never arm anything and leave no copy running; without a
// console the program's own box says why.
TEST(CommandLine, RefusalsOfAFirstCopy) {
    const struct {
        const char* name;
        Args args;
        bool console;
        int exitCode;
        std::string said;
    } cases[] = {
        {"usage on the console", {"/?"}, true, 0, usageText()},
        {"usage in the box", {"/?"}, false, 0, usageText()},
        {"bad arguments", {"/shutdown", "soon"}, true, 1, usageLine()},
        {"refused by the page's rules", {"/shutdown", "25:00"}, false, 1, "错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Process p(std::make_shared<HeadlessSystem>());
        p.rt.setArguments(c.args);
        p.rt.setConsole(c.console);
        std::string boxText;
        // In this table only the requests for usage end with 0, so the exit code also tells which
        // window carries the text.
        const std::string_view box = c.exitCode == 0 ? window::UsageWindow : window::NoticeBox;
        // The handler has to be in place before start(), which opens the box. It reads the text
        // before clicking the button. In the console rows boxText isn't used.
        p.rt.onModal([&] {
            boxText = p.rt.text(box, dlg::编辑框1);
            p.rt.click(box, dlg::图形按钮1);
        });
        EXPECT_EQ(p.start(), c.exitCode);
        // Both ways of speaking are turned into a list of one, so a single comparison serves them.
        // On the console the whole usage text has to arrive as one request, not one per line.
        EXPECT_EQ(c.console ? consoleLines(p.rt) : Texts{boxText}, Texts{c.said});
        EXPECT_FALSE(p.rt.windowExists(kMain));
        EXPECT_FALSE(p.app.engine().armed());
        EXPECT_EQ(p.rt.trayIcon(kMain).has_value(), false);
    }
}

} // namespace
} // namespace oravix::test
