// The fourth page, as a person uses it: chosen in the mode dialog, a program picked
// from its drop-down or typed, a kind and its limits, 开始 and 更改.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/headless/driver.h"
#include "ui/names.h"

namespace oravix::test {
namespace {

using Texts = std::vector<std::string>;
constexpr std::string_view kMode = window::ModeSelectDialog;
constexpr std::string_view kBox = window::PowerWarningBox;
constexpr const char* kList = "程序列表框";
constexpr const char* kLine = "等待状态标签";

void chooseWatchMode(HeadlessRuntime& rt) {
    rt.onModal([&rt] {
        rt.click(kMode, dlg::完成单选框);
        rt.click(kMode, dlg::图形按钮1);
    });
    rt.click(kMain, "超级按钮1");
    rt.click(kMain, "超级按钮5");
}

void retype(HeadlessRuntime& rt, std::string_view field, std::string_view text) {
    rt.clearByUser(kMain, field);
    rt.type(kMain, field, text);
}

// Everything a person can change on the page, and 开始.
constexpr const char* kChoices[] = {"程序结束单选框", "程序空闲单选框", "下载完成单选框", "文件不变单选框", kList,
                                    "文件路径编辑框", "文件浏览按钮", "空闲分钟编辑框",
                                    "占用编辑框", "读写编辑框", "关机2", "重启2", "注销2", "待机2", "完成图形按钮"};

// The fields each kind takes input in, free of a watch: the others are disabled.
bool takesInput(HeadlessRuntime& rt, std::string_view field) {
    static const std::map<std::string_view, std::vector<std::string_view>> byKind = {
        {"程序结束单选框", {kList}},
        {"程序空闲单选框", {kList, "空闲分钟编辑框", "占用编辑框", "读写编辑框"}},
        {"下载完成单选框", {"空闲分钟编辑框", "网速编辑框"}},
        {"文件不变单选框", {"文件路径编辑框", "文件浏览按钮", "空闲分钟编辑框"}},
    };
    const std::vector<std::string_view> fields = {kList, "文件路径编辑框", "文件浏览按钮", "空闲分钟编辑框", "占用编辑框",
                                                  "读写编辑框", "网速编辑框"};
    if (std::find(fields.begin(), fields.end(), field) == fields.end()) return true;
    for (const auto& [kind, on] : byKind)
        if (rt.checked(kMain, kind)) return std::find(on.begin(), on.end(), field) != on.end();
    return false;
}

class WatchPage : public AppTest {
protected:
    HeadlessPrograms& programs = system->programs;
    std::uint32_t downloader = programs.start("downloader.exe", "下载 - 45%");
    std::uint32_t helper = programs.start("helper.exe");  // no window: listed after those with one
    std::uint32_t render = programs.start("render.exe", "渲染");

    void SetUp() override {
        AppTest::SetUp();
        chooseWatchMode(rt);
    }
    Texts listed() { return rt.items(kMain, kList); }
    bool boxOpen() { return rt.windowExists(kBox); }
    std::vector<std::string> powerRequests() {
        std::vector<std::string> out;
        for (const auto& r : rt.requests())
            if (r.rfind("power ", 0) == 0) out.push_back(r);
        return out;
    }
};

TEST_F(WatchPage, TheModeChoiceShowsTheFourthPageWithItsButtonsAndDefaults) {
    EXPECT_EQ(rt.page(kMain, "选择夹1"), 3);
    for (auto [button, shown] : {std::pair{"完成图形按钮", true}, {"完成更改按钮", true}, {"定时图形按钮", false},
                                 {"定时更改按钮", false}, {"计时图形按钮", false}, {"计时更改按钮", false}}) {
        EXPECT_EQ(rt.visible(kMain, button), shown) << button;
        EXPECT_EQ(rt.reachable(kMain, button), shown) << button;
    }
    for (auto [radio, on] : {std::pair{"程序结束单选框", 1}, {"程序空闲单选框", 0}, {"下载完成单选框", 0}, {"关机2", 1},
                             {"重启2", 0}, {"注销2", 0}, {"待机2", 0}})
        EXPECT_EQ(rt.checked(kMain, radio), on) << radio;
    for (auto [field, value] : {std::pair{"空闲分钟编辑框", "5"}, {"占用编辑框", "5"}, {"读写编辑框", "100"},
                                {"网速编辑框", "50"}, {kList, ""}})
        EXPECT_EQ(rt.text(kMain, field), value) << field;
    for (auto c : kChoices) EXPECT_EQ(rt.reachable(kMain, c), takesInput(rt, c)) << c;
    // Beside CPU, the kind's own limit in one place: a program's reads and writes, or the network's speed;
    // a field that is not the kind's takes no input.
    const auto limitShown = [this] { return std::pair{rt.visible(kMain, "读写编辑框"), rt.visible(kMain, "网速编辑框")}; };
    const auto enabled = [this] {
        std::string on;
        for (const char* f : {kList, "空闲分钟编辑框", "占用编辑框", "读写编辑框", "网速编辑框"})
            if (rt.enabled(kMain, f)) on += std::string(on.empty() ? "" : " ") + f;
        return on;
    };
    EXPECT_EQ(limitShown(), std::pair(true, false));
    EXPECT_EQ(enabled(), "程序列表框");
    rt.click(kMain, "下载完成单选框");
    EXPECT_EQ(limitShown(), std::pair(false, true));
    EXPECT_EQ(enabled(), "空闲分钟编辑框 网速编辑框");
    rt.click(kMain, "程序空闲单选框");
    EXPECT_EQ(limitShown(), std::pair(true, false));
    EXPECT_EQ(enabled(), "程序列表框 空闲分钟编辑框 占用编辑框 读写编辑框");
    rt.click(kMain, "程序结束单选框");
    EXPECT_EQ(enabled(), "程序列表框");
    EXPECT_EQ(rt.text(kMain, kLine), " 请选择要等待的任务");
    // The other pages' power choices are cleared as by the other choices.
    for (auto radio : {"关机", "关机1"}) EXPECT_EQ(rt.checked(kMain, radio), 0) << radio;
    // Another choice takes the page's buttons away again.
    rt.onModal([this] {
        rt.click(kMode, dlg::倒时单选框);
        rt.click(kMode, dlg::图形按钮1);
    });
    rt.click(kMain, "超级按钮1");
    rt.click(kMain, "超级按钮5");
    EXPECT_FALSE(rt.visible(kMain, "完成图形按钮"));
    EXPECT_FALSE(rt.visible(kMain, "完成更改按钮"));
    EXPECT_TRUE(rt.visible(kMain, "计时图形按钮"));
}

TEST_F(WatchPage, TheListShowsTheProgramsByNumberAsItOpens) {
    EXPECT_TRUE(listed().empty()) << "filled only as it opens";
    ASSERT_TRUE(rt.openDropDown(kMain, kList));
    EXPECT_EQ(listed(), (Texts{"downloader.exe (1000) 下载 - 45%", "render.exe (1008) 渲染", "helper.exe (1004)"}));
    // Read again on each opening: what started and what ended since.
    programs.start("notepad.exe", "无标题 - 记事本");
    programs.end(render);
    ASSERT_TRUE(rt.openDropDown(kMain, kList));
    EXPECT_EQ(listed(), (Texts{"downloader.exe (1000) 下载 - 45%", "notepad.exe (1012) 无标题 - 记事本", "helper.exe (1004)"}));
    // Picking an entry writes it in the line, and opening the list again keeps it there.
    ASSERT_TRUE(rt.chooseItem(kMain, kList, 0));
    ASSERT_TRUE(rt.openDropDown(kMain, kList));
    EXPECT_EQ(rt.text(kMain, kList), "downloader.exe (1000) 下载 - 45%");
}

// Two of a name: each entry arms its own process, by its number.
TEST_F(WatchPage, TwoOfANameArePickedByTheirEntries) {
    const std::uint32_t second = programs.start("downloader.exe", "下载 - 45%");
    rt.openDropDown(kMain, kList);
    EXPECT_EQ(listed(), (Texts{"downloader.exe (1000) 下载 - 45%", "downloader.exe (" + std::to_string(second) + ") 下载 - 45%",
                               "render.exe (1008) 渲染", "helper.exe (1004)"}));
    // By its name alone it is refused, pointing at the numbers the list shows.
    retype(rt, kList, "downloader.exe");
    rt.clearRequests();
    rt.click(kMain, "完成图形按钮");
    EXPECT_EQ(rt.requests(), (Texts{"message 有 2 个 downloader.exe 正在运行，请用进程号（PID）选择其中一个"}));
    ASSERT_TRUE(rt.chooseItem(kMain, kList, 1));
    ASSERT_TRUE(rt.click(kMain, "完成图形按钮"));
    programs.end(downloader);
    rt.advance(3000);
    EXPECT_FALSE(boxOpen()) << "the other one is watched";
    programs.end(second);
    rt.advance(1000);
    EXPECT_TRUE(boxOpen());
}

TEST_F(WatchPage, APickedProgramThatEndsBringsTheWarningAndOneRequestHalfAMinuteLater) {
    rt.openDropDown(kMain, kList);
    rt.chooseItem(kMain, kList, 0);
    rt.click(kMain, "重启2");
    ASSERT_TRUE(rt.click(kMain, "完成图形按钮"));
    EXPECT_EQ(rt.text(kMain, kLine), " 等待 downloader.exe 结束");
    EXPECT_EQ(rt.trayIcon(kMain)->tooltip, "Oravix  等 downloader.exe 结束后重新启动");
    rt.advance(3000);
    EXPECT_FALSE(boxOpen());
    programs.end(downloader);
    rt.advance(1000);
    EXPECT_TRUE(boxOpen()) << "the warning opens as the end is seen";
    EXPECT_EQ(rt.text(kMain, kLine), " 已完成，将在 10:00:34 重新启动") << "what comes and when";
    rt.clearRequests();
    rt.advance(28000);
    EXPECT_TRUE(powerRequests().empty());
    rt.advance(2000);
    EXPECT_EQ(powerRequests(), (Texts{"power 2 force"}));
    rt.advance(60000);
    EXPECT_EQ(powerRequests(), (Texts{"power 2 force"})) << "once per arming";
    // The page is free again for the next task.
    for (auto c : kChoices) EXPECT_EQ(rt.enabled(kMain, c), takesInput(rt, c)) << c;
}

// What the page's choices arm, or the words of the refusal in the program's box.
TEST_F(WatchPage, WhatThePageArmsOrRefuses) {
    programs.deny(programs.start("admin.exe", "管理员"));
    const struct Case {
        const char* name;
        const char* kind;
        std::string target;
        const char* minutes;
        const char* cpu;
        const char* kbps;
        std::string line;     // armed: the status line
        std::string refusal;  // refused: the box's words
    } cases[] = {
        {"a typed name", "程序结束单选框", "downloader.exe", "5", "5", "50", " 等待 downloader.exe 结束", ""},
        {"a name without .exe", "程序结束单选框", "render", "5", "5", "50", " 等待 render.exe 结束", ""},
        {"a PID", "程序结束单选框", std::to_string(render), "5", "5", "50", " 等待 render.exe 结束", ""},
        {"a program without a window", "程序结束单选框", "helper.exe", "5", "5", "50", " 等待 helper.exe 结束", ""},
        {"nothing chosen", "程序结束单选框", "", "5", "5", "50", "", "请选择或输入要等待的程序"},
        {"not running", "程序结束单选框", "missing.exe", "5", "5", "50", "", "找不到正在运行的 missing.exe"},
        {"not ours to watch", "程序结束单选框", "admin.exe", "5", "5", "50", "",
         "无法监视 admin.exe：它属于其他用户或以管理员身份运行"},
        {"a program's quiet", "程序空闲单选框", "render.exe", "1", "5", "50", " render 占用 --%，已空闲 0分0秒/1分", ""},
        {"no minutes", "程序空闲单选框", "render.exe", "0", "5", "50", "", "空闲时间应为 1 到 1440 分钟"},
        {"more than a day", "程序空闲单选框", "render.exe", "1441", "5", "50", "", "空闲时间应为 1 到 1440 分钟"},
        {"no CPU share", "程序空闲单选框", "render.exe", "5", "", "50", "", "CPU 占用应为 1 到 100%"},
        {"over a core", "程序空闲单选框", "render.exe", "5", "101", "50", "", "CPU 占用应为 1 到 100%"},
        {"the network's quiet", "下载完成单选框", "", "5", "5", "50", " 网络 -- KB/s，已空闲 0分0秒/5分", ""},
        {"no rate", "下载完成单选框", "", "5", "5", "0", "", "网速应为 1 到 1000000 KB/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt.click(kMain, c.kind);
        retype(rt, kList, c.target);
        retype(rt, "空闲分钟编辑框", c.minutes);
        retype(rt, "占用编辑框", c.cpu);
        retype(rt, "网速编辑框", c.kbps);
        rt.clearRequests();
        ASSERT_TRUE(rt.click(kMain, "完成图形按钮"));
        if (c.refusal.empty()) {
            EXPECT_TRUE(first->app.engine().watchArmed());
            EXPECT_EQ(rt.text(kMain, kLine), c.line);
            for (auto choice : kChoices) EXPECT_FALSE(rt.enabled(kMain, choice)) << choice;
            EXPECT_TRUE(rt.enabled(kMain, "完成更改按钮"));
            EXPECT_TRUE(rt.keepingAwake());
            ASSERT_TRUE(rt.click(kMain, "完成更改按钮"));
            EXPECT_FALSE(first->app.engine().watchArmed());
            for (auto choice : kChoices) EXPECT_EQ(rt.enabled(kMain, choice), takesInput(rt, choice)) << choice;
            EXPECT_FALSE(rt.keepingAwake());
        } else {
            EXPECT_EQ(rt.requests(), (Texts{"message " + c.refusal}));
            EXPECT_FALSE(first->app.engine().armed());
            for (auto choice : kChoices) EXPECT_EQ(rt.enabled(kMain, choice), takesInput(rt, choice)) << choice;
        }
    }
    EXPECT_EQ(programs.openWatches(), 0u) << "every handle let go";
}

// An entry of the list names its program by number and file: a number that passed
// to another program since the list was read is not that program.
TEST_F(WatchPage, AnEntryWhoseNumberWentToAnotherProgramIsRefused) {
    rt.openDropDown(kMain, kList);
    ASSERT_TRUE(rt.chooseItem(kMain, kList, 0));  // downloader.exe
    programs.end(downloader);
    programs.start("other.exe", "别的", downloader);
    rt.clearRequests();
    rt.click(kMain, "完成图形按钮");
    EXPECT_EQ(rt.requests(), (Texts{"message 找不到正在运行的 downloader.exe"}));
    EXPECT_FALSE(first->app.engine().armed());
}

TEST_F(WatchPage, AProgramThatRestsIsDoneAfterItsMinutesAndABusySecondCountsAgain) {
    rt.click(kMain, "程序空闲单选框");
    rt.type(kMain, kList, "render.exe");
    retype(rt, "空闲分钟编辑框", "1");
    rt.click(kMain, "完成图形按钮");
    ASSERT_TRUE(first->app.engine().watchArmed());
    rt.advance(40000);
    programs.burn(render, 500000);  // half a core for a second
    rt.advance(1000);
    EXPECT_EQ(rt.text(kMain, kLine).find(" render 占用 50%，已空闲 0分0秒/1分"), 0u) << rt.text(kMain, kLine);
    rt.advance(59000);
    EXPECT_FALSE(boxOpen()) << "counted again from the busy second";
    rt.advance(2000);
    EXPECT_TRUE(boxOpen());
    rt.clearRequests();
    rt.advance(30000);
    EXPECT_EQ(powerRequests(), (Texts{"power 1 force"}));
}

// The page neither lists Oravix nor watches it: its 开始 refuses it by number and
// by name, in the box, and nothing is armed.
TEST_F(WatchPage, ItsOwnProgramIsNotListedAndRefused) {
    const std::uint32_t self = programs.start("oravix.exe", "Oravix");
    rt.setProcessId(self);
    rt.openDropDown(kMain, kList);
    EXPECT_EQ(listed(), (Texts{"downloader.exe (1000) 下载 - 45%", "render.exe (1008) 渲染", "helper.exe (1004)"}));
    for (const std::string& target : {std::to_string(self), std::string("oravix.exe"), std::string("Oravix")}) {
        SCOPED_TRACE(target);
        retype(rt, kList, target);
        rt.clearRequests();
        rt.click(kMain, "完成图形按钮");
        EXPECT_EQ(rt.requests(), (Texts{"message 不能监视 Oravix 自己"}));
        EXPECT_FALSE(first->app.engine().watchArmed());
        EXPECT_EQ(programs.openWatches(), 0u);
    }
}

// Files that stop changing, chosen on the page: the path in the list's place, typed or
// browsed; 开始 arms it by the order's rules; a path that goes is told, never done.
TEST_F(WatchPage, FilesChosenOnThePageAreArmedByTheOrdersRules) {
    HeadlessFiles& files = rt.system().files;
    files.folder("D:\\下载");
    files.write("D:\\下载\\film.mkv", 1000, 1);
    files.folder("D:\\私人");
    files.deny("D:\\私人");
    const auto shown = [this] {
        std::string on;
        for (const char* f : {kList, "文件路径编辑框", "文件浏览按钮"})
            if (rt.visible(kMain, f)) on += std::string(on.empty() ? "" : " ") + f;
        return on;
    };
    EXPECT_EQ(shown(), kList);
    rt.click(kMain, "文件不变单选框");
    for (auto kind : {"程序结束单选框", "程序空闲单选框", "下载完成单选框"}) EXPECT_EQ(rt.checked(kMain, kind), 0) << kind;
    EXPECT_EQ(shown(), "文件路径编辑框 文件浏览按钮");
    for (auto c : kChoices) EXPECT_EQ(rt.reachable(kMain, c), takesInput(rt, c)) << c;
    // 浏览 opens at the typed path; a cancel keeps it, a choice replaces it.
    rt.type(kMain, "文件路径编辑框", "D:\\");
    rt.fileDialogCancel();
    ASSERT_TRUE(rt.click(kMain, "文件浏览按钮"));
    EXPECT_EQ(rt.fileDialogOpenedAt(), "D:\\");
    EXPECT_EQ(rt.text(kMain, "文件路径编辑框"), "D:\\");
    rt.fileDialogAnswer("D:\\下载");
    ASSERT_TRUE(rt.click(kMain, "文件浏览按钮"));
    EXPECT_EQ(rt.text(kMain, "文件路径编辑框"), "D:\\下载");

    const struct Case {
        const char* name;
        const char* path;
        const char* minutes;
        std::string refusal;
    } cases[] = {
        {"no path", "", "1", "请选择或输入要等待的文件夹或文件"},
        {"not there", "D:\\没有", "1", "找不到 D:\\没有"},
        {"not ours to read", "D:\\私人", "1", "无法读取 D:\\私人"},
        {"no minutes", "D:\\下载", "0", "空闲时间应为 1 到 1440 分钟"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        retype(rt, "文件路径编辑框", c.path);
        retype(rt, "空闲分钟编辑框", c.minutes);
        rt.clearRequests();
        ASSERT_TRUE(rt.click(kMain, "完成图形按钮"));
        EXPECT_EQ(rt.requests(), (Texts{"message " + c.refusal}));
        EXPECT_FALSE(first->app.engine().armed());
    }

    retype(rt, "文件路径编辑框", "D:\\下载");
    retype(rt, "空闲分钟编辑框", "1");
    ASSERT_TRUE(rt.click(kMain, "完成图形按钮"));
    ASSERT_TRUE(first->app.engine().watchArmed());
    EXPECT_EQ(rt.text(kMain, kLine), " 下载 已 0分0秒无变化/1分");
    for (auto choice : kChoices) EXPECT_FALSE(rt.enabled(kMain, choice)) << choice;
    // Gone: told on the line, and never taken as done however long it stays away.
    rt.advance(20000);
    files.remove("D:\\下载");
    rt.advance(2000);
    EXPECT_EQ(rt.text(kMain, kLine), " 找不到 下载");
    rt.clearRequests();
    rt.advance(3 * 60000);
    EXPECT_FALSE(boxOpen());
    EXPECT_TRUE(powerRequests().empty());
    // Back: counted from nothing, then done after its minute and the warning's half minute.
    files.folder("D:\\下载");
    files.write("D:\\下载\\film.mkv", 1000, 1);
    rt.advance(2000);
    EXPECT_EQ(rt.text(kMain, kLine).find(" 下载 已 0分"), 0u) << rt.text(kMain, kLine);
    rt.advance(55000);
    EXPECT_FALSE(boxOpen());
    rt.advance(6000);
    EXPECT_TRUE(boxOpen());
    rt.advance(31000);
    EXPECT_EQ(powerRequests(), (Texts{"power 1 force"}));
}

// An order's files watch shows its kind and path on the page, and 更改 then 开始 arms it again from there.
TEST_F(WatchPage, AnOrdersFilesWatchIsArmedAgainFromThePage) {
    rt.system().files.folder("D:\\下载");
    rt.system().files.write("D:\\下载\\film.mkv", 1000, 1);
    SecondCopy order(system, {"/restart", "/files", "D:\\下载", "2"});
    ASSERT_EQ(order.exitCode, 0);
    ASSERT_TRUE(first->app.engine().watchArmed());
    EXPECT_EQ(rt.checked(kMain, "文件不变单选框"), 1);
    EXPECT_EQ(rt.checked(kMain, "程序结束单选框"), 0);
    EXPECT_EQ(rt.checked(kMain, "重启2"), 1);
    EXPECT_TRUE(rt.visible(kMain, "文件路径编辑框"));
    EXPECT_FALSE(rt.visible(kMain, kList));
    EXPECT_EQ(rt.text(kMain, "文件路径编辑框"), "D:\\下载");
    EXPECT_EQ(rt.text(kMain, "空闲分钟编辑框"), "2");
    EXPECT_FALSE(rt.enabled(kMain, "文件路径编辑框"));
    ASSERT_TRUE(rt.click(kMain, "完成更改按钮"));
    EXPECT_FALSE(first->app.engine().watchArmed());
    EXPECT_TRUE(rt.enabled(kMain, "文件路径编辑框"));
    ASSERT_TRUE(rt.click(kMain, "完成图形按钮"));
    ASSERT_TRUE(first->app.engine().watchArmed());
    EXPECT_EQ(rt.text(kMain, kLine), " 下载 已 0分0秒无变化/2分");
    EXPECT_EQ(rt.trayIcon(kMain)->tooltip.find("Oravix  "), 0u);
    rt.clearRequests();
    rt.advance(2 * 60000 + 2000);
    EXPECT_TRUE(boxOpen());
    rt.advance(31000);
    EXPECT_EQ(powerRequests(), (Texts{"power 2 force"}));
}

// The mode dialog's question covers the watch as it covers the other kinds.
TEST_F(WatchPage, ChoosingAModeWhileAWatchIsArmedAsksFirst) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "是" : "否");
        retype(rt, kList, "render.exe");
        rt.click(kMain, "完成图形按钮");
        ASSERT_TRUE(first->app.engine().watchArmed());
        std::string question;
        rt.onModal([&] {
            rt.onModal([&] {
                question = rt.text(window::PowerConfirmBox, dlg::编辑框1);
                rt.click(window::PowerConfirmBox, yes ? "图形按钮3" : dlg::图形按钮1);
            });
            rt.click(kMode, dlg::定时单选框);
            rt.click(kMode, dlg::图形按钮1);
            if (rt.windowExists(kMode)) rt.click(kMode, dlg::图形按钮2);
        });
        rt.click(kMain, "超级按钮1");
        rt.click(kMain, "超级按钮5");
        EXPECT_EQ(question, "等 render.exe 结束后关闭系统\r\n当前有任务在等待\r\n执行，切换将取消它。\r\n继续吗？");
        EXPECT_EQ(first->app.engine().watchArmed(), !yes);
        EXPECT_EQ(rt.page(kMain, "选择夹1"), yes ? 0 : 3);
        if (yes) {
            EXPECT_EQ(rt.text(kMain, kLine), " 已取消");
        }
        if (!yes) rt.click(kMain, "完成更改按钮");
    }
}

} // namespace
} // namespace oravix::test
