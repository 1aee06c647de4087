// Start-up, the single-instance guard and every way out.
#include <map>

#include "tests/headless/driver.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix::test {
namespace {

// The texts can be compared exactly because the fixture's clock starts at 10:00:00 on 1 January
// 2025.
TEST_F(AppTest, FirstStartShowsTheWindowFilledAndTheSplash) {
    EXPECT_EQ(rt.geometry(kMain, "", Geometry::Left), 50);
    EXPECT_EQ(rt.geometry(kMain, "", Geometry::Top), 50);
    EXPECT_EQ(rt.geometry(kMain, "", Geometry::Width), 300);
    EXPECT_EQ(rt.geometry(kMain, "", Geometry::Height), 194);
    EXPECT_EQ(rt.text(kMain, "时间标签"), "2025年1月1日");
    EXPECT_EQ(rt.text(kMain, "时间标签1"), "2025年1月1日");
    for (auto label : {"现在时间标签", "现在时间标签1", "现在时间标签2"})
        EXPECT_EQ(rt.text(kMain, label), " 现在时间：2025-01-01 10:00:00") << label;
    EXPECT_TRUE(rt.visible(kMain, "图片框2"));
    EXPECT_EQ(rt.geometry(kMain, "图片框2", Geometry::Left), 43);
    EXPECT_EQ(rt.geometry(kMain, "图片框2", Geometry::Top), 30);
    EXPECT_EQ(rt.page(kMain, "选择夹1"), 0);
    EXPECT_EQ(rt.checked(kMain, "关机"), 1);
    EXPECT_EQ(rt.checked(kMain, "关机1"), 1);
    EXPECT_EQ(rt.text(kMain, "超级按钮4"), "暂停");
    // A normal start leaves this list empty. The tray icon added at start is recorded separately,
    // in trayRequests().
    EXPECT_TRUE(rt.requests().empty());
}

// The two checks read different labels, after one second and after three in all, so neither label
// may lag behind the clock.
TEST_F(AppTest, ClocksRefreshEverySecond) {
    rt.advance(1000);
    EXPECT_EQ(rt.text(kMain, "现在时间标签2"), " 现在时间：2025-01-01 10:00:01");
    rt.advance(2000);
    EXPECT_EQ(rt.text(kMain, "现在时间标签"), " 现在时间：2025-01-01 10:00:03");
}

TEST(Clocks, TickAsTheSecondTurnsWhenStartedMidSecond) {
    DateTime start = at(10, 0, 0);
    start.millisecond = 400;
    Driver p(std::make_shared<HeadlessSystem>(), start);
    p.start();
    p.rt.advance(599);
    EXPECT_EQ(p.rt.text(kMain, "现在时间标签"), " 现在时间：2025-01-01 10:00:00");
    p.rt.advance(1);
    EXPECT_EQ(p.rt.text(kMain, "现在时间标签"), " 现在时间：2025-01-01 10:00:01");
    // The schedule sees its target second as it turns, not up to a second later.
    p.rt.type(kMain, "时编辑框", "10");
    p.rt.type(kMain, "分编辑框", "0");
    p.rt.type(kMain, "秒编辑框", "5");
    p.rt.click(kMain, "定时图形按钮");
    p.rt.advance(3999);
    EXPECT_TRUE(p.rt.requestsBesides("PowerWarningBox").empty());
    p.rt.advance(1);
    EXPECT_EQ(p.rt.requestsBesides("PowerWarningBox"), std::vector<std::string>{"power 1 force"});
}

TEST_F(AppTest, SplashGoesAfterThreeSecondsOrOnAPress) {
    rt.advance(2500);
    EXPECT_TRUE(rt.visible(kMain, "图片框2"));
    rt.advance(500);
    EXPECT_FALSE(rt.visible(kMain, "图片框2"));

    Driver other(std::make_shared<HeadlessSystem>());
    other.start();
    other.rt.leftDown(kMain, "图片框2");
    EXPECT_FALSE(other.rt.visible(kMain, "图片框2"));
}

TEST_F(AppTest, AtRestOnlyTheClockLinesAreWrittenAndTheSplashCounterIsStopped) {
    // The counter stops as the picture goes: nothing shows the picture again.
    rt.advance(3000);
    ASSERT_FALSE(rt.visible(kMain, "图片框2"));
    EXPECT_EQ(rt.period(kMain, "时钟3"), 0);
    EXPECT_FALSE(rt.nextTickIn(kMain, "时钟3"));

    // A minute at rest: the clock lines change every second and are written; the date
    // labels and everything else hold what they show and are not.
    rt.watchWrites(kMain);
    // The counter already holds the ticks of the first three seconds, so the limit below applies
    // to the difference.
    const std::uint64_t ticks = rt.ticksDelivered();
    rt.advance(60'000);
    std::map<std::string, int> writes;
    // A write is recorded as window, dot, control, space and value. Cutting at the first space
    // leaves the control, so the map counts writes per control.
    for (const auto& w : rt.writes()) writes[w.substr(0, w.find(' '))]++;
    // The whole map is compared, so a write to any other control adds a key and fails the test,
    // even if it only wrote the same text again.
    EXPECT_EQ(writes, (std::map<std::string, int>{
                          {"MainWindow.现在时间标签", 60}, {"MainWindow.现在时间标签1", 60}, {"MainWindow.现在时间标签2", 60}}));
    // Wake-ups: the 1-second clocks only, at most four a second (was six with 时钟3).
    EXPECT_LE(rt.ticksDelivered() - ticks, 4u * 60u);
}

TEST_F(AppTest, SecondCopyIsRefusedAndEitherButtonEndsIt) {
    for (auto button : {"图形按钮1", "图形按钮2"}) {
        SCOPED_TRACE(button);
        Driver second(system);
        std::string shown;
        second.rt.onModal([&] {
            shown = second.rt.text("AlreadyRunningBox", "编辑框1");
            second.rt.click("AlreadyRunningBox", button);
        });
        EXPECT_EQ(second.start(), 0);
        EXPECT_TRUE(second.rt.exited());
        EXPECT_EQ(second.rt.exitCode(), 0);
        EXPECT_EQ(shown, "程序已经在运行啦！");
        EXPECT_EQ(second.rt.requests(),
                  (std::vector<std::string>{"open AlreadyRunningBox", "sound open.wav", "sound close.wav", "exit 0"}));
    }
    // The first copy is untouched.
    EXPECT_TRUE(rt.windowExists(kMain));
    EXPECT_TRUE(rt.visible(kMain, ""));
    EXPECT_TRUE(rt.requests().empty());
}

TEST_F(AppTest, StartAfterTheFirstHasEndedRunsNormally) {
    first.reset();
    Driver again(system);
    EXPECT_EQ(again.start(), 0);
    EXPECT_FALSE(again.rt.exited());
    EXPECT_TRUE(again.rt.requests().empty());
    Driver third(system);
    third.rt.onModal([&] { third.rt.click("AlreadyRunningBox", "图形按钮1"); });
    third.start();
    EXPECT_TRUE(third.rt.exited());
}

TEST(Guard, AnswersOneZeroOrMinusOne) {
    auto system = std::make_shared<HeadlessSystem>();
    Driver a(system), b(system);
    EXPECT_EQ(a.app.checkAlreadyRunning(kInstanceObjectName), 0);
    EXPECT_EQ(b.app.checkAlreadyRunning(kInstanceObjectName), 1);

    auto broken = std::make_shared<HeadlessSystem>();
    broken->failCreation = true;
    Driver c(broken);
    EXPECT_EQ(c.app.checkAlreadyRunning(kInstanceObjectName), -1);
    // Start-up goes on as for a first copy.
    EXPECT_EQ(c.start(), 0);
    EXPECT_FALSE(c.rt.exited());
    EXPECT_EQ(c.rt.geometry(kMain, "", Geometry::Width), 300);
}

TEST(Guard, RefusedCopyWhoseFirstEndedMeanwhileShowsTheStoredText) {
    auto system = std::make_shared<HeadlessSystem>();
    auto first = std::make_unique<Driver>(system);
    first->start();
    Driver second(system);
    EXPECT_EQ(second.app.checkAlreadyRunning(kInstanceObjectName), 1);
    first.reset();  // the first copy ends before the box's own test
    std::string shown;
    second.rt.onModal([&] {
        shown = second.rt.text("AlreadyRunningBox", "编辑框1");
        second.rt.click("AlreadyRunningBox", "图形按钮2");
    });
    second.act([&] { openAlreadyRunningBox(second.app); });
    EXPECT_EQ(shown, "获取信息失败！请告知我们！");
    EXPECT_EQ(second.rt.exitCode(), 0);
}

TEST(Guard, TwentySimultaneousDoubleStartsRunOneCopyEach) {
    // Two copies start at the same moment: the second one runs its whole start in
    // the first one's gap between finding no object and making it.
    auto system = std::make_shared<HeadlessSystem>();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto a = std::make_unique<Driver>(system), b = std::make_unique<Driver>(system);
        Driver& early = round % 2 ? *b : *a;
        Driver& late = round % 2 ? *a : *b;
        for (Driver* p : {a.get(), b.get()})
            p->rt.onModal([p] { p->rt.click("AlreadyRunningBox", "图形按钮1"); });
        int started = 0;
        system->beforeCreate = [&] {
            system->beforeCreate = nullptr;
            EXPECT_EQ(system->references(kInstanceObjectName), 0);  // the early copy's open found nothing
            ++started;
            late.start();
        };
        early.start();
        EXPECT_EQ(started, 1);
        int running = 0;
        for (Driver* p : {a.get(), b.get()}) {
            if (p->rt.exited()) {
                EXPECT_EQ(p->rt.requests().front(), "open AlreadyRunningBox");
                EXPECT_EQ(p->rt.exitCode(), 0);
            } else {
                ++running;
                EXPECT_TRUE(p->rt.visible(kMain, ""));
            }
        }
        EXPECT_EQ(running, 1);
        a.reset();
        b.reset();
        EXPECT_EQ(system->references(kInstanceObjectName), 0);
    }
}

// A hand's ways out: the 退出 button, the red ×, the icon's 退出程序 and the
// 系统设置 menu's 退出程序 entry.
struct ExitPath {
    const char* what;
    std::function<void(HeadlessRuntime&)> act;
};
const ExitPath kExitPaths[] = {
    {"退出 button", [](HeadlessRuntime& r) { r.click(kMain, "图形按钮6"); }},
    {"close button", [](HeadlessRuntime& r) { r.click(kMain, "图形按钮1"); }},
    {"icon's 退出程序",
     [](HeadlessRuntime& r) {
         r.menuAnswer("(&E).退出程序");
         r.trayEvent(kMain, 3);
     }},
    {"系统设置 退出程序 entry",
     [](HeadlessRuntime& r) {
         r.click(kMain, "超级按钮1");
         r.click(kMain, "超级按钮7");
     }},
};

constexpr std::string_view kExitLines = "当前有任务在等待\r\n执行，退出将取消它。\r\n继续吗？";

// With nothing armed each way out ends the program at once; with something
// armed it asks first, naming it: 是 ends the program and drops it, 否 (also
// Enter, the default) leaves everything as it was and it still fires.
TEST(Exit, AsksFirstOnlyWhileSomethingIsArmed) {
    struct Arming {
        const char* what;
        std::function<void(Driver&)> arm;
        std::string words;  // the question's first line; empty: nothing armed, no question
        bool fires;         // within 45 s, when kept
    };
    const Arming armings[] = {
        {"nothing", [](Driver&) {}, "", false},
        {"a clock time", [](Driver& p) { armClockTime(p.rt, "10", "0", "42"); }, "10:00:42 关闭系统", true},
        {"a running countdown", [](Driver& p) { armCountdownFor(p.rt, "0", "40", "关机1"); }, "倒计时 10:00:42 关闭系统",
         true},
        {"a paused countdown",
         [](Driver& p) {
             armCountdownFor(p.rt, "0", "40", "关机1");
             p.rt.click(kMain, "超级按钮4");
         },
         "已暂停的倒计时", false},
        {"a watch",
         [](Driver& p) {
             ASSERT_FALSE(p.app.engine().orderWatch({WatchKind::ProgramEnd, PowerCode::Restart, std::nullopt, "render.exe"}));
         },
         "等 render.exe 结束后重新启动", false},
        {"a clock time and a countdown",
         [](Driver& p) {
             armClockTime(p.rt, "11", "0", "0");
             armCountdownFor(p.rt, "0", "40", "关机1");
         },
         "11:00:00 关闭系统\r\n倒计时 10:00:42 关闭系统", true},
    };
    const struct Answer {
        const char* what;
        std::function<void(HeadlessRuntime&)> give;
        bool yes;
    } answers[] = {
        {"是", [](HeadlessRuntime& r) { r.click(window::PowerConfirmBox, "图形按钮3"); }, true},
        {"否", [](HeadlessRuntime& r) { r.click(window::PowerConfirmBox, dlg::图形按钮1); }, false},
        {"Enter", [](HeadlessRuntime& r) { r.pressKey(window::PowerConfirmBox, "", DialogKey::Enter); }, false},
    };
    for (const auto& path : kExitPaths)
        for (const auto& arming : armings)
            for (const auto& answer : answers) {
                SCOPED_TRACE(std::string(path.what) + ", " + arming.what + ", " + answer.what);
                auto system = std::make_shared<HeadlessSystem>();
                system->programs.start("render.exe", "渲染");
                Driver p(system, at(10, 0, 0));
                ASSERT_EQ(p.start(), 0);
                arming.arm(p);
                p.rt.clearRequests();
                std::optional<std::string> question;
                p.rt.onModal([&] {
                    if (!p.rt.windowExists(window::PowerConfirmBox)) return;  // the helper window's own
                    question = p.rt.text(window::PowerConfirmBox, dlg::编辑框1);
                    // The box is made large enough that no line wraps.
                    for (std::size_t from = 0, end = 0; end != std::string::npos; from = end + 2) {
                        end = question->find("\r\n", from);
                        const std::string line = question->substr(from, end - from);
                        EXPECT_TRUE(p.rt.textFits(window::PowerConfirmBox, dlg::编辑框1, line)) << line;
                    }
                    answer.give(p.rt);
                });
                p.act([&] { path.act(p.rt); });
                const bool asked = !arming.words.empty();
                EXPECT_EQ(question, asked ? std::optional(arming.words + "\r\n" + std::string(kExitLines)) : std::nullopt);
                const bool ends = !asked || answer.yes;
                EXPECT_EQ(p.rt.windowExists(kMain), !ends);
                EXPECT_EQ(p.rt.loopEnded(), ends);
                EXPECT_EQ(p.rt.trayIcon(kMain).has_value(), !ends);
                if (!ends) {
                    std::string words = armedWords(p.app.engine().cancellable());
                    if (const auto comma = words.find("，"); comma != std::string::npos) words.replace(comma, 3, "\r\n");
                    EXPECT_EQ(words, arming.words) << "left as it was";
                }
                p.rt.clearRequests();
                p.rt.advance(45000);
                Texts powers;
                for (const auto& r : p.rt.requests())
                    if (r.rfind("power", 0) == 0) powers.push_back(r);
                EXPECT_EQ(powers, !ends && arming.fires ? Texts{"power 1 force"} : Texts{});
            }
}

// Tasks of the third page still owe their power request while their box is open: an
// exit asks about it too, and 是 drops it with the program.
TEST(Exit, AsksWhileTasksStillOweTheirPowerRequest) {
    for (const auto& path : kExitPaths)
        for (bool yes : {true, false}) {
            SCOPED_TRACE(std::string(path.what) + (yes ? ", 是" : ", 否"));
            Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
            ASSERT_EQ(p.start(), 0);
            HeadlessRuntime& rt = p.rt;
            rt.selectPage(kMain, "选择夹1", 2);
            rt.setChecked(kMain, "关机", 1);
            rt.click(kMain, "弹出窗口选择框");
            rt.type(kMain, "窗口内容编辑框", "该休息了");
            armClockTime(rt, "10", "0", "5", "关机", "1");
            std::optional<std::string> question;
            rt.onModal([&] {  // the reminder, open as the exit is asked for
                rt.onModal([&] {
                    question = rt.text(window::PowerConfirmBox, dlg::编辑框1);
                    rt.click(window::PowerConfirmBox, yes ? "图形按钮3" : dlg::图形按钮1);
                });
                path.act(rt);
                if (rt.windowExists(window::ReminderBox)) rt.click(window::ReminderBox, dlg::图形按钮1);
            });
            p.act([&] { rt.advance(6000); });
            EXPECT_EQ(question, "10:00:05 关闭系统\r\n" + std::string(kExitLines));
            EXPECT_EQ(rt.windowExists(kMain), !yes);
            Texts powers;
            for (const auto& r : rt.requests())
                if (r.rfind("power", 0) == 0) powers.push_back(r);
            EXPECT_EQ(powers, yes ? Texts{} : Texts{"power 1 force"});
        }
}

// The schedule's moment comes while the question is open: its power request is
// made once, the question closes unanswered, and nothing else is dropped.
TEST(Exit, AMomentThatComesWhileAskingClosesTheQuestion) {
    for (const auto& path : kExitPaths) {
        SCOPED_TRACE(path.what);
        Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& rt = p.rt;
        armClockTime(rt, "10", "0", "5");
        armCountdownFor(rt, "0", "50", "重启1");
        rt.advance(3000);
        rt.clearRequests();
        bool openAfter = true;
        rt.onModal([&] {
            if (!rt.windowExists(window::PowerConfirmBox)) return;
            rt.advance(3000);
            openAfter = rt.windowExists(window::PowerConfirmBox);
        });
        p.act([&] { path.act(rt); });
        EXPECT_FALSE(openAfter);
        EXPECT_TRUE(rt.windowExists(kMain));
        EXPECT_FALSE(rt.loopEnded());
        EXPECT_TRUE(p.app.engine().countdownArmed()) << "not dropped by the question";
        Texts powers;
        for (const auto& r : rt.requests())
            if (r.rfind("power", 0) == 0) powers.push_back(r);
        EXPECT_EQ(powers, Texts{"power 1 force"});
    }
}

// Windows shutting down or logging off ends the program as it asks, armed or not.
TEST(Exit, TheSessionsEndNeverAsks) {
    Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
    ASSERT_EQ(p.start(), 0);
    armClockTime(p.rt, "10", "0", "42");
    p.rt.clearRequests();
    int code = -1;
    try {
        p.rt.endSession();
    } catch (const HeadlessExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(p.rt.requests(), (Texts{"session end", "exit 0"}));
}

// The third page's margin is a few pixels wide: a press there ends the program
// only while nothing is armed, and drops nothing that is.
TEST_F(AppTest, MarginPressEndsTheProgramOnlyWithNothingArmed) {
    struct Case {
        const char* what;
        std::function<void(HeadlessRuntime&)> arm;
        bool ends;
        std::vector<std::string> fired;  // within 43 s of the press
    };
    const auto clockTime = [](const char* suffix) {
        return [suffix](HeadlessRuntime& r) {
            r.selectPage(kMain, "选择夹1", *suffix ? 2 : 0);
            r.type(kMain, std::string("时编辑框") + suffix, "10");
            r.type(kMain, std::string("分编辑框") + suffix, "0");
            r.type(kMain, std::string("秒编辑框") + suffix, "30");
            if (*suffix) {  // as the mode dialog leaves the third page: no power action, a reminder
                r.setChecked(kMain, "关机", 0);
                r.click(kMain, "弹出窗口选择框");
                r.type(kMain, "窗口内容编辑框", "该休息了");
            }
            r.click(kMain, "定时图形按钮");
        };
    };
    const auto countdown = [](bool pause) {
        return [pause](HeadlessRuntime& r) {
            r.setVisible(kMain, "计时图形按钮", true);
            r.setChecked(kMain, "关机1", 1);
            r.selectPage(kMain, "选择夹1", 1);
            r.type(kMain, "编辑框3", "40");
            r.click(kMain, "计时图形按钮");
            if (pause) r.click(kMain, "超级按钮4");
        };
    };
    const Case cases[] = {
        {"nothing armed", [](HeadlessRuntime&) {}, true, {}},
        {"schedule armed on the first page", clockTime(""), false, {"power 1 force"}},
        {"schedule armed on the third page", clockTime("1"), false,
         {"open ReminderBox", "sound reminder.wav", "open InfoBox", "sound open.wav"}},
        {"countdown running", countdown(false), false, {"power 1 force"}},
        {"countdown paused", countdown(true), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
        p.start();
        c.arm(p.rt);
        p.rt.clearRequests();
        p.rt.selectPage(kMain, "选择夹1", 2);
        p.act([&] { EXPECT_TRUE(p.rt.leftDown(kMain, "外形框5")); });
        EXPECT_EQ(p.rt.windowExists(kMain), !c.ends);
        EXPECT_EQ(p.rt.loopEnded(), c.ends);
        if (c.ends) continue;
        // What was armed still runs: the schedule fires at 10:00:30, a running countdown after its 40 s.
        Engine& e = p.app.engine();
        EXPECT_TRUE(e.state().scheduleArmed != 0 || e.countdownArmed());
        p.rt.advance(43000);
        EXPECT_EQ(p.rt.requestsBesides("PowerWarningBox"), c.fired);
    }
}

TEST_F(AppTest, ExitEntryClosesItsPanelAndUsesTheHelperWindow) {
    rt.click(kMain, "超级按钮1");
    EXPECT_TRUE(rt.visible(kMain, "外形框2"));
    rt.click(kMain, "超级按钮7");
    // The helper window is the only request, so this way out asks no question and plays no sound.
    EXPECT_EQ(rt.requests(), (std::vector<std::string>{"open ExitHelperWindow"}));
    EXPECT_FALSE(rt.windowExists(kMain));
    EXPECT_TRUE(rt.loopEnded());
}

}  // namespace
}  // namespace oravix::test
