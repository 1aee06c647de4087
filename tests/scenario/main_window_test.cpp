// The main window's menu bar, panels, command column and third-page browsing.
#include "tests/headless/driver.h"

#include <algorithm>
#include <optional>
#include <set>

#include "runtime/control_kinds.h"
#include "ui/main_window.h"

namespace oravix::test {
namespace {

// The three flags stand in the order that both panels() and the access-key table fill by position,
// so {true, false, false} means that 外形框2 alone is open. As all three are bool, a changed order
// would still compile and would quietly swap the expectations.
struct PanelState {
    bool system, command, help;  // 外形框2, 外形框1, 外形框3
};

// Reads the three visibilities at the moment of the call. The result is a copy that does not
// follow later moves or clicks, so a test calls this again after each step whose effect it checks.
PanelState panels(HeadlessRuntime& rt) {
    return {rt.visible(kMain, "外形框2"), rt.visible(kMain, "外形框1"), rt.visible(kMain, "外形框3")};
}

TEST_F(AppTest, MenuButtonsOpenTheirPanelUnderThemselves) {
    struct Case {
        const char* button;
        const char* panel;
        int left;
    };
    for (const Case& c : {Case{"超级按钮1", "外形框2", 5}, Case{"超级按钮2", "外形框1", 79}, Case{"超级按钮3", "外形框3", 153}}) {
        SCOPED_TRACE(c.button);
        // A move over the background label closes whatever panel the previous round left open.
        // Without it the second and third buttons would be tried with another panel still showing.
        rt.mouseMove(kMain, "标签1");
        rt.mouseMove(kMain, c.button);
        rt.click(kMain, c.button);
        EXPECT_TRUE(rt.visible(kMain, c.panel));
        EXPECT_EQ(rt.geometry(kMain, c.panel, Geometry::Left), c.left);
        EXPECT_EQ(rt.geometry(kMain, c.panel, Geometry::Top), 44);
        rt.click(kMain, c.button);  // a second click leaves it open
        EXPECT_TRUE(rt.visible(kMain, c.panel));
    }
}

TEST_F(AppTest, PointerMovesKeepAtMostOnePanelOpen) {
    rt.mouseMove(kMain, "超级按钮2");
    rt.click(kMain, "超级按钮2");
    // From inside the command panel straight up onto 帮助: the command panel closes.
    rt.mouseMove(kMain, "超级按钮11");
    rt.mouseMove(kMain, "超级按钮3");
    // Taken before the click below, so the closing of the command panel is owed to the pointer's
    // move alone and not to the press on 帮助.
    auto p = panels(rt);
    EXPECT_FALSE(p.command);
    rt.click(kMain, "超级按钮3");
    p = panels(rt);
    EXPECT_TRUE(p.help);
    EXPECT_FALSE(p.system);
    EXPECT_FALSE(p.command);
    // Over the task area an open panel stays; over the background label all close.
    rt.mouseMove(kMain, "外形框6");
    EXPECT_TRUE(panels(rt).help);
    rt.mouseMove(kMain, "标签1");
    p = panels(rt);
    EXPECT_FALSE(p.help || p.system || p.command);
}

TEST_F(AppTest, EntriesCloseTheirPanel) {
    for (auto [button, entry, panel] : {std::tuple{"超级按钮3", "超级按钮14", "外形框3"}, std::tuple{"超级按钮3", "超级按钮13", "外形框3"},
                                         std::tuple{"超级按钮3", "超级按钮15", "外形框3"}, std::tuple{"超级按钮1", "超级按钮5", "外形框2"}}) {
        SCOPED_TRACE(entry);
        // Three of the cases open the same panel again. Since a click on a menu button leaves an
        // open panel open, a case that failed to close it would not turn the next case's click
        // into a close.
        rt.click(kMain, button);
        rt.click(kMain, entry);
        EXPECT_FALSE(rt.visible(kMain, panel));
    }
}

TEST_F(AppTest, HiddenWindowStillFiresItsSchedule) {
    // The ways to hide the window: its own picture button, an entry of the first menu and an entry
    // of the second. Each is run against a schedule of its own, armed just before the window goes.
    const std::function<void()> hides[] = {
        [&] { rt.click(kMain, "图形按钮4"); },
        [&] {
            rt.click(kMain, "超级按钮1");
            rt.click(kMain, "超级按钮6");
        },
        [&] {
            rt.click(kMain, "超级按钮2");
            // The press alone is sent, without a whole click, and the window has to be gone after
            // it.
            rt.leftDown(kMain, "超级按钮11");
        },
    };
    for (const auto& hide : hides) {
        // The round before ended with the window hidden, so it is shown again before anything is
        // typed or clicked in it.
        rt.setVisible(kMain, "", true);
        // The round before also left the clock at 23:00:00. Back at 10:00:00, the hour 23 lies
        // ahead again.
        rt.setWallClock(at(10, 0, 0));
        rt.clearRequests();
        rt.type(kMain, "时编辑框", "23");
        rt.click(kMain, "定时图形按钮");
        hide();
        EXPECT_FALSE(rt.visible(kMain, ""));
        // Jumps to one second before the target. Just the hour was typed, and the schedule is
        // expected at 23:00:00, which is the 1000 ms that follow.
        rt.setWallClock(at(22, 59, 59));
        rt.advance(1000);
        // The whole list is compared, so it also shows that hiding the window made no request and
        // that no warning box opened: the clock leaps over nearly all of the last half minute, and
        // the next second already fires.
        EXPECT_EQ(rt.requests(), std::vector<std::string>{"power 1 force"});
        // Empties the field as a user would, so that the next round does not type its 23 behind
        // the old one.
        rt.clearByUser(kMain, "时编辑框");
    }
}

TEST_F(AppTest, BrowsingFillsThePathButNotTheCheckBox) {
    rt.setPage(kMain, "选择夹1", 2);
    // The answer must be in place before the click, because the dialog is asked and answered
    // within that click and the field is read straight after it.
    rt.fileDialogAnswer("C:\\工具\\备份.exe");
    rt.click(kMain, "图形按钮2");
    EXPECT_EQ(rt.text(kMain, "运行程序编辑框"), "C:\\工具\\备份.exe");
    // A chosen path does not switch its task on; the check box stays at 0 until somebody ticks it.
    EXPECT_EQ(rt.checked(kMain, "运行程序选择框"), 0);

    rt.fileDialogAnswer("D:\\音乐\\晚安.mp3");
    rt.click(kMain, "图形按钮7");
    EXPECT_EQ(rt.text(kMain, "播放音乐编辑框"), "D:\\音乐\\晚安.mp3");
    EXPECT_EQ(rt.checked(kMain, "播放音乐选择框"), 0);
    // Each button asks its own dialog, once, and the check boxes and fields add no request of
    // their own.
    EXPECT_EQ(rt.requests(), (std::vector<std::string>{"filedialog 程序通用对话框", "filedialog 音乐通用对话框"}));
}

// The dialog opens at the field's path; a cancel leaves the field as typed.
TEST_F(AppTest, BrowsingStartsAtTheTypedPathAndACancelKeepsIt) {
    struct Case {
        const char* button;
        const char* field;
        const char* typed;
        std::optional<std::string> answer;  // none: Cancel
        const char* after;
    };
    const Case cases[] = {
        {"图形按钮7", "播放音乐编辑框", "C:\\tune.wav", std::nullopt, "C:\\tune.wav"},
        {"图形按钮7", "播放音乐编辑框", "C:\\tune.wav", "D:\\音乐\\晚安.mp3", "D:\\音乐\\晚安.mp3"},
        {"图形按钮7", "播放音乐编辑框", "", std::nullopt, ""},
        {"图形按钮2", "运行程序编辑框", "C:\\工具\\备份.exe", std::nullopt, "C:\\工具\\备份.exe"},
        {"图形按钮2", "运行程序编辑框", "", "C:\\a.exe", "C:\\a.exe"},
    };
    rt.setPage(kMain, "选择夹1", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // The rounds share one window, and some share a field, so what the previous case left
        // there has to go before the next path is typed.
        rt.clearByUser(kMain, c.field);
        rt.type(kMain, c.field, c.typed);
        // Exactly one reply, a path or a cancel, is set up for each click.
        if (c.answer) rt.fileDialogAnswer(*c.answer);
        else rt.fileDialogCancel();
        EXPECT_TRUE(rt.click(kMain, c.button));
        EXPECT_EQ(rt.fileDialogOpenedAt(), c.typed);
        EXPECT_EQ(rt.text(kMain, c.field), c.after);
    }
}

// Alt and a letter: within the open panel first, then among the menu bar's
// buttons; a panel opened by its key closes any other, as a hover does.
TEST_F(AppTest, AccessKeysChooseInTheOpenPanelFirstAndKeepOnePanelOpen) {
    struct Case {
        const char* keys;
        PanelState open;
        const char* opened;  // the window the last key opened, if any
        bool shown = true;   // MainWindow
    };
    const Case cases[] = {
        {"S", {true, false, false}, nullptr},
        {"SH", {false, false, true}, nullptr},
        {"HS", {true, false, false}, nullptr},
        {"U", {false, true, false}, nullptr},
        {"UH", {false, false, true}, nullptr},
        {"SU", {false, false, false}, "ModeSelectDialog"},
        {"UU", {false, false, false}, "PowerConfirmBox"},
        {"HH", {false, false, false}, "HelpWindow"},
        {"UM", {false, false, false}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Driver p(std::make_shared<HeadlessSystem>());
        ASSERT_EQ(p.start(), 0);
        for (const char* k = c.keys; *k; ++k) {
            p.rt.clearRequests();
            EXPECT_TRUE(p.rt.accessKey(kMain, *k)) << *k;
        }
        const PanelState now = panels(p.rt);
        EXPECT_EQ(now.system, c.open.system);
        EXPECT_EQ(now.command, c.open.command);
        EXPECT_EQ(now.help, c.open.help);
        std::vector<std::string> opened;
        for (const auto& r : p.rt.requests())
            if (r.starts_with("open ")) opened.push_back(r.substr(5));
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        EXPECT_EQ(p.rt.visible(kMain, ""), c.shown);
    }
    // A letter that no control in view carries does nothing: 退出程序's X waits in the closed panel.
    EXPECT_FALSE(rt.accessKey(kMain, 'X'));
    EXPECT_TRUE(rt.windowExists(kMain));
}

TEST_F(AppTest, FieldsTakeTwoDigitsAtMost) {
    for (auto field : {"时编辑框", "分编辑框", "秒编辑框", "编辑框1", "编辑框2", "编辑框3"}) {
        SCOPED_TRACE(field);
        // The names that begin with 编辑框 are on the second page, the others in this list on the
        // first; each field is typed into with its own page in front.
        if (std::string_view(field).starts_with("编辑框")) rt.setPage(kMain, "选择夹1", 1); else rt.setPage(kMain, "选择夹1", 0);
        // The 1 is taken, a is dropped, 2 is taken, - is dropped, 3 would be a third digit and the
        // point is dropped, which leaves 12. A refused character neither ends the input nor uses
        // up one of the two places.
        rt.type(kMain, field, "1a2-3.");
        EXPECT_EQ(rt.text(kMain, field), "12");
    }
}

TEST_F(AppTest, ThePagesShareTheTargets) {
    rt.type(kMain, "时编辑框", "23");
    rt.type(kMain, "分编辑框", "30");
    rt.type(kMain, "秒编辑框", "0");
    rt.setPage(kMain, "选择夹1", 2);
    // Overwrites the hour alone, from the third page. The minute and second typed on the first
    // page must survive, so the target becomes 7:30:00.
    rt.type(kMain, "时编辑框1", "7");
    // No button has been clicked: typing by itself has to reach the engine's targets.
    const auto& s = first->app.engine().state();
    EXPECT_EQ(s.targetHour, 7);
    EXPECT_EQ(s.targetMinute, 30);
    EXPECT_EQ(s.targetSecond, 0);
}

TEST_F(AppTest, SelectingARestartOnOnePageLeavesTheOtherPage) {
    rt.setPage(kMain, "选择夹1", 1);
    rt.click(kMain, "重启1");
    // The choices of one page exclude each other, so 重启1 drops 关机1, while 关机 on the first page
    // keeps its check.
    EXPECT_EQ(rt.checked(kMain, "关机1"), 0);
    EXPECT_EQ(rt.checked(kMain, "重启1"), 1);
    EXPECT_EQ(rt.checked(kMain, "关机"), 1);
}

}  // namespace
}  // namespace oravix::test

namespace oravix::test {
namespace {

// Texts are Unicode throughout: a path outside any one code page reaches the start request intact.
TEST_F(AppTest, PathsOutsideTheChineseCodePageSurviveToTheirUse) {
    const std::string program = "C:\\Users\\Zoë\\한글\\🎵 player.exe --play";
    const std::string music = "D:\\Musik\\Grüße — ♪.mp3";
    rt.setPage(kMain, "选择夹1", 2);
    rt.click(kMain, "运行程序选择框");
    // The program is typed, with an argument behind the path, and the music comes from the file
    // dialog, so both ways into a field are covered.
    rt.type(kMain, "运行程序编辑框", program);
    rt.click(kMain, "播放音乐选择框");
    rt.fileDialogAnswer(music);
    rt.click(kMain, "图形按钮7");
    rt.type(kMain, "时编辑框1", "10");
    rt.type(kMain, "分编辑框1", "0");
    rt.type(kMain, "秒编辑框1", "1");
    rt.click(kMain, "定时图形按钮");
    rt.advance(1000);
    // The target is one second ahead, well inside the half minute of the warning, so that box's
    // requests are filtered out. The order matters: the program and the music start before the
    // power request.
    EXPECT_EQ(rt.requestsBesides("PowerWarningBox"), (std::vector<std::string>{"filedialog 音乐通用对话框", "program " + program, "music " + music,
                                                       "power 1 force"}));
}

}  // namespace
}  // namespace oravix::test

namespace oravix::test {
namespace {

TEST_F(AppTest, DraggingIsOffUntilThePressOnTheTitle) {
    EXPECT_FALSE(rt.dragEnabled(kMain));
    rt.leftDown(kMain, "标签1");
    EXPECT_FALSE(rt.dragEnabled(kMain));
    rt.leftDown(kMain, "标签2");
    EXPECT_TRUE(rt.dragEnabled(kMain));
}

}  // namespace
}  // namespace oravix::test

namespace oravix::test {
namespace {

// Tab follows the layout that MainWindow names; a control left out of that
// order would be reached in reading order among the rest, out of place.
TEST_F(AppTest, TabOrderNamesEveryControlThatTakesTheFocusOnce) {
    MainWindow described(first->app);
    const WindowDesc w = described.describe();
    std::set<std::string> takesFocus, laterToo;
    for (const ControlDesc& c : w.controls) {
        if (!traitsOf(c.kind).takesFocus || !c.tabStop) continue;
        (c.enabled ? takesFocus : laterToo).insert(c.name);
    }
    std::set<std::string> named(w.tabOrder.begin(), w.tabOrder.end());
    EXPECT_EQ(named.size(), w.tabOrder.size()) << "a name twice";
    // The fourth page's fields are enabled by the kind chosen there, and keep their place.
    for (const char* field : {"文件路径编辑框", "文件浏览按钮", "空闲分钟编辑框", "占用编辑框", "读写编辑框", "网速编辑框"}) {
        EXPECT_TRUE(laterToo.count(field)) << field;
        named.erase(field);
    }
    EXPECT_EQ(named, takesFocus);
    // Page fields, then the command column, then the menu bar, then the close button.
    const auto at = [&](const char* name) { return std::find(w.tabOrder.begin(), w.tabOrder.end(), name) - w.tabOrder.begin(); };
    EXPECT_LT(at("秒编辑框"), at("关机"));
    EXPECT_LT(at("待机"), at("定时图形按钮"));
    EXPECT_LT(at("窗口内容编辑框"), at("定时图形按钮"));
    for (auto [upper, lower] : {std::pair{"定时图形按钮", "定时更改按钮"}, std::pair{"定时更改按钮", "图形按钮4"},
                                std::pair{"图形按钮4", "图形按钮5"}, std::pair{"图形按钮5", "图形按钮6"}})
        EXPECT_LT(at(upper), at(lower)) << upper << " before " << lower;
    EXPECT_LT(at("图形按钮6"), at("超级按钮1"));
    EXPECT_EQ(w.tabOrder.back(), "图形按钮1");
}

}  // namespace
}  // namespace oravix::test
