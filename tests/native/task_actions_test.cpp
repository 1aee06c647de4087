/*
 * Drives the main window through its controls on a simulated clock and compares the requests that
 * the headless runtime recorded, in order, with the expected ones. A test ticks the task boxes,
 * fills their fields, enters a clock time and arms it, then moves the clock until the schedule
 * fires: program, reminder, music, info box, power action. Answers to boxes and callbacks have to
 * be queued before the clock moves or the arming click is made, because the boxes open inside
 * those calls. Callbacks look at the state midway, while a box is open or the program runs.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/headless/driver.h"

namespace oravix {
namespace {

using test::Driver;
using Texts = std::vector<std::string>;

// The third page set for 23:00:00 with all three tasks.
void setUpAllTasks(Driver& w) {
    w.click("运行程序选择框");
    w.type("运行程序编辑框", R"(C:\Tools\backup.exe /quiet)");
    w.click("弹出窗口选择框");
    w.type("窗口内容编辑框", "该休息了");
    w.click("播放音乐选择框");
    w.type("播放音乐编辑框", R"(D:\音乐\晚安.mp3)");
    w.enterClockTarget("23", "0", "0", "1");
    // Arming comes last: the tasks and the time have to be in place by then, since a target in the
    // current second fires within this very click.
    w.click("定时图形按钮");
}

// Takes three snapshots of the same growing list: with the reminder open, with the info box open
// and after the end. Each step may appear only once the one before it is over.
TEST(TaskActions, ThirdPageRunsItsTasksInOrderEachBoxHoldingTheNextStep) {
    Driver w(22, 59, 58);
    setUpAllTasks(w);
    std::string reminder, info;
    Texts beforeReminderClosed, beforeInfoClosed;
    // The callback runs while the box is still open, so this snapshot stops at "sound
    // reminder.wav"; the closing sound and the music first show in the snapshot of the info box.
    // Requests of the PowerWarningBox are filtered out here and below.
    w.answerBox("ReminderBox", "图形按钮1", &reminder, [&] { beforeReminderClosed = w.rt.requestsBesides("PowerWarningBox"); });
    w.answerBox("InfoBox", "图形按钮2", &info, [&] { beforeInfoClosed = w.rt.requestsBesides("PowerWarningBox"); });
    w.runUntil(23, 0, 0);
    EXPECT_EQ(beforeReminderClosed,
              (Texts{R"(program C:\Tools\backup.exe /quiet)", "open ReminderBox", "sound reminder.wav"}));
    EXPECT_EQ(beforeInfoClosed, (Texts{R"(program C:\Tools\backup.exe /quiet)", "open ReminderBox", "sound reminder.wav",
                                       "sound close.wav", R"(music D:\音乐\晚安.mp3)", "open InfoBox", "sound open.wav"}));
    // The power request stands last, after the closing sound of the info box, so the machine is
    // not told to shut down while a box still waits for its answer.
    EXPECT_EQ(w.rt.requestsBesides("PowerWarningBox"), (Texts{R"(program C:\Tools\backup.exe /quiet)", "open ReminderBox", "sound reminder.wav",
                                      "sound close.wav", R"(music D:\音乐\晚安.mp3)", "open InfoBox", "sound open.wav",
                                      "sound close.wav", "power 1 force"}));
    EXPECT_EQ(reminder, "该休息了");
    EXPECT_EQ(info, "提醒！你指定任务的时间到啦！^o^");
    EXPECT_FALSE(w.rt.windowExists("ReminderBox"));
    EXPECT_FALSE(w.rt.windowExists("InfoBox"));
}

// Leading and trailing spaces, tabs, blank lines and long text must reach the box unchanged;
// trimming or joining lines on the way would fail one of these.
TEST(TaskActions, ReminderTextIsShownByteForByte) {
    for (const char* text : {"睡觉", "  前后的空格留着  ", "\r\n第一行\r\n\r\n第三行\r\n", "\t制表符\t",
                             "很长的提醒：一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"}) {
        SCOPED_TRACE(text);
        Driver w(10, 45, 20);
        w.click("弹出窗口选择框");
        w.type("窗口内容编辑框", text);
        std::string shown;
        w.answerBox("ReminderBox", "图形按钮2", &shown);
        w.answerBox("InfoBox");
        w.enterClockTarget("10", "45", "20", "1");  // the current second: fires at once
        w.click("定时图形按钮");
        EXPECT_EQ(shown, text);
        EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
    }
}

TEST(TaskActions, BoxesOpenBesideMainWindowAlsoWhileItIsHidden) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        Driver w(10, 45, 20);
        w.click("弹出窗口选择框");
        w.type("窗口内容编辑框", "睡觉");
        w.enterClockTarget("10", "45", "22", "1");
        w.click("定时图形按钮");
        // The window is moved after arming, so the boxes have to take its position when they open
        // and not the one it had when the schedule was set.
        w.rt.setGeometry(kMainWindow, "", Geometry::Left, 700);
        w.rt.setGeometry(kMainWindow, "", Geometry::Top, 300);
        if (hidden) w.click("图形按钮4");
        std::vector<std::array<int, 2>> places;
        // Returns a callback that outlives this call, so box is captured by copy while places and
        // w, which live until the end of the loop body, are captured by reference.
        const auto place = [&](const char* box) {
            return [&, box] { places.push_back({w.rt.geometry(box, "", Geometry::Left), w.rt.geometry(box, "", Geometry::Top)}); };
        };
        w.answerBox("ReminderBox", "图形按钮1", nullptr, place("ReminderBox"));
        w.answerBox("InfoBox", "图形按钮1", nullptr, place("InfoBox"));
        w.tick();
        w.tick();
        // 758 is 700 + 58 and 340 is 300 + 40: both boxes open at the same offset from the main
        // window's corner, hidden or not.
        EXPECT_EQ(places, (std::vector<std::array<int, 2>>{{758, 340}, {758, 340}}));
        EXPECT_EQ(w.rt.visible(kMainWindow, ""), !hidden);
        EXPECT_EQ(w.powerRequests(), Texts{"power 1 force"});
    }
}

TEST(TaskActions, WindowStaysLiveWhileTheProgramRuns) {
    Driver w(22, 59, 58);
    setUpAllTasks(w);
    Texts seenDuringWait;
    // Runs inside the wait for the program, which starts at 23:00:00. Moving the clock 5000 ms
    // here makes the labels read 23:00:05, which they can only do if ticks are still handled
    // during the wait.
    w.rt.onProgram([&] {
        w.rt.advance(5000);
        EXPECT_EQ(w.text("现在时间标签"), " 现在时间：2024-05-09 23:00:05");
        EXPECT_EQ(w.text("现在时间标签2"), " 现在时间：2024-05-09 23:00:05");
        EXPECT_EQ(w.text("时间标签"), "2024年5月9日");
        EXPECT_TRUE(w.timeFieldsEnabled(true));
        seenDuringWait = w.rt.requestsBesides("PowerWarningBox");
    });
    w.answerBox("ReminderBox");
    w.answerBox("InfoBox");
    w.runUntil(23, 0, 0);
    // Nothing after the program until it ended, and the schedule fired once.
    EXPECT_EQ(seenDuringWait, Texts{R"(program C:\Tools\backup.exe /quiet)"});
    // Five seconds of ticks passed during the wait, yet each box opened once: a tick inside the
    // sequence must not start it again.
    EXPECT_EQ(w.requestsStartingWith("open"), (Texts{"open ReminderBox", "open InfoBox"}));
    EXPECT_EQ(w.rt.requestsBesides("PowerWarningBox").back(), "power 1 force");
}

// The countdown of 2 s ends at 23:00:00 and the clock time is 22:59:59, so one tick opens the
// reminder and the countdown runs out behind it. Its "power 3 force" therefore falls between the
// reminder's two sounds, and the schedule's own "power 1 force" comes at the end.
TEST(TaskActions, ClocksTickAndARunningCountdownFiresWhileABoxIsOpen) {
    Driver w(22, 59, 58);
    w.showCountdownButtons();
    w.type("编辑框3", "2");
    w.click("计时图形按钮");
    w.placeScheduleButtons(false);
    w.click("关机");
    w.click("注销1");
    w.click("弹出窗口选择框");
    w.type("窗口内容编辑框", "该休息了");
    w.enterClockTarget("22", "59", "59", "1");
    w.click("定时图形按钮");
    std::string clockInBox;
    w.answerBox("ReminderBox", "图形按钮1", nullptr, [&] {
        w.rt.advance(10000);
        clockInBox = w.text("现在时间标签");
    });
    w.answerBox("InfoBox");
    // Drops what was recorded while arming, so the list compared below starts with the tick.
    w.rt.clearRequests();
    w.tick();
    EXPECT_EQ(clockInBox, " 现在时间：2024-05-09 23:00:09");
    EXPECT_EQ(w.rt.requestsBesides("PowerWarningBox"), (Texts{"open ReminderBox", "sound reminder.wav", "power 3 force", "sound close.wav",
                                      "open InfoBox", "sound open.wav", "sound close.wav", "power 1 force"}));
}

TEST(TaskActions, AnExitWhileABoxIsOpenEndsTheSequence) {
    for (const char* box : {"ReminderBox", "InfoBox"}) {
        SCOPED_TRACE(box);
        Driver w(10, 45, 20);
        w.click("弹出窗口选择框");
        w.type("窗口内容编辑框", "该休息了");
        // The info box comes after the reminder, so in that round the reminder has to be answered
        // first for the sequence to get there.
        if (std::string_view(box) == "InfoBox") w.answerBox("ReminderBox");
        w.answerBox(box, "图形按钮2", nullptr, [&] {
            // Queued before exitProgram, because the confirmation opens inside that call and needs
            // its answer ready.
            w.rt.onModal([&] { w.rt.click(window::PowerConfirmBox, "图形按钮3"); });  // 是: its power request is dropped
            w.app.exitProgram();
        });
        w.enterClockTarget("10", "45", "20", "1");
        w.click("定时图形按钮");
        // The box, then the question of the exit, and nothing after.
        const auto opened = w.requestsStartingWith("open");
        // An ASSERT, since end()[-2] below would reach before the start of a shorter list.
        ASSERT_GE(opened.size(), 2u);
        EXPECT_EQ(opened.end()[-2], std::string("open ") + box);
        EXPECT_EQ(opened.back(), "open PowerConfirmBox");
        EXPECT_TRUE(w.powerRequests().empty());
        EXPECT_FALSE(w.rt.windowExists(box));
    }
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
         {"open ReminderBox", "sound reminder.wav", "music a.wav", "open InfoBox", "sound open.wav", "power 2 force"}},
        {"log off only", false, "", false, "", false, "", "注销", {"power 3 force"}},
    };
    // The texts are typed whether or not their box is ticked, so the "not asked for" rows show
    // that the tick decides. An empty command line is still requested as "program ", while an
    // empty reminder or music path skips its step and the info box with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver w(10, 45, 20);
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
        EXPECT_EQ(w.rt.requestsBesides("PowerWarningBox"), c.expected);
        EXPECT_TRUE(w.timeFieldsEnabled(true));
    }
}

TEST(TaskActions, EveryCheckedPowerButtonIsRequestedInCodeOrder) {
    Driver w(10, 45, 20);
    w.rt.setChecked(kMainWindow, "待机", 1);  // a program write leaves 关机 checked
    w.enterClockTarget("10", "45", "20");
    w.click("定时图形按钮");
    EXPECT_EQ(w.powerRequests(), (Texts{"power 1 force", "power 4 force"}));
}

TEST(TaskActions, ExitDuringTheProgramWaitEndsTheSequence) {
    Driver w(22, 59, 58);
    setUpAllTasks(w);
    w.rt.onProgram([&] { w.rt.destroyWindow(kMainWindow); });
    w.runUntil(23, 0, 0);
    EXPECT_EQ(w.rt.requestsBesides("PowerWarningBox"), Texts{R"(program C:\Tools\backup.exe /quiet)"});
}

TEST(ClockLabels, ShowTheDateAndTimeFromTheStartAndEverySecond) {
    Driver w(DateTime{2024, 12, 31, 23, 59, 59, 250});
    EXPECT_EQ(w.text("时间标签"), "2024年12月31日");
    EXPECT_EQ(w.text("时间标签1"), "2024年12月31日");
    for (const char* label : {"现在时间标签", "现在时间标签1", "现在时间标签2"})
        EXPECT_EQ(w.text(label), " 现在时间：2024-12-31 23:59:59") << label;
    // From 23:59:59.250 one tick crosses the year. It also shows both formats at one-digit values:
    // 2025年1月1日 without padding, 2025-01-01 with it.
    w.tick();
    EXPECT_EQ(w.text("时间标签"), "2025年1月1日");
    EXPECT_EQ(w.text("时间标签1"), "2025年1月1日");
    for (const char* label : {"现在时间标签", "现在时间标签1", "现在时间标签2"})
        EXPECT_EQ(w.text(label), " 现在时间：2025-01-01 00:00:00") << label;
}

} // namespace
} // namespace oravix

namespace oravix {
namespace {

// A program that cannot start and music that cannot play are told in a balloon,
// and the sequence goes on to its power action.
TEST(TaskActions, FailuresAreToldAndTheSequenceGoesOn) {
    test::Driver w(22, 59, 58);
    setUpAllTasks(w);
    // Both failures are set before the clock reaches 23:00:00; the program and the music are
    // started inside runUntil.
    w.rt.failNextProgram("找不到文件");
    w.rt.failNextMusic("无法播放此文件");
    w.answerBox("ReminderBox");
    w.answerBox("InfoBox");
    w.runUntil(23, 0, 0);
    // The notices name the bare file: backup.exe without its folder and its /quiet, 晚安.mp3 without
    // D:\音乐.
    EXPECT_EQ(w.notices, (std::vector<std::string>{"无法启动程序 backup.exe：找不到文件",
                                                   "无法播放音乐 晚安.mp3：无法播放此文件"}));
    EXPECT_EQ(w.requestsStartingWith("open"), (std::vector<std::string>{"open ReminderBox", "open InfoBox"}));
    EXPECT_EQ(w.rt.requestsBesides("PowerWarningBox").back(), "power 1 force");
}

} // namespace
} // namespace oravix
