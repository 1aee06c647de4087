// Orders from a script or a shortcut: the arguments, a second copy handing
// them to the running one, the exit codes and the words of a refusal.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tests/headless/driver.h"
#include "ui/names.h"

namespace oravix::test {
namespace {



// The second copy's constructor runs the whole sender, so by the next statement the order has been
// answered. A row is judged on both sides: exit code and console lines in the second copy, armed
// state and page fields in the first. The clock stands at 10:00:00, which is why 10:30 is accepted
// and 09:59 refused.
TEST(CommandLine, OrdersReachTheRunningCopy) {
    using Check = std::function<void(HeadlessRuntime&, Engine&)>;
    const Check nothingArmed = [](HeadlessRuntime& rt, Engine& e) {
        EXPECT_FALSE(e.armed());
        EXPECT_TRUE(rt.enabled(kMain, "时编辑框"));
    };
    // The returned lambda copies radio and fields, since it runs in the loop below, after these
    // parameters are gone. Fields are compared without leading zeros and with omitted seconds as
    // 0: 23:00:05 gives 23, 0, 5 and 10:30 gives 10, 30, 0.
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
    // The total is in seconds however the countdown was written: +0:05:00 is 300, and a bare +90
    // counts minutes, so 90 * 60 = 5400.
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
    // Two kinds of refusal share exit code 1. Input of the wrong shape gets the usage line, while
    // a well-formed but unacceptable value gets its own words, as 25:00 gets 错误. The upper
    // countdown bound belongs to the first kind: +6000 minutes is 100:00:00, just past 99:59:59.
    const std::string usage = usageLine();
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
        {"hibernate at a clock time", {"/hibernate", "10:30"}, 0, {}, clockArmed("休眠", {"10", "30", "0"})},
        {"lock after a countdown, any case", {"-LOCK", "+0:00:45"}, 0, {}, countdownArmed("锁定1", 45)},
        {"display off at a clock time", {"/displayoff", "23:00:05"}, 0, {}, clockArmed("关闭显示器", {"23", "0", "5"})},
        {"lock with no time", {"/lock"}, 1, {usage}, nothingArmed},
        {"display off too early", {"/displayoff", "09:00"}, 1, {"小于当前时间"}, nothingArmed},
        {"cancel with nothing armed", {"/cancel"}, 3, {"没有等待执行的任务"}, nothingArmed},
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new system for each row keeps an order armed by one row from being replaced or
        // cancelled by the next.
        auto system = std::make_shared<HeadlessSystem>();
        Driver first(system);
        ASSERT_EQ(first.start(), 0);
        first.rt.clearRequests();
        SecondCopy second(system, c.args);
        EXPECT_EQ(second.exitCode, c.exitCode);
        EXPECT_EQ(consoleLines(second.p.rt), c.console);
        // No "程序已经在运行啦！" box, no window of its own.
        EXPECT_FALSE(second.p.rt.windowExists(kMain));
        EXPECT_FALSE(second.p.rt.windowExists(window::AlreadyRunningBox));
        c.check(first.rt, first.app.engine());
        // Startup requests were cleared above, so this looks at what followed the order: arming
        // must not begin with a power request. empty() comes first because front() on an empty
        // list is undefined.
        EXPECT_TRUE(first.rt.requests().empty() || first.rt.requests().front().rfind("power", 0) != 0);
    }
}

// Follows one simulated timeline from 10:00:00. A clock time and a countdown are held side by
// side: a new clock time displaces the earlier one and leaves the countdown running. The 40-second
// countdown acts two ticks after its length, at 10:00:42.
TEST(CommandLine, OrdersReplaceWhatIsArmedOfTheSameKindOnly) {
    auto system = std::make_shared<HeadlessSystem>();
    Driver first(system);
    ASSERT_EQ(first.start(), 0);
    HeadlessRuntime& rt = first.rt;
    EXPECT_EQ(SecondCopy(system, {"/shutdown", "+0:00:40"}).exitCode, 0);
    EXPECT_EQ(SecondCopy(system, {"/restart", "10:00:30"}).exitCode, 0);
    EXPECT_EQ(SecondCopy(system, {"/standby", "10:00:20"}).exitCode, 0);  // replaces the restart
    rt.clearRequests();
    rt.advance(20'000);
    EXPECT_EQ(rt.requestsBesides("PowerWarningBox"), Texts{"power 4 force"});  // at 10:00:20
    rt.clearRequests();
    // Passes 10:00:30 on the way to 10:00:42, so the exact match on the whole list also proves
    // that the replaced restart did not fire.
    rt.advance(22'000);
    EXPECT_EQ(rt.requests(), Texts{"power 1 force"});  // the countdown's 42nd tick
    rt.clearRequests();
    // Given at 10:00:42, so one minute plus the two extra ticks ends at 10:01:44, the time the
    // cancel message below names.
    EXPECT_EQ(SecondCopy(system, {"/logoff", "+1"}).exitCode, 0);
    EXPECT_EQ(SecondCopy(system, {"/restart", "10:50"}).exitCode, 0);
    rt.advance(10'000);
    // What was dropped is said, so a script can tell a cancel from "too late".
    SecondCopy cancel(system, {"/cancel"});
    EXPECT_EQ(cancel.exitCode, 0);
    EXPECT_EQ(consoleLines(cancel.p.rt), Texts{"已取消 10:50:00 重新启动，倒计时 10:01:44 注销系统"});
    EXPECT_EQ(rt.text(kMain, "现在时间标签3"), " 剩余时间：已取消");
    SecondCopy again(system, {"/cancel"});
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_EQ(consoleLines(again.p.rt), Texts{"没有等待执行的任务"});
    // Moves from 10:00:52 to 10:02:52, past the moment the cancelled logoff would have run. The
    // list was last cleared before both orders were armed, so it must have stayed empty since
    // then.
    rt.advance(120'000);
    EXPECT_TRUE(rt.requests().empty());
}

// A copy that exists but does not reply is told apart from one that replies there is nothing to
// cancel: the same /cancel ends with 2 here and with 3 there.
TEST(CommandLine, NoCopyAnsweringEndsWithTwo) {
    auto system = std::make_shared<HeadlessSystem>();
    Driver first(system);
    ASSERT_EQ(first.start(), 0);
    system->copiesHung = true;
    SecondCopy second(system, {"/cancel"});
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_EQ(consoleLines(second.p.rt), Texts{"没有正在运行的 Oravix 应答。"});
}

// A program that took the orders channel's name is not the running copy: nothing it
// answers is taken for the copy's, and the copy tells its user while it is deaf.
TEST(CommandLine, OrdersGoOnlyToTheRunningCopy) {
    auto system = std::make_shared<HeadlessSystem>();
    Texts squatted;
    // Installed before the first copy starts, so that copy finds the name already taken. The reply
    // "0 " is one decodeAnswer reads as Done, so a sender that went by the text alone would exit
    // with 0.
    system->squatter = [&](std::string_view text) {
        squatted.emplace_back(text);
        return "0 ";
    };
    Driver first(system);
    ASSERT_EQ(first.start(), 0);
    HeadlessRuntime& rt = first.rt;
    // Counts matching balloons instead of looking for one, because each notice must be given
    // exactly once. The tray requests are not cleared in this test, so the count runs from the
    // start.
    const auto told = [&rt](std::string_view words) {
        const auto& r = rt.trayRequests();
        return std::count_if(r.begin(), r.end(), [&](const std::string& line) {
            return line.rfind("balloon ", 0) == 0 && line.find(words) != std::string::npos;
        });
    };
    EXPECT_EQ(told("另一个程序占用了 Oravix 的命令通道，命令行暂时无法使用。Oravix 会继续尝试。"), 1);
    ASSERT_TRUE(rt.trayIcon(kMain));
    EXPECT_NE(rt.trayIcon(kMain)->tooltip.find("命令行暂不可用"), std::string::npos);
    for (const Args& args : {Args{"/shutdown", "+10"}, Args{"/cancel"}, Args{"/hide"}}) {
        SecondCopy order(system, args);
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(order.exitCode, 2);
        EXPECT_EQ(consoleLines(order.p.rt), Texts{"命令通道被另一个程序占用，命令没有交给 Oravix。"});
    }
    // One call per order shows that the other program did receive and answer them, so exit code 2
    // comes from rejecting its reply and not from failing to reach it.
    EXPECT_EQ(squatted.size(), 3u);
    EXPECT_FALSE(first.app.engine().countdownArmed());

    SCOPED_TRACE("the name let go: orders reach the copy, and it says so once");
    system->releaseChannel();
    EXPECT_EQ(told("命令通道已恢复，命令行可以使用了。"), 1);
    EXPECT_EQ(rt.trayIcon(kMain)->tooltip.find("命令行暂不可用"), std::string::npos);
    EXPECT_EQ(SecondCopy(system, {"/shutdown", "+10"}).exitCode, 0);
    EXPECT_TRUE(first.app.engine().countdownArmed());
}

// A script's copy with none running starts one apart from itself (hidden, its
// icon showing), hands it the orders and ends at once with their answer.
TEST(CommandLine, WithNoCopyRunningOrdersGoToACopyStartedApart) {
    auto system = std::make_shared<HeadlessSystem>();
    // Owns the copies the callback starts. They must outlive it, because the script's order
    // reaches them after it returns, and unique_ptr keeps a Driver at a fixed address while the
    // vector grows.
    std::vector<std::unique_ptr<Driver>> started;
    system->startCopy = [&](const Args& args) {
        started.push_back(std::make_unique<Driver>(system));
        started.back()->rt.setArguments(args);
        return started.back()->start() == 0;
    };
    SecondCopy script(system, {"/restart", "+0:00:05"});
    EXPECT_EQ(script.exitCode, 0);
    EXPECT_EQ(script.p.rt.requests().front(), "start copy /hide");
    EXPECT_FALSE(script.p.rt.windowExists(kMain));
    ASSERT_EQ(started.size(), 1u);
    HeadlessRuntime& rt = started[0]->rt;
    EXPECT_FALSE(rt.visible(kMain, ""));
    ASSERT_TRUE(rt.trayIcon(kMain));
    EXPECT_TRUE(started[0]->app.engine().countdownArmed());
    // Five seconds plus the two extra ticks make 7, so 7000 ms is just enough.
    rt.advance(7000);
    EXPECT_EQ(rt.requests().back(), "power 2 force");

    SCOPED_TRACE("a refusal or a cancel with none running starts nothing");
    auto quiet = std::make_shared<HeadlessSystem>();
    // The borrowed callback still adds to started, so a size staying at 1 proves that neither
    // order launched a copy: the script's own copy gives both answers.
    quiet->startCopy = system->startCopy;
    EXPECT_EQ(SecondCopy(quiet, {"/shutdown", "09:00"}).exitCode, 1);
    SecondCopy cancel(quiet, {"/cancel"});
    EXPECT_EQ(cancel.exitCode, 3);
    EXPECT_EQ(consoleLines(cancel.p.rt), Texts{"没有等待执行的任务"});
    EXPECT_EQ(started.size(), 1u);

    SCOPED_TRACE("a copy that cannot start");
    // No startCopy is set here, so the launch fails and the sender ends with the same code and
    // words as when a running copy does not reply.
    auto broken = std::make_shared<HeadlessSystem>();
    SecondCopy lost(broken, {"/shutdown", "10:30"});
    EXPECT_EQ(lost.exitCode, 2);
    EXPECT_EQ(consoleLines(lost.p.rt), Texts{"没有正在运行的 Oravix 应答。"});
}

// As an argument of the first copy, /hide starts it with just the tray icon; as an order from a
// second copy, it hides a window already showing. The icon brings the window back in between, so
// that the next hide has something to change.
TEST(CommandLine, HideStartsHiddenOrHidesTheRunningCopy) {
    auto system = std::make_shared<HeadlessSystem>();
    Driver first(system);
    first.rt.setArguments({"/hide"});
    ASSERT_EQ(first.start(), 0);
    EXPECT_FALSE(first.rt.visible(kMain, ""));
    ASSERT_TRUE(first.rt.trayIcon(kMain));
    EXPECT_TRUE(first.rt.trayEvent(kMain, 1));  // the icon shows it at (50, 50)
    EXPECT_TRUE(first.rt.visible(kMain, ""));
    EXPECT_EQ(first.rt.geometry(kMain, "", Geometry::Left), 50);
    EXPECT_EQ(SecondCopy(system, {"/hide"}).exitCode, 0);
    EXPECT_FALSE(first.rt.visible(kMain, ""));

    SCOPED_TRACE("asked many times, hiding travels once: the line fits the channel");
    EXPECT_TRUE(first.rt.trayEvent(kMain, 1));
    // Sent as written, 60 times -HIDE would take 300 characters even without separators, over the
    // 256 checked below. The shutdown order sits after the first one, so repeats on the far side
    // of another order must be dropped too, and +5 must stay with its switch.
    Args many(60, "-HIDE");
    many.insert(many.begin() + 1, {"/shutdown", "+5"});
    EXPECT_LE(encodeOrders(many).size(), 256u);
    EXPECT_EQ(SecondCopy(system, many).exitCode, 0);
    EXPECT_FALSE(first.rt.visible(kMain, ""));
    EXPECT_TRUE(first.app.engine().countdownArmed());
}

// What arrives over the channel is checked again where it is received: the
// bytes may come from anywhere. A refusal changes nothing that was armed.
TEST(CommandLine, TheReceivingCopyChecksWhatArrives) {
    const std::string usage = usageLine();
    // The + decides which refusal an out-of-range field gets: +99:99:99 is answered with the usage
    // line, 99:99:99 with 错误.
    const struct {
        const char* name;
        std::string payload;
        Answer answer;
        bool countdownArmed;
    } cases[] = {
        {"a countdown", "/restart +0:05:00", {OrderAnswer::Done, ""}, true},
        {"a countdown past its fields' 59 minutes", "/shutdown +99:99:99", {OrderAnswer::Refused, usage}, false},
        {"a countdown second of 60", "/shutdown +0:00:60", {OrderAnswer::Refused, usage}, false},
        {"a zero countdown", "/shutdown +0:00:00", {OrderAnswer::Refused, "时间输入错误"}, false},
        {"a clock time out of bounds", "/shutdown 99:99:99", {OrderAnswer::Refused, "错误"}, false},
        {"a clock time already past", "/shutdown 9:00:00", {OrderAnswer::Refused, "小于当前时间"}, false},
        {"an unknown action", "/poweroff +0:05:00", {OrderAnswer::Refused, usage}, false},
        {"two power orders", "/shutdown +0:05:00 /restart +0:06:00", {OrderAnswer::Refused, usage}, false},
        {"a cancel and a power order", "/cancel /shutdown +0:05:00", {OrderAnswer::Refused, usage}, false},
        {"a negative number", "/shutdown +-1:05:00", {OrderAnswer::Refused, usage}, false},
        {"three digits", "/shutdown +100:00:00", {OrderAnswer::Refused, usage}, false},
        {"another version", "oravix-orders 2 power 1 + 0 5 0", {OrderAnswer::Refused, usage}, false},
        {"not an order", "hello", {OrderAnswer::Refused, usage}, false},
        {"nothing", "", {OrderAnswer::Refused, usage}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto system = std::make_shared<HeadlessSystem>();
        Driver first(system);
        ASSERT_EQ(first.start(), 0);
        // 11:00:00 lies ahead of the 10:00:00 clock, so it is accepted and gives a refused payload
        // something it could disturb.
        armClockTime(first.rt, "11", "00", "00");
        ASSERT_EQ(first.app.engine().state().scheduleArmed, 1);
        // Calls the receiver directly, so no sender has filtered the payload. Unreadable text
        // decodes to an empty optional, which equals no Answer, so a malformed reply fails here as
        // well.
        EXPECT_EQ(decodeAnswer(first.app.takeOrders(c.payload)), c.answer);
        // True for the first row alone. Its countdown is armed beside the clock time, not in place
        // of it, so the next check holds for that row too.
        EXPECT_EQ(first.app.engine().countdownArmed(), c.countdownArmed);
        EXPECT_EQ(first.app.engine().state().scheduleArmed, 1);  // a refusal leaves the clock time armed
    }
}

// An answer is a code digit, a space and the words, and the space is required even when no words
// follow: "0 " is Done, a bare "0" is no answer. Codes 2 and 4 are turned down although their
// shape is right.
TEST(CommandLine, AnswersFromTheRunningCopy) {
    const struct {
        const char* text;
        std::optional<Answer> answer;
    } cases[] = {
        {"0 ", Answer{OrderAnswer::Done, ""}},
        {"0 已取消 23:30:00 关闭系统", Answer{OrderAnswer::Done, "已取消 23:30:00 关闭系统"}},
        {"1 错误", Answer{OrderAnswer::Refused, "错误"}},
        {"3 没有等待执行的任务", Answer{OrderAnswer::NothingWaiting, "没有等待执行的任务"}},
        {"2 ", std::nullopt},  // "no answer" is the sender's to say
        {"4 ", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"x 0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeAnswer(c.text), c.answer);
    }
}

// Bad arguments never arm anything and leave no copy running; without a
// console the program's own box says why.
TEST(CommandLine, RefusalsOfAFirstCopy) {
    // Asking for usage counts as success, so it exits with 0 and shows usageText(). A bad order
    // exits with 1 and shows usageLine() or the words of the rule it broke.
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
        Driver p(std::make_shared<HeadlessSystem>());
        p.rt.setArguments(c.args);
        p.rt.setConsole(c.console);
        std::string boxText;
        const std::string_view box = c.exitCode == 0 ? window::UsageWindow : window::NoticeBox;
        // Must be registered before start(), because the box opens and is answered inside that
        // call. The text is copied out before the button is pressed, while the box is still there
        // to read.
        p.rt.onModal([&] {
            boxText = p.rt.text(box, dlg::编辑框1);
            p.rt.click(box, dlg::图形按钮1);
        });
        EXPECT_EQ(p.start(), c.exitCode);
        // The box text is wrapped in a one-item list so that both ways of speaking meet the same
        // expectation. For the console rows this also demands exactly one console entry.
        EXPECT_EQ(c.console ? consoleLines(p.rt) : Texts{boxText}, Texts{c.said});
        EXPECT_FALSE(p.rt.windowExists(kMain));
        EXPECT_FALSE(p.app.engine().armed());
        EXPECT_EQ(p.rt.trayIcon(kMain).has_value(), false);
    }
}

} // namespace
} // namespace oravix::test
