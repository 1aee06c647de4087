// A firing's power choice is read as it fires and belongs to it: whatever is
// clicked, chosen or ordered while its tasks wait arms the next moment and
// nothing else, and a cancel the user was shown drops what it still owes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "shell/command_line.h"
#include "tests/headless/driver.h"

namespace oravix {
namespace {

using test::Driver;
using Texts = std::vector<std::string>;

// An order as a script gives it to the running copy; its answer's exit code.
int order(Driver& w, std::vector<std::string> args) {
    const auto answer = decodeAnswer(w.app.takeOrders(encodeOrders(args)));
    return answer ? static_cast<int>(answer->code) : -1;
}

TEST(Firing, OwnsThePowerChoiceItFiredWith) {
    using Act = std::function<void(Driver&)>;
    const struct {
        const char* name;
        bool shutdownChecked;  // the first page's choice at the moment (其他任务 clears it)
        Act whileTheProgramRuns;
        Texts power;           // requested once the sequence ends
        bool orderStaysArmed;  // an order given meanwhile waits for its own moment
    } cases[] = {
        {"mode dialog 定时 checks 关机 meanwhile", false, [](Driver& w) { w.chooseMode(dlg::定时单选框); }, {}, false},
        {"关机 clicked meanwhile", false, [](Driver& w) { w.click("关机"); }, {}, false},
        {"/shutdown an hour later", false, [](Driver& w) { EXPECT_EQ(order(w, {"/shutdown", "11:45:20"}), 0); }, {},
         true},
        {"/standby 23:59 ordered", false, [](Driver& w) { EXPECT_EQ(order(w, {"/standby", "23:59"}), 0); }, {}, true},
        {"/shutdown, then 取消设置", false,
         [](Driver& w) {
             order(w, {"/shutdown", "11:45:20"});
             w.engine.cancelArmed();
         },
         {}, false},
        {"/shutdown, then /cancel", false,
         [](Driver& w) {
             order(w, {"/shutdown", "11:45:20"});
             EXPECT_EQ(order(w, {"/cancel"}), 0);
         },
         {}, false},
        {"fired with 关机: left alone", true, [](Driver&) {}, {"power 1 force"}, false},
        {"fired with 关机: 待机 clicked meanwhile", true, [](Driver& w) { w.click("待机"); }, {"power 1 force"}, false},
        {"fired with 关机: mode dialog 其他任务 meanwhile", true,
         [](Driver& w) { w.chooseMode(dlg::其他单选框); }, {"power 1 force"}, false},
        {"fired with 关机: 取消设置", true, [](Driver& w) { w.engine.cancelArmed(); }, {}, false},
        {"fired with 关机: /cancel", true, [](Driver& w) { EXPECT_EQ(order(w, {"/cancel"}), 0); }, {}, false},
        {"fired with 关机: armed again meanwhile, then that changed", true,
         [](Driver& w) {
             w.enterClockTarget("11", "0", "0", "1");
             w.click("定时图形按钮");
             w.click("定时更改按钮");
         },
         {"power 1 force"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver w(10, 45, 20);
        w.click("运行程序选择框");
        w.type("运行程序编辑框", R"(C:\Tools\render.exe)");
        if (!c.shutdownChecked) w.rt.setChecked(kMainWindow, "关机", 0);
        w.rt.onProgram([&] { c.whileTheProgramRuns(w); });
        w.enterClockTarget("10", "45", "20", "1");  // this very second: fires within the click
        w.click("定时图形按钮");
        ASSERT_EQ(w.requestsStartingWith("program").size(), 1u);
        EXPECT_EQ(w.powerRequests(), c.power);
        EXPECT_EQ(w.engine.armed(), c.orderStaysArmed);
        if (!c.power.empty()) continue;
        w.rt.advance(60'000);
        EXPECT_TRUE(w.powerRequests().empty());
    }
}

// A cancel the user was shown says so on the page, also when only the running
// sequence's power request was left to drop.
TEST(Firing, CancellingWhatASequenceOwesIsShown) {
    Driver w(10, 45, 20);
    w.click("运行程序选择框");
    w.type("运行程序编辑框", R"(C:\Tools\render.exe)");
    w.rt.onProgram([&] {
        EXPECT_FALSE(w.engine.armed());
        w.engine.cancelArmed();
        EXPECT_EQ(w.text("剩余时间标签"), " 剩余时间：已取消");
        EXPECT_EQ(w.text("现在时间标签1"), " 剩余时间：已取消");
    });
    w.enterClockTarget("10", "45", "20", "1");
    w.click("定时图形按钮");
    w.tick();
    EXPECT_EQ(w.text("现在时间标签1"), " 剩余时间：已取消");
    EXPECT_TRUE(w.powerRequests().empty());
}

// An ordered clock time is what 定时 and 开始 would make: the third page's tasks
// are cleared, so no box holds its power request past its moment.
TEST(Firing, AnOrderedClockTimeIsNotHeldByTheThirdPagesTasks) {
    Driver w(10, 45, 20);
    w.rt.setChecked(kMainWindow, "关机", 0);  // as 其他任务 leaves the first page
    w.click("弹出窗口选择框");
    w.type("窗口内容编辑框", "该休息了");
    w.click("运行程序选择框");
    w.type("运行程序编辑框", R"(C:\Tools\render.exe)");
    EXPECT_EQ(order(w, {"/shutdown", "10:45:40"}), 0);
    for (const char* box : {"运行程序选择框", "弹出窗口选择框", "播放音乐选择框"}) EXPECT_EQ(w.rt.checked(kMainWindow, box), 0) << box;
    for (const char* field : {"运行程序编辑框", "窗口内容编辑框", "播放音乐编辑框"}) EXPECT_EQ(w.text(field), "") << field;
    w.runUntil(10, 45, 40);
    w.tick();
    EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
    EXPECT_TRUE(w.requestsStartingWith("open Reminder").empty());
    EXPECT_TRUE(w.requestsStartingWith("program").empty());
}

// An armed countdown keeps its page when a clock time is ordered, and the other way round.
TEST(Firing, AnOrderLeavesTheOtherKindArmed) {
    Driver w(10, 45, 20);
    EXPECT_EQ(order(w, {"/restart", "+0:00:30"}), 0);
    EXPECT_EQ(order(w, {"/shutdown", "10:46:00"}), 0);
    EXPECT_TRUE(w.engine.countdownArmed());
    w.runUntil(10, 45, 55);
    EXPECT_EQ(w.powerRequests(), Texts{"power 2 force"});
    w.runUntil(10, 46, 1);
    EXPECT_EQ(w.powerRequests(), (Texts{"power 2 force", "power 1 force"}));
}

} // namespace
} // namespace oravix
