#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/native/engine_fixture.h"

namespace oravix {
namespace {

using fixture::Harness;
using Texts = std::vector<std::string>;

// The third page set for 23:00:00 with all three tasks.
void setUpAllTasks(Harness& w) {
    w.click("运行程序选择框");
    w.type("运行程序编辑框", R"(C:\Tools\backup.exe /quiet)");
    w.click("弹出窗口选择框");
    w.type("窗口内容编辑框", "该休息了");
    w.click("播放音乐选择框");
    w.type("播放音乐编辑框", R"(D:\音乐\晚安.mp3)");
    w.enterClockTarget("23", "0", "0", "1");
    w.click("定时图形按钮");
}

TEST(TaskActions, ThirdPageRunsItsTasksInOrderThenThePowerAction) {
    Harness w(22, 59, 58);
    setUpAllTasks(w);
    w.runUntil(23, 0, 0);
    EXPECT_EQ(w.rt.requests(), (Texts{R"(program C:\Tools\backup.exe /quiet)", "open ReminderBox",
                                      R"(music D:\音乐\晚安.mp3)", "open InfoBox", "power 1 force"}));
}

TEST(TaskActions, WindowStaysLiveWhileTheProgramRuns) {
    Harness w(22, 59, 58);
    setUpAllTasks(w);
    Texts seenDuringWait;
    w.rt.onProgram([&] {
        w.rt.advance(5000);
        EXPECT_EQ(w.text("现在时间标签"), " 现在时间：2024-05-09 23:00:05");
        EXPECT_EQ(w.text("现在时间标签2"), " 现在时间：2024-05-09 23:00:05");
        EXPECT_EQ(w.text("时间标签"), "2024年5月9日");
        EXPECT_TRUE(w.timeFieldsEnabled(true));
        seenDuringWait = w.rt.requests();
    });
    w.runUntil(23, 0, 0);
    // Nothing after the program until it ended, and the schedule fired once.
    EXPECT_EQ(seenDuringWait, Texts{R"(program C:\Tools\backup.exe /quiet)"});
    EXPECT_EQ(w.rt.requests().size(), 5u);
    EXPECT_EQ(w.rt.requests().back(), "power 1 force");
}

TEST(TaskActions, ARunningCountdownFiresWhileTheReminderIsOpen) {
    Harness w(22, 59, 58);
    w.showCountdownButtons();
    w.type("编辑框3", "2");
    w.click("计时图形按钮");
    w.showScheduleButtons(false);
    w.click("注销1");
    w.click("弹出窗口选择框");
    w.type("窗口内容编辑框", "该休息了");
    w.enterClockTarget("22", "59", "59", "1");
    w.click("定时图形按钮");
    w.rt.onModal([&] { w.rt.advance(10000); });
    w.rt.clearRequests();
    w.tick();
    EXPECT_EQ(w.rt.requests(), (Texts{"open ReminderBox", "power 3 force", "open InfoBox", "power 1 force"}));
}

TEST(TaskActions, ConfigurationEdgeCases) {
    const struct {
        const char* name;
        bool program;
        const char* commandLine;
        bool reminder;
        const char* reminderText;
        bool music;
        const char* musicPath;
        const char* power;  // first-page radio left checked, or "" for none
        Texts expected;
    } cases[] = {
        {"nothing at all", false, "", false, "", false, "", "", {}},
        {"program without a command line", true, "", false, "", false, "", "关机", {"program ", "power 1 force"}},
        {"reminder without a text", false, "", true, "", false, "", "关机", {"power 1 force"}},
        {"reminder text not asked for", false, "", false, "hi", false, "", "关机", {"power 1 force"}},
        {"music without a file", false, "", false, "", true, "", "关机", {"power 1 force"}},
        {"music file not asked for", false, "", false, "", false, "a.mid", "关机", {"power 1 force"}},
        {"reminder and music", false, "", true, "hi", true, "a.wav", "重启",
         {"open ReminderBox", "music a.wav", "open InfoBox", "power 2 force"}},
        {"log off only", false, "", false, "", false, "", "注销", {"power 3 force"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness w(10, 45, 20);
        if (c.program) w.click("运行程序选择框");
        w.type("运行程序编辑框", c.commandLine);
        if (c.reminder) w.click("弹出窗口选择框");
        w.type("窗口内容编辑框", c.reminderText);
        if (c.music) w.click("播放音乐选择框");
        w.type("播放音乐编辑框", c.musicPath);
        if (*c.power)
            w.click(c.power);
        else
            w.rt.setChecked(kMainWindow, "关机", 0);  // as the mode-selection dialog leaves them
        w.enterClockTarget("10", "45", "20", "1");
        w.click("定时图形按钮");  // due this very second: fires within the click
        EXPECT_EQ(w.rt.requests(), c.expected);
        EXPECT_TRUE(w.timeFieldsEnabled(true));
    }
}

TEST(TaskActions, EveryCheckedPowerButtonIsRequestedInCodeOrder) {
    Harness w(10, 45, 20);
    w.rt.setChecked(kMainWindow, "待机", 1);  // a program write leaves 关机 checked
    w.enterClockTarget("10", "45", "20");
    w.click("定时图形按钮");
    EXPECT_EQ(w.powerRequests(), (Texts{"power 1 force", "power 4 force"}));
}

TEST(TaskActions, ExitDuringTheProgramWaitEndsTheSequence) {
    Harness w(22, 59, 58);
    setUpAllTasks(w);
    w.rt.onProgram([&] { w.rt.destroyWindow(kMainWindow); });
    w.runUntil(23, 0, 0);
    EXPECT_EQ(w.rt.requests(), Texts{R"(program C:\Tools\backup.exe /quiet)"});
}

TEST(TaskActions, BoxesWithoutTheirWindowsReturnAtOnce) {
    Harness w(22, 59, 58);
    w.engine.setReminderBoxHook(nullptr);
    w.engine.setInfoBoxHook(nullptr);
    setUpAllTasks(w);
    w.runUntil(23, 0, 0);
    EXPECT_EQ(w.rt.requests(),
              (Texts{R"(program C:\Tools\backup.exe /quiet)", R"(music D:\音乐\晚安.mp3)", "power 1 force"}));
}

TEST(ClockLabels, ShowTheDateAndTimeFromTheStartAndEverySecond) {
    Harness w(DateTime{2024, 12, 31, 23, 59, 59, 250});
    EXPECT_EQ(w.text("时间标签"), "2024年12月31日");
    EXPECT_EQ(w.text("时间标签1"), "2024年12月31日");
    for (const char* label : {"现在时间标签", "现在时间标签1", "现在时间标签2"})
        EXPECT_EQ(w.text(label), " 现在时间：2024-12-31 23:59:59") << label;
    w.tick();
    EXPECT_EQ(w.text("时间标签"), "2025年1月1日");
    EXPECT_EQ(w.text("时间标签1"), "2025年1月1日");
    for (const char* label : {"现在时间标签", "现在时间标签1", "现在时间标签2"})
        EXPECT_EQ(w.text(label), " 现在时间：2025-01-01 00:00:00") << label;
}

} // namespace
} // namespace oravix
