// The mode dialog: what each choice prepares in MainWindow, and what it leaves alone.
#include <map>
#include <string>
#include <vector>

#include "tests/headless/driver.h"
#include "ui/names.h"

namespace oravix::test {
namespace {

constexpr std::string_view kMode = window::ModeSelectDialog;
using Texts = std::vector<std::string>;

// Opens the dialog through the menu; `inside` runs while it is open.
void openModeDialog(HeadlessRuntime& rt, std::function<void()> inside) {
    rt.onModal(std::move(inside));
    rt.click(kMain, "超级按钮1");
    ASSERT_TRUE(rt.click(kMain, "超级按钮5"));
}

void choose(HeadlessRuntime& rt, std::string_view radio) {
    openModeDialog(rt, [&rt, radio] {
        ASSERT_TRUE(rt.click(kMode, radio));
        ASSERT_TRUE(rt.click(kMode, dlg::图形按钮1));
    });
}

// Everything a choice may touch, as a person would read it off the window.
struct Snapshot {
    int page;
    std::map<std::string, std::string> texts;
    std::map<std::string, int> checks;
    std::map<std::string, bool> shown, enabled;
    bool operator==(const Snapshot&) const = default;
};

constexpr const char* kFields[] = {"时编辑框", "分编辑框", "秒编辑框", "编辑框1", "编辑框2", "编辑框3",
                                   "时编辑框1", "分编辑框1", "秒编辑框1", "运行程序编辑框", "播放音乐编辑框", "窗口内容编辑框"};
constexpr const char* kChecks[] = {"关机", "重启", "注销", "待机", "关机1", "重启1", "注销1", "待机1",
                                   "关机2", "重启2", "注销2", "待机2",
                                   "运行程序选择框", "播放音乐选择框", "弹出窗口选择框"};
constexpr const char* kButtons[] = {"定时图形按钮", "计时图形按钮", "完成图形按钮", "定时更改按钮", "计时更改按钮", "完成更改按钮"};

Snapshot snapshot(HeadlessRuntime& rt) {
    Snapshot s{rt.page(kMain, "选择夹1"), {}, {}, {}, {}};
    for (auto f : kFields) {
        s.texts[f] = rt.text(kMain, f);
        s.enabled[f] = rt.enabled(kMain, f);
    }
    for (auto c : kChecks) s.checks[c] = rt.checked(kMain, c);
    for (auto b : kButtons) s.shown[b] = rt.visible(kMain, b);
    return s;
}

// Something in every field and every box checked, on the given page.
void fillEverything(HeadlessRuntime& rt, int page) {
    for (auto f : kFields) rt.setText(kMain, f, "7");
    for (auto c : kChecks) rt.setChecked(kMain, c, 1);
    rt.setPage(kMain, "选择夹1", page);
}

TEST_F(AppTest, ModeDialogOpensBesideMainWindowWithTheClockTimeChoice) {
    rt.setGeometry(kMain, "", Geometry::Left, 1000);
    rt.setGeometry(kMain, "", Geometry::Top, 700);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        rt.clearRequests();
        openModeDialog(rt, [&] {
            EXPECT_FALSE(rt.visible(kMain, "外形框2"));
            EXPECT_EQ(rt.geometry(kMode, "", Geometry::Left), 1058);
            EXPECT_EQ(rt.geometry(kMode, "", Geometry::Top), 740);
            EXPECT_EQ(rt.checked(kMode, dlg::定时单选框), 1);
            EXPECT_EQ(rt.checked(kMode, dlg::倒时单选框), 0);
            EXPECT_EQ(rt.checked(kMode, dlg::其他单选框), 0);
            // The three choices are one group: a second choice drops the first.
            rt.click(kMode, dlg::其他单选框);
            EXPECT_EQ(rt.checked(kMode, dlg::定时单选框), 0);
            rt.click(kMode, dlg::图形按钮2);
        });
        EXPECT_FALSE(rt.windowExists(kMode));
        EXPECT_FALSE(rt.visible(kMain, "外形框2"));
        EXPECT_EQ(rt.requests(), (Texts{"open ModeSelectDialog", "sound open.wav", "sound close.wav"}));
    }
}

TEST_F(AppTest, ModeDialogClosedWithoutOkChangesNothing) {
    fillEverything(rt, 1);
    const Snapshot before = snapshot(rt);
    openModeDialog(rt, [&] {
        rt.click(kMode, dlg::倒时单选框);
        rt.click(kMode, dlg::图形按钮2);
    });
    EXPECT_EQ(snapshot(rt), before);
}

TEST_F(AppTest, OkAtOnceAppliesTheClockTimeChoice) {
    fillEverything(rt, 2);
    rt.clearRequests();
    openModeDialog(rt, [&] { rt.click(kMode, dlg::图形按钮1); });
    // The close sound once, before the choice is applied; no second one when the dialog goes.
    EXPECT_EQ(rt.requests(), (Texts{"open ModeSelectDialog", "sound open.wav", "sound close.wav"}));
    const Snapshot s = snapshot(rt);
    EXPECT_EQ(s.page, 0);
    for (auto f : {"时编辑框", "分编辑框", "秒编辑框"}) EXPECT_EQ(s.texts.at(f), "7") << f;
    for (auto f : {"编辑框1", "编辑框2", "编辑框3", "时编辑框1", "分编辑框1", "秒编辑框1", "运行程序编辑框",
                   "播放音乐编辑框", "窗口内容编辑框"})
        EXPECT_EQ(s.texts.at(f), "") << f;
    for (auto [c, state] : std::map<std::string, int>{{"关机", 1}, {"重启", 0}, {"注销", 0}, {"待机", 0}, {"关机1", 0},
                                                      {"重启1", 0}, {"注销1", 0}, {"待机1", 0}, {"运行程序选择框", 0},
                                                      {"播放音乐选择框", 0}, {"弹出窗口选择框", 0}})
        EXPECT_EQ(s.checks.at(c), state) << c;
}

// Each choice from each page: the page, the buttons shown, the power choices reset.
TEST_F(AppTest, EachChoiceFromEachPage) {
    struct Choice {
        std::string_view radio;
        int page;
        const char* buttons;       // the command column's start button shown, with its change button
        const char* checkedPower;  // the one power choice left checked, or none
    };
    const Choice choices[] = {{dlg::定时单选框, 0, "定时", "关机"},
                              {dlg::倒时单选框, 1, "计时", "关机1"},
                              {dlg::其他单选框, 2, "定时", nullptr},
                              {dlg::完成单选框, 3, "完成", "关机2"}};
    for (const Choice& from : choices) {
        for (const Choice& to : choices) {
            SCOPED_TRACE(std::string(from.radio) + " then " + std::string(to.radio));
            choose(rt, from.radio);
            fillEverything(rt, from.page);
            choose(rt, to.radio);
            const Snapshot s = snapshot(rt);
            EXPECT_EQ(s.page, to.page);
            for (auto set : {"定时", "计时", "完成"}) {
                const bool shown = std::string_view(set) == to.buttons;
                EXPECT_EQ(s.shown.at(std::string(set) + "图形按钮"), shown) << set;
                EXPECT_EQ(s.shown.at(std::string(set) + "更改按钮"), shown) << set;
            }
            // The fourth page's power choice is left alone by the others: it is its watch's own.
            for (auto c : {"关机", "重启", "注销", "待机", "关机1", "重启1", "注销1", "待机1"})
                EXPECT_EQ(s.checks.at(c), to.checkedPower && std::string_view(c) == to.checkedPower ? 1 : 0) << c;
            if (to.page == 3) {
                for (auto c : {"关机2", "重启2", "注销2", "待机2"})
                    EXPECT_EQ(s.checks.at(c), std::string_view(c) == to.checkedPower ? 1 : 0) << c;
            }
            // The chosen page keeps its own entries; the other pages lose theirs.
            const bool thirdKept = to.page == 2;
            for (auto f : {"运行程序编辑框", "播放音乐编辑框", "窗口内容编辑框", "时编辑框1", "分编辑框1", "秒编辑框1"})
                EXPECT_EQ(s.texts.at(f), thirdKept ? "7" : "") << f;
            for (auto c : {"运行程序选择框", "播放音乐选择框", "弹出窗口选择框"})
                EXPECT_EQ(s.checks.at(c), thirdKept ? 1 : 0) << c;
            for (auto f : {"时编辑框", "分编辑框", "秒编辑框"}) EXPECT_EQ(s.texts.at(f), to.page == 0 ? "7" : "") << f;
            for (auto f : {"编辑框1", "编辑框2", "编辑框3"}) EXPECT_EQ(s.texts.at(f), to.page == 1 ? "7" : "") << f;
        }
    }
}

// A choice clears the pages, so while something is armed OK asks first: 是
// drops it as 取消设置 does and applies the choice; 否 or closing the question
// changes nothing, and what is armed still fires on its second.
TEST(ModeDialog, ChoosingWhileArmedAsksFirst) {
    const struct {
        const char* name;
        bool countdown;
        const char* words;  // the question's first line
    } armings[] = {{"a clock-time shutdown", false, "10:00:42 关闭系统"}, {"a countdown", true, "倒计时 10:00:42 关闭系统"}};
    const struct {
        const char* name;
        std::string_view button;  // of the question box
        bool yes;
    } answers[] = {{"是", "图形按钮3", true}, {"否", dlg::图形按钮1, false}, {"close", dlg::图形按钮2, false}};
    for (const auto& a : armings) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(a.name) + ", " + answer.name);
            Driver p(std::make_shared<HeadlessSystem>());
            ASSERT_EQ(p.start(), 0);
            HeadlessRuntime& rt = p.rt;
            if (a.countdown) {
                choose(rt, dlg::倒时单选框);
                rt.type(kMain, "编辑框3", "40");
                rt.click(kMain, "计时图形按钮");
            } else {
                rt.type(kMain, "时编辑框", "10");
                rt.type(kMain, "分编辑框", "0");
                rt.type(kMain, "秒编辑框", "42");
                rt.click(kMain, "定时图形按钮");
            }
            rt.advance(5000);
            rt.clearRequests();
            std::string question;
            bool modeStillOpen = false;
            openModeDialog(rt, [&] {
                rt.onModal([&] {
                    question = rt.text(window::PowerConfirmBox, dlg::编辑框1);
                    rt.click(window::PowerConfirmBox, answer.button);
                });
                rt.click(kMode, a.countdown ? dlg::其他单选框 : dlg::倒时单选框);
                rt.click(kMode, dlg::图形按钮1);
                modeStillOpen = rt.windowExists(kMode);
                if (modeStillOpen) rt.click(kMode, dlg::图形按钮2);
            });
            EXPECT_EQ(question, std::string(a.words) + "\r\n当前有任务在等待\r\n执行，切换将取消它。\r\n继续吗？");
            EXPECT_EQ(modeStillOpen, !answer.yes);
            EXPECT_EQ(p.app.engine().armed(), !answer.yes);
            if (answer.yes) {
                EXPECT_EQ(rt.page(kMain, "选择夹1"), a.countdown ? 2 : 1);
                EXPECT_EQ(rt.text(kMain, a.countdown ? "现在时间标签3" : "剩余时间标签"), " 剩余时间：已取消");
                for (auto f : {"时编辑框", "编辑框1", "时编辑框1"}) EXPECT_TRUE(rt.enabled(kMain, f)) << f;
            }
            // The countdown ends on its 42nd tick, the clock-time target at 10:00:42.
            rt.clearRequests();
            rt.advance(36'000);
            EXPECT_TRUE(rt.requestsBesides("PowerWarningBox").empty());
            rt.advance(2'000);
            EXPECT_EQ(rt.requestsBesides("PowerWarningBox"), answer.yes ? Texts{} : Texts{"power 1 force"});
        }
    }
}

// The page already shown is no change: with something armed, OK closes the
// dialog without a question, and everything stays as it was and still fires.
TEST(ModeDialog, ChoosingThePageShownWhileArmedChangesNothing) {
    const struct {
        const char* name;
        std::string_view radio;
        int page;
    } choices[] = {{"定时 on the first page", dlg::定时单选框, 0},
                   {"倒计时 on the second", dlg::倒时单选框, 1},
                   {"其他任务 on the third", dlg::其他单选框, 2}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>());
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& rt = p.rt;
        armClockTime(rt, "10", "0", "42");
        armCountdownFor(rt, "0", "50", "重启1");
        rt.setPage(kMain, "选择夹1", c.page);
        const Snapshot before = snapshot(rt);
        rt.clearRequests();
        openModeDialog(rt, [&] {
            rt.click(kMode, c.radio);
            rt.click(kMode, dlg::图形按钮1);
        });
        EXPECT_FALSE(rt.windowExists(kMode));
        EXPECT_EQ(rt.requests(), (Texts{"open ModeSelectDialog", "sound open.wav", "sound close.wav"}));
        EXPECT_TRUE(snapshot(rt) == before);
        rt.clearRequests();
        rt.advance(55000);
        EXPECT_EQ(rt.requestsBesides("PowerWarningBox"), (Texts{"power 1 force", "power 2 force"}));
    }
}

// 开始 disables itself as it arms: the focus it had goes to what takes over, and Tab goes on from there.
TEST(Keyboard, StartPressedWithTheFocusHandsItToPause) {
    Driver p(std::make_shared<HeadlessSystem>());
    ASSERT_EQ(p.start(), 0);
    HeadlessRuntime& rt = p.rt;
    choose(rt, dlg::倒时单选框);
    rt.type(kMain, "编辑框3", "40");
    ASSERT_TRUE(rt.focus(kMain, "计时图形按钮"));
    ASSERT_TRUE(rt.click(kMain, "计时图形按钮"));
    ASSERT_FALSE(rt.enabled(kMain, "计时图形按钮"));
    EXPECT_EQ(rt.focused(kMain), "超级按钮4");
    EXPECT_EQ(rt.pressTab(kMain), "关机1");
    EXPECT_EQ(rt.pressTab(kMain, true), "超级按钮4");
}

} // namespace
} // namespace oravix::test
