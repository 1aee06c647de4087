/*
 * Drives HeadlessRuntime, a window system that runs in memory, through scripted input, timers,
 * nested waits, services, tray icons and keyboard focus, and compares what it recorded with exact
 * expected texts. Most tests go through Bench, whose control handlers append to one shared event
 * list, so the order of handler calls is checked along with their number. What the program asks of
 * the system is logged apart, in requests(), trayRequests() and writes(). Time moves only when a
 * test moves it, which makes each expected tick exact. The edit rules and access keys are plain
 * functions and are tested from tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/edit_rules.h"
#include "runtime/access_keys.h"
#include "runtime/headless/headless_runtime.h"

namespace oravix {
namespace {

using Texts = std::vector<std::string>;

// A small window with one control of each kind the input rules care about.
struct Bench {
    // Wall time starts at 08:00:00.000 and monotonic time at 0, so after 2500 ms the expected tick
    // texts can be worked out by hand.
    HeadlessRuntime rt{DateTime{2024, 5, 9, 8, 0, 0, 0}};
    Texts events;

    // Appends a control whose handlers log into events. The reference returned points into
    // w.controls and may dangle after the next add, so finish setting a control's extra fields
    // before adding another. The handlers capture this: a Bench must stay where it was built for
    // as long as its window can call them.
    ControlDesc& add(WindowDesc& w, ControlKind kind, std::string name, std::string parent = "", int page = -1) {
        ControlDesc c;
        c.kind = kind;
        c.name = name;
        c.parent = std::move(parent);
        c.page = page;
        // The name is captured by value because the parameter is gone by the time a handler runs.
        c.onClick = [this, name] { events.push_back("click " + name); };
        // Reads the text back at the moment of the event, so the log shows each intermediate
        // state. The window name is fixed to "W": a control added to another window can log clicks
        // this way, but its changes would be looked up in the wrong window.
        c.onChanged = [this, name] { events.push_back("changed " + name + " " + rt.text("W", name)); };
        // Logs monotonic milliseconds, then the wall clock's second and millisecond. The parts are
        // not padded with zeros: 3500 ms after the start reads "3500 3.500", while 1000 ms reads
        // "1000 1.0".
        c.onTick = [this, name] {
            const DateTime t = rt.now();
            events.push_back("tick " + name + " " + std::to_string(rt.monotonicMs()) + " " + std::to_string(t.second) +
                             "." + std::to_string(t.millisecond));
        };
        w.controls.push_back(c);
        return w.controls.back();
    }

    // The order of the add calls matters: timers due at the same moment tick in this order, so t1
    // comes before t2 and both before "stopped". Tests also rely on the limits, parents and pages
    // set here.
    WindowDesc desc() {
        WindowDesc w;
        w.name = "W";
        w.caption = "标题";
        w.rect = {10, 20, 300, 194};
        ControlDesc& digits = add(w, ControlKind::Edit, "digits");
        digits.numbersOnly = true;
        digits.maxLength = 2;
        add(w, ControlKind::Edit, "short").maxLength = 3;
        add(w, ControlKind::Edit, "fixed").readOnly = true;
        add(w, ControlKind::PushButton, "top");
        add(w, ControlKind::Tab, "tab");
        add(w, ControlKind::PushButton, "onFirstPage", "tab", 0);
        add(w, ControlKind::PushButton, "onSecondPage", "tab", 1);
        add(w, ControlKind::GroupBox, "group");
        // r1 and r2 share the parent "group" and so exclude each other; "elsewhere" has no parent
        // and belongs to neither.
        add(w, ControlKind::Radio, "r1", "group").checked = 1;
        add(w, ControlKind::Radio, "r2", "group");
        add(w, ControlKind::Radio, "elsewhere");
        add(w, ControlKind::Check, "check");
        add(w, ControlKind::Timer, "t1").period = 1000;
        add(w, ControlKind::Timer, "t2").period = 1000;
        add(w, ControlKind::Timer, "stopped");
        // Placed on the tab's first page, so that switching to the second takes it out of reach.
        ControlDesc& list = add(w, ControlKind::DropDown, "list", "tab", 0);
        // The entries exist only once the list has been opened, which lets a test tell a pick
        // before opening from one after it.
        list.onDropDown = [this] {
            events.push_back("opening list");
            rt.setItems("W", "list", {"甲 (a.exe)", "乙 (b.exe)"});
        };
        add(w, ControlKind::FileDialog, "dialog");
        w.onDestroying = [this] { events.push_back("destroying W"); };
        return w;
    }

    // Loading as the startup window ties the message loop to "W": destroying it ends the loop.
    Bench() { rt.loadStartupWindow(desc()); }
};

// Each accepted character runs the change handler once, and a refused one runs nothing. For "1a2"
// the "a" is dropped, leaving two events; for "123" the third digit exceeds the limit of 2. The
// limit of "short" counts characters here, not bytes, so three Chinese characters fit.
TEST(HeadlessInput, TypingGoesCharacterByCharacterWithinTheEditsRules) {
    const struct {
        const char* control;
        const char* typed;
        const char* text;
        Texts events;
    } cases[] = {
        {"digits", "1a2", "12", {"changed digits 1", "changed digits 12"}},
        {"digits", "123", "12", {"changed digits 1", "changed digits 12"}},
        {"digits", "-5", "5", {"changed digits 5"}},
        {"short", "一二三四", "一二三", {"changed short 一", "changed short 一二", "changed short 一二三"}},
        {"fixed", "x", "", {}},
    };
    // A new Bench for each case keeps text and events of one case out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.typed);
        Bench b;
        b.rt.type("W", c.control, c.typed);
        EXPECT_EQ(b.rt.text("W", c.control), c.text);
        EXPECT_EQ(b.events, c.events);
    }
}

// A drop-down is a line to type in and a list filled as it opens; an entry picked
// is one change of the line. Out of view (another page) it takes nothing.
TEST(HeadlessInput, ADropDownFillsItsListAsItOpensAndAPickIsOneChange) {
    Bench b;
    ASSERT_TRUE(b.rt.type("W", "list", "c"));
    EXPECT_TRUE(b.rt.items("W", "list").empty());
    // A pick is refused, not thrown, when its index has no entry: here the list is still empty,
    // and index 2 further down is past the end of two entries.
    EXPECT_FALSE(b.rt.chooseItem("W", "list", 0)) << "no entry before it opened";
    ASSERT_TRUE(b.rt.openDropDown("W", "list"));
    EXPECT_EQ(b.rt.items("W", "list"), (Texts{"甲 (a.exe)", "乙 (b.exe)"}));
    EXPECT_EQ(b.rt.text("W", "list"), "c") << "opening keeps what was typed";
    ASSERT_TRUE(b.rt.chooseItem("W", "list", 1));
    // Picking the entry already shown still counts as a successful input. Only the handler stays
    // silent, which is why the events below hold a single change to that entry.
    EXPECT_TRUE(b.rt.chooseItem("W", "list", 1)) << "the same entry again: no change";
    EXPECT_FALSE(b.rt.chooseItem("W", "list", 2));
    EXPECT_EQ(b.rt.text("W", "list"), "乙 (b.exe)");
    EXPECT_EQ(b.events, (Texts{"changed list c", "opening list", "changed list 乙 (b.exe)"}));
    b.rt.selectPage("W", "tab", 1);
    EXPECT_FALSE(b.rt.openDropDown("W", "list"));
    EXPECT_FALSE(b.rt.type("W", "list", "x"));
}

// setText stands for the program's own write and stays silent, while clearByUser stands for the
// user's and reports. The one expected event ends in a space because the text after it is empty.
TEST(HeadlessInput, ProgramWritesRunNoContentHandler) {
    Bench b;
    b.rt.setText("W", "digits", "99");
    EXPECT_TRUE(b.events.empty());
    b.rt.clearByUser("W", "digits");
    b.rt.clearByUser("W", "digits");  // already empty: no change
    EXPECT_EQ(b.events, Texts{"changed digits "});
}

// Input aimed at something the user could not reach is answered with false and runs no handler. A
// control takes input only if its window, its parents and the tab page it sits on allow it too,
// not just its own state.
TEST(HeadlessInput, OnlyReachableControlsTakeInput) {
    const struct {
        const char* name;
        // A plain function pointer, so the preparing lambdas can capture nothing and work only on
        // the runtime they are handed.
        void (*prepare)(HeadlessRuntime&);
        const char* control;
        bool reached;
    } cases[] = {
        {"plain button", [](HeadlessRuntime&) {}, "top", true},
        {"disabled", [](HeadlessRuntime& rt) { rt.setEnabled("W", "top", false); }, "top", false},
        {"hidden", [](HeadlessRuntime& rt) { rt.setVisible("W", "top", false); }, "top", false},
        {"window hidden", [](HeadlessRuntime& rt) { rt.setVisible("W", "", false); }, "top", false},
        {"current tab page", [](HeadlessRuntime&) {}, "onFirstPage", true},
        {"other tab page", [](HeadlessRuntime&) {}, "onSecondPage", false},
        {"page switched", [](HeadlessRuntime& rt) { rt.setPage("W", "tab", 1); }, "onSecondPage", true},
        {"tab hidden", [](HeadlessRuntime& rt) { rt.setVisible("W", "tab", false); }, "onFirstPage", false},
        {"parent disabled", [](HeadlessRuntime& rt) { rt.setEnabled("W", "group", false); }, "r2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        c.prepare(b.rt);
        EXPECT_EQ(b.rt.click("W", c.control), c.reached);
        // Exactly one event for a click that arrived also shows that the preparing calls, such as
        // setPage, log nothing themselves.
        EXPECT_EQ(b.events.size(), c.reached ? 1u : 0u);
    }
    Bench b;
    // A window that is gone is an ordinary answer for a click, since windows may close during a
    // script. A misspelled control name throws instead, so a typo cannot pass for an unreachable
    // control. Reading the text of a missing window throws as well.
    EXPECT_FALSE(b.rt.click("Gone", "top"));
    EXPECT_THROW(b.rt.click("W", "typo"), std::logic_error);
    EXPECT_THROW(b.rt.text("W", "typo"), std::logic_error);
    EXPECT_THROW(b.rt.text("Gone", ""), std::logic_error);
}

// A user's click clears the other radios with the same parent. "elsewhere" is checked first to
// show that the click on r2 does not reach beyond the group.
TEST(HeadlessInput, RadiosGroupByParentAndChecksToggle) {
    Bench b;
    b.rt.setChecked("W", "elsewhere", 1);
    b.rt.click("W", "r2");
    EXPECT_EQ(b.rt.checked("W", "r1"), 0);
    EXPECT_EQ(b.rt.checked("W", "r2"), 1);
    EXPECT_EQ(b.rt.checked("W", "elsewhere"), 1);
    b.rt.setChecked("W", "r1", 1);  // a program write leaves the sibling alone
    EXPECT_EQ(b.rt.checked("W", "r2"), 1);
    b.rt.click("W", "check");
    EXPECT_EQ(b.rt.checked("W", "check"), 1);
    b.rt.click("W", "check");
    EXPECT_EQ(b.rt.checked("W", "check"), 0);
}

// advance stops at each due moment on the way and delivers its ticks there, so handlers see 1000
// and 2000 on the clock, not 2500. The remaining 500 ms pass without a tick, and "stopped" never
// appears.
TEST(HeadlessTimers, TicksComeAtTheirMomentInDescriptionOrder) {
    Bench b;
    b.rt.advance(2500);
    EXPECT_EQ(b.events, (Texts{"tick t1 1000 1.0", "tick t2 1000 1.0", "tick t1 2000 2.0", "tick t2 2000 2.0"}));
    EXPECT_EQ(b.rt.monotonicMs(), 2500);
    EXPECT_EQ(b.rt.now(), (DateTime{2024, 5, 9, 8, 0, 2, 500}));
}

// advanceQuietly moves the clock without delivering. The ticks missed at 1000, 2000 and 3000
// arrive as one at 3500, when the next advance begins, and the period counts on from that
// delivery: the next tick is at 4500, not 4000.
TEST(HeadlessTimers, LateTicksAreCoalescedIntoOne) {
    Bench b;
    b.rt.advanceQuietly(3500);
    EXPECT_TRUE(b.events.empty());
    b.rt.advance(1000);
    EXPECT_EQ(b.events, (Texts{"tick t1 3500 3.500", "tick t2 3500 3.500", "tick t1 4500 4.500", "tick t2 4500 4.500"}));
}

// tickTimer has two effects, depending on whether the timer is overdue. At 300 ms nothing is due,
// so the tick is an extra and the next stays at 1000. At 1300 ms the tick due at 1000 is delivered
// late, and the new due time is 1300 + 1000 = 2300.
TEST(HeadlessTimers, TickTimerDeliversNowAndCountsAsTheLateTick) {
    Bench b;
    b.rt.advanceQuietly(300);
    b.rt.tickTimer("W", "t1");  // early extra tick: the beat stays
    EXPECT_EQ(b.rt.nextDue("W", "t1"), 1000);
    b.rt.advanceQuietly(1000);
    b.rt.tickTimer("W", "t1");  // the overdue one
    EXPECT_EQ(b.rt.nextDue("W", "t1"), 2300);
    // A timer without a period has no tick to deliver, so asking for one is treated as a mistake
    // in the test.
    EXPECT_THROW(b.rt.tickTimer("W", "stopped"), std::logic_error);
}

// Setting a period starts counting from now, even when the value is the same: t2 is set at 400 and
// ticks at 1400, no longer at 1000. "stopped" gets 250 and ticks at 650, 900, 1150 and 1400, after
// t2 at the shared moment. A period of 0 stops t1.
TEST(HeadlessTimers, PeriodChangesRestartAndStop) {
    Bench b;
    b.rt.advance(400);
    b.rt.setPeriod("W", "stopped", 250);
    b.rt.setPeriod("W", "t1", 0);
    b.rt.setPeriod("W", "t2", 1000);
    b.events.clear();
    b.rt.advance(1000);
    EXPECT_EQ(b.events, (Texts{"tick stopped 650 0.650", "tick stopped 900 0.900", "tick stopped 1150 1.150",
                               "tick t2 1400 1.400", "tick stopped 1400 1.400"}));
}

// Timers follow monotonic time, so moving the wall clock from 8:00 to 9:30 neither releases nor
// delays a tick: the first still comes after 1000 ms.
TEST(HeadlessTimers, WallClockChangesLeaveMonotonicTime) {
    Bench b;
    b.rt.setWallClock(DateTime{2024, 5, 9, 9, 30, 0, 0});
    EXPECT_EQ(b.rt.monotonicMs(), 0);
    b.rt.advance(1000);
    EXPECT_EQ(b.events.front(), "tick t1 1000 1.0");
    EXPECT_EQ(b.rt.now().hour, 9);
}

// Each of the three blocking calls runs its queued script before it returns, and advancing time in
// there lets the timers of "W" tick while the caller is still waiting. Three waits of 1000 ms with
// two timers give six ticks, plus the two events of Box.
TEST(HeadlessWaits, TimersTickInsideNestedWaits) {
    Bench b;
    WindowDesc box;
    box.name = "Box";
    box.onCreated = [&] { b.events.push_back("created Box"); };
    box.onDestroying = [&] { b.events.push_back("destroying Box"); };
    b.rt.onModal([&] { b.rt.advance(1000); });
    b.rt.onMessageBox([&] { b.rt.advance(1000); });
    b.rt.onProgram([&] { b.rt.advance(1000); });
    b.rt.loadModal(box);
    b.rt.messageBox("你好");
    b.rt.startProgramAndWait("a.exe");
    b.rt.startProgramAndWait("b.exe");  // no script left: returns at once
    EXPECT_FALSE(b.rt.windowExists("Box"));
    EXPECT_EQ(b.rt.monotonicMs(), 3000);
    EXPECT_EQ(b.events.size(), 2u + 6u);
    EXPECT_EQ(b.events[0], "created Box");
    // Index 3 because the two ticks of the modal's second lie between creation and destruction:
    // loadModal destroys the window only after its script has finished.
    EXPECT_EQ(b.events[3], "destroying Box");
    EXPECT_EQ(b.rt.requests(), (Texts{"open Box", "message 你好", "program a.exe", "program b.exe"}));
}

// The click handler destroys the very window it belongs to while the modal wait is running.
// loadModal must then return without destroying it again, hence the single "destroying Box".
TEST(HeadlessWaits, ModalScriptCanCloseItsWindow) {
    Bench b;
    WindowDesc box;
    box.name = "Box";
    ControlDesc ok;
    ok.kind = ControlKind::PushButton;
    ok.name = "确定";
    ok.onClick = [&] { b.rt.destroyWindow("Box"); };
    box.controls.push_back(ok);
    box.onDestroying = [&] { b.events.push_back("destroying Box"); };
    b.rt.onModal([&] { EXPECT_TRUE(b.rt.click("Box", "确定")); });
    b.rt.loadModal(box);
    EXPECT_EQ(b.events, Texts{"destroying Box"});
}

TEST(HeadlessRequests, RecordServicesAndDialogs) {
    Bench b;
    // Queues one answer, used up by the first dialog run; the second finds the queue empty.
    b.rt.fileDialogAnswer(R"(C:\a.exe)");
    EXPECT_EQ(b.rt.runFileDialog("W", "dialog"), R"(C:\a.exe)");
    // None queued: a cancel, which keeps the name the dialog holds.
    EXPECT_EQ(b.rt.runFileDialog("W", "dialog"), R"(C:\a.exe)");
    // The name the dialog held as it was last opened, which here is the first run's choice.
    EXPECT_EQ(b.rt.fileDialogOpenedAt(), R"(C:\a.exe)");
    // The flag passed with the action decides whether "force" is added to the logged request.
    b.rt.requestPower(PowerAction{PowerCode::Restart, true});
    b.rt.requestPower(PowerAction{PowerCode::Standby, false});
    // An empty result means success; on failure the text is the reason.
    EXPECT_EQ(b.rt.playMusic("m.mp3"), "");
    b.rt.playSound("open.wav");
    EXPECT_EQ(b.rt.requests(), (Texts{"filedialog dialog", "filedialog dialog", "power 2 force", "power 4",
                                      "music m.mp3", "sound open.wav"}));
}

// A scripted failure applies to the next call only. The failed start leaves the queued program
// script unused, so it runs with the second start and takes ran from 0 to 1. Failed attempts are
// logged too, with their reason.
TEST(HeadlessRequests, ScriptedFailuresAnswerOnceWithTheirReason) {
    Bench b;
    int ran = 0;
    b.rt.onProgram([&] { ++ran; });
    b.rt.failNextProgram("找不到文件");
    b.rt.failNextMusic("无法播放此文件");
    EXPECT_EQ(b.rt.startProgramAndWait("a.exe"), "找不到文件");
    EXPECT_EQ(ran, 0);  // a program that never started is not waited for
    EXPECT_EQ(b.rt.startProgramAndWait("a.exe"), "");
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(b.rt.playMusic("m.mid"), "无法播放此文件");
    EXPECT_EQ(b.rt.playMusic("m.mid"), "");
    EXPECT_EQ(b.rt.requests(), (Texts{"program a.exe failed: 找不到文件", "program a.exe",
                                      "music m.mid failed: 无法播放此文件", "music m.mid"}));
}

// expectExit runs its body and returns the exit code, or nothing if the body finished without
// exiting. This lets the test go on and inspect the runtime after exitProcess.
TEST(HeadlessProcess, ExitUnwindsAndDestroyingTheStartWindowEndsTheLoop) {
    Bench b;
    EXPECT_EQ(expectExit([&] { b.rt.exitProcess(0); }), 0);
    EXPECT_TRUE(b.rt.exited());
    EXPECT_EQ(expectExit([] {}), std::nullopt);

    EXPECT_NE(b.rt.nativeHandle("W"), 0u);
    b.rt.destroyWindow("W");
    EXPECT_TRUE(b.rt.loopEnded());
    EXPECT_EQ(b.events, Texts{"destroying W"});
    b.rt.advance(5000);  // its timers went with it
    EXPECT_EQ(b.events.size(), 1u);
}

// Each HeadlessRuntime plays one process, and the shared HeadlessSystem holds the named objects
// between them. References count open handles, not processes: 1 after the first creation, 2 after
// the open, 1 after the close, 2 after the second creation, 1 when that process ends and 0 when
// the first does.
TEST(HeadlessProcess, NamedObjectsAreCountedAcrossProcesses) {
    auto system = std::make_shared<HeadlessSystem>();
    auto first = std::make_unique<HeadlessRuntime>(DateTime{}, system);
    EXPECT_FALSE(first->openFileMappingA("我的程序"));
    const auto made = first->createFileMappingA("我的程序");
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->existed);
    {
        // The inner scope is what ends the second process: its destructor has to give back the
        // handle left open.
        HeadlessRuntime second(DateTime{}, system);
        const auto h = second.openFileMappingA("我的程序");
        ASSERT_TRUE(h);
        EXPECT_EQ(system->references("我的程序"), 2);
        second.closeHandle(*h);
        EXPECT_EQ(system->references("我的程序"), 1);
        const auto again = second.createFileMappingA("我的程序");
        ASSERT_TRUE(again);
        // Creating a name that exists succeeds with a handle of its own and says so through
        // existed, so callers must check that flag to learn whether they were first.
        EXPECT_TRUE(again->existed);
        EXPECT_NE(again->handle, made->handle);
        EXPECT_EQ(system->references("我的程序"), 2);
    }  // the second process ends with its handle open
    EXPECT_EQ(system->references("我的程序"), 1);
    first.reset();
    EXPECT_EQ(system->references("我的程序"), 0);

    // With creation made to fail, the result is empty, which is a different answer from existed
    // being true.
    system->failCreation = true;
    HeadlessRuntime third(DateTime{}, system);
    EXPECT_FALSE(third.createFileMappingA("我的程序"));
}

// nextTickIn gives the time remaining, unlike nextDue, which gives a moment: 300 ms into a period
// of 1000 it returns 700. A stopped timer answers with nothing, so it cannot be confused with one
// due at 0.
TEST(HeadlessTimers, NextTickInCountsDownAndIsNothingWhileStopped) {
    Bench b;
    EXPECT_EQ(b.rt.nextTickIn("W", "t1"), 1000);
    b.rt.advance(300);
    EXPECT_EQ(b.rt.nextTickIn("W", "t1"), 700);
    EXPECT_EQ(b.rt.nextTickIn("W", "stopped"), std::nullopt);
    b.rt.setPeriod("W", "t1", 0);
    EXPECT_EQ(b.rt.nextTickIn("W", "t1"), std::nullopt);
}

TEST(HeadlessInput, EnterPressesTheDefaultButtonAndWritesCanBeWatched) {
    Bench b;
    b.rt.pressKey("W", "", DialogKey::Enter);  // no default button: nothing is pressed
    EXPECT_TRUE(b.events.empty());
    WindowDesc box;
    box.name = "Box";
    b.add(box, ControlKind::PushButton, "yes");
    b.add(box, ControlKind::PushButton, "no");
    // The second button is the default, so the test would notice if Enter simply pressed the
    // first.
    box.defaultButton = "no";
    b.rt.onModal([&] {
        EXPECT_TRUE(b.rt.pressKey("Box", "", DialogKey::Enter));
        // Only writes to "W" made from here on are logged. Hiding "yes" in Box therefore leaves no
        // entry. An empty control name means the window itself and is logged as "W left 7",
        // without a dot.
        b.rt.watchWrites("W");
        b.rt.setVisible("Box", "yes", false);
        b.rt.setGeometry("W", "", Geometry::Left, 7);
        b.rt.setText("W", "short", "ab");
        b.rt.setPeriod("W", "t2", 0);
        b.rt.setChecked("W", "check", 1);
    });
    b.rt.loadModal(box);
    EXPECT_EQ(b.events, Texts{"click no"});
    EXPECT_EQ(b.rt.writes(), (Texts{"W left 7", "W.short text ab", "W.t2 period 0", "W.check checked 1"}));
}

TEST(HeadlessWrites, AControlGivenWhatItHoldsIsNotWritten) {
    // Each write twice: the second reaches nothing, except where the real control
    // reacts to it all the same (an edit box resets its caret, a timer restarts its
    // period, a shown window comes to the front).
    const struct {
        std::function<void(HeadlessRuntime&)> write;
        Texts writes;
    } cases[] = {
        {[](HeadlessRuntime& rt) { rt.setText("W", "top", "OK"); }, {"W.top text OK"}},
        {[](HeadlessRuntime& rt) { rt.setEnabled("W", "check", false); }, {"W.check enabled 0"}},
        {[](HeadlessRuntime& rt) { rt.setVisible("W", "group", false); }, {"W.group visible 0"}},
        {[](HeadlessRuntime& rt) { rt.setChecked("W", "r2", 1); }, {"W.r2 checked 1"}},
        {[](HeadlessRuntime& rt) { rt.setGeometry("W", "top", Geometry::Left, 9); }, {"W.top left 9"}},
        {[](HeadlessRuntime& rt) { rt.setText("W", "short", "ab"); }, {"W.short text ab", "W.short text ab"}},
        {[](HeadlessRuntime& rt) { rt.setPeriod("W", "t1", 500); }, {"W.t1 period 500", "W.t1 period 500"}},
        {[](HeadlessRuntime& rt) { rt.setVisible("W", "", true); }, {"W visible 1", "W visible 1"}},
        {[](HeadlessRuntime& rt) { rt.setGeometry("W", "", Geometry::Top, 20); }, {"W top 20", "W top 20"}},
    };
    // The first expected write also names the case, so each case needs at least one. The window's
    // own top is already 20 in Bench and is still logged twice: the rule about unchanged values
    // covers controls, not the window's position.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writes.front());
        Bench b;
        b.rt.watchWrites("W");
        c.write(b.rt);
        c.write(b.rt);
        EXPECT_EQ(b.rt.writes(), c.writes);
    }
}

// Tray traffic has a log of its own, and requests() stays empty throughout. Without an icon,
// events are refused and a balloon is neither shown nor logged, so only the second balloon
// appears. restartTaskbar makes the runtime add the icon again by itself, which accounts for the
// second "tray add".
TEST(HeadlessNotificationArea, IconsEventsAndBalloons) {
    HeadlessRuntime rt;
    Texts events;
    WindowDesc w;
    w.name = "T";
    w.onTrayEvent = [&](TrayEvent e) { events.push_back("tray " + std::to_string(static_cast<int>(e))); };
    rt.loadStartupWindow(w);

    EXPECT_FALSE(rt.trayEvent("T", 1));  // no icon yet
    rt.showTrayBalloon("T", "t", "x", [&] { events.push_back("balloon"); });
    EXPECT_FALSE(rt.clickBalloon());
    rt.setTrayIcon("T", "a.ico", "提示");
    ASSERT_TRUE(rt.trayIcon("T"));
    EXPECT_EQ(rt.trayIcon("T")->tooltip, "提示");
    EXPECT_TRUE(rt.trayEvent("T", 3));
    rt.showTrayBalloon("T", "标题", "正文", [&] { events.push_back("balloon"); });
    EXPECT_TRUE(rt.clickBalloon());
    EXPECT_FALSE(rt.clickBalloon());  // clicked once, it is gone
    rt.restartTaskbar();
    EXPECT_EQ(events, (Texts{"tray 3", "balloon"}));
    EXPECT_EQ(rt.trayRequests(),
              (Texts{"tray add T a.ico 提示", "balloon T 标题|正文", "tray add T a.ico 提示"}));

    // An icon outlives its window unless removed, as a dead icon would.
    rt.destroyWindow("T");
    EXPECT_TRUE(rt.trayIcon("T"));
    rt.removeTrayIcon("T");
    EXPECT_FALSE(rt.trayIcon("T"));
    EXPECT_TRUE(rt.requests().empty());
}

// Each popUpMenu takes the next queued answer: a caption runs that item, an empty text closes the
// menu without a choice, and an answer naming the separator throws. The menu is logged before its
// answer is acted on, so the throwing call still counts as the third "menu M".
TEST(HeadlessNotificationArea, MenusRunTheChosenItemAfterClosing) {
    Bench b;
    MenuDesc menu;
    menu.name = "M";
    for (const char* caption : {"(&A).一", "-", "(&B).二"})
        menu.items.push_back({caption, -1, [&b, caption] { b.events.push_back(std::string("chose ") + caption); }});
    b.rt.menuAnswer("(&B).二");
    b.rt.menuAnswer("");
    b.rt.menuAnswer("-");
    b.rt.popUpMenu("W", menu);
    b.rt.popUpMenu("W", menu);  // closed without a choice
    EXPECT_THROW(b.rt.popUpMenu("W", menu), std::logic_error);
    EXPECT_EQ(b.events, Texts{"chose (&B).二"});
    EXPECT_EQ(b.rt.requests(), (Texts{"menu M", "menu M", "menu M"}));
    ASSERT_TRUE(b.rt.lastMenu());
    EXPECT_EQ(b.rt.lastMenu()->items.size(), 3u);
}


} // namespace
} // namespace oravix

namespace oravix {
namespace {

// A maxLength of 0 means no limit, and kept is the number of UTF-16 units that stay in the box.
// With a limit of 2 and 1 kept there is room for one unit, so "456" yields "4". A character
// outside the basic plane takes two units: after "a", a limit of 3 admits the note but a limit of
// 2 does not, and half a pair is never let in.
TEST(EditRules, WhatABoxAcceptsOfTextPutInAtOnce) {
    const struct {
        const char* name;
        const char* text;
        bool numbersOnly, multiLine;
        int maxLength;
        std::size_t kept;
        const char* accepted;
    } cases[] = {
        {"digits only", "1a２-3", true, false, 0, 0, "13"},
        {"limit left by what is kept", "456", true, false, 2, 1, "4"},
        {"no room", "7", true, false, 2, 2, ""},
        {"first line of a single-line box", "ab\r\ncd", false, false, 0, 0, "ab"},
        {"every line of a multi-line box", "ab\r\ncd", false, true, 0, 0, "ab\r\ncd"},
        {"limits count UTF-16 units", "a🎵b", false, false, 3, 0, "a🎵"},
        {"a pair of units that does not fit stays out", "a🎵", false, false, 2, 0, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(acceptedInput(c.text, c.numbersOnly, c.multiLine, c.maxLength, c.kept), c.accepted);
    }
    // One unit for "a", two for the note and one for the Chinese character.
    EXPECT_EQ(utf16Length("a🎵中"), 4u);
}


} // namespace
} // namespace oravix

namespace oravix {
namespace {

// A doubled ampersand is a literal one and marks nothing. In "&&&x" the first two form that pair
// and the third marks x, giving 'X'. Letters come back in upper case, digits count as well, and 0
// means there is no access letter, as when the ampersand is last or precedes a full stop.
TEST(AccessKeys, TheLetterAfterASingleAmpersand) {
    const std::pair<const char*, char> cases[] = {
        {"&S.系统设置", 'S'}, {"浏览(&a)", 'A'}, {"(&9).九", '9'}, {"A && B", 0},
        {"&&&x", 'X'},        {"末尾&", 0},      {"&.点", 0},       {"", 0},
    };
    for (auto [caption, letter] : cases) EXPECT_EQ(accessLetter(caption), letter) << caption;
    EXPECT_TRUE(sameAccessLetter('S', 's'));
    EXPECT_TRUE(sameAccessLetter('S', 'S'));
    // Two captions without a letter must not match each other, or a key without a letter would
    // press a control that has none.
    EXPECT_FALSE(sameAccessLetter(0, 0));
    // 0x0153 has the low byte 0x53, which is 'S': a comparison that narrowed the typed character
    // to a char would match here by mistake.
    EXPECT_FALSE(sameAccessLetter('S', 0x0153));
}


// A form as the keyboard walks it: a field, a multi-line note, a start button whose
// pause takes over, a panel of two buttons, and a button after them.
WindowDesc keyboardForm() {
    WindowDesc w;
    w.name = "K";
    w.rect = {0, 0, 300, 200};
    // The reference is good only until the next add, so it is used within the same statement.
    auto add = [&](ControlKind kind, std::string name, Rect r, std::string parent = "") -> ControlDesc& {
        ControlDesc c;
        c.kind = kind;
        c.name = std::move(name);
        c.parent = std::move(parent);
        c.rect = r;
        w.controls.push_back(std::move(c));
        return w.controls.back();
    };
    add(ControlKind::Edit, "field", {10, 10, 40, 15});
    add(ControlKind::Edit, "note", {10, 30, 150, 15}).multiLine = true;
    add(ControlKind::PushButton, "pause", {10, 50, 40, 20});
    add(ControlKind::PushButton, "start", {60, 50, 40, 20}).focusHeir = "pause";
    add(ControlKind::GroupBox, "panel", {10, 80, 200, 40});
    add(ControlKind::PushButton, "inA", {5, 5, 40, 20}, "panel");
    add(ControlKind::PushButton, "inB", {55, 5, 40, 20}, "panel");
    add(ControlKind::PushButton, "last", {10, 130, 40, 20});
    add(ControlKind::Label, "words", {10, 160, 40, 20});
    return w;
}

// The first Tab, with nothing focused, goes to the first stop. Seven stops and eight presses show
// the wrap back to "field", passing over the panel itself and the label.
TEST(HeadlessKeyboard, TabWalksTheStopsInViewAndLeavesAMultiLineBox) {
    HeadlessRuntime rt{DateTime{2024, 5, 9, 8, 0, 0, 0}};
    rt.loadStartupWindow(keyboardForm());
    EXPECT_EQ(rt.focused("K"), "");
    const Texts forward{"field", "note", "pause", "start", "inA", "inB", "last", "field"};
    Texts seen;
    for (std::size_t i = 0; i < forward.size(); ++i) seen.push_back(rt.pressTab("K"));
    EXPECT_EQ(seen, forward);
    ASSERT_TRUE(rt.focus("K", "note"));
    EXPECT_EQ(rt.pressTab("K", true), "field");
    ASSERT_TRUE(rt.focus("K", "note"));
    EXPECT_EQ(rt.pressTab("K"), "pause");
    EXPECT_FALSE(rt.focus("K", "words"));  // a label takes no focus
    // Hiding the panel takes inA and inB out of the walk with it, so Tab from "start" lands on
    // "last", and inA refuses the focus even when asked directly.
    rt.setVisible("K", "panel", false);
    rt.setEnabled("K", "pause", false);
    ASSERT_TRUE(rt.focus("K", "start"));
    EXPECT_EQ(rt.pressTab("K"), "last");  // neither what is hidden nor what is disabled
    EXPECT_FALSE(rt.focus("K", "inA"));
}

// The focus moves as part of the disabling or hiding call, before any further key. The heir is
// tried first, then the next stop in view, wrapping at the end; a change to some other control
// leaves the focus alone.
TEST(HeadlessKeyboard, AFocusedControlDisabledOrHiddenHandsTheFocusOnFirst) {
    struct Case {
        const char* name;
        const char* focus;
        const char* change;  // the control disabled or hidden
        bool hide;
        const char* then;    // where the focus is afterwards
    };
    const Case cases[] = {
        {"disabled: to its heir", "start", "start", false, "pause"},
        {"hidden: to its heir", "start", "start", true, "pause"},
        {"disabled: to the next stop", "field", "field", false, "note"},
        {"hidden: to the next stop", "pause", "pause", true, "start"},
        {"its container hidden: past all it holds", "inA", "panel", true, "last"},
        {"the last: round to the first", "last", "last", false, "field"},
        {"another control: the focus stays", "field", "note", false, "field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessRuntime rt{DateTime{2024, 5, 9, 8, 0, 0, 0}};
        rt.loadStartupWindow(keyboardForm());
        ASSERT_TRUE(rt.focus("K", c.focus));
        if (c.hide) rt.setVisible("K", c.change, false);
        else rt.setEnabled("K", c.change, false);
        EXPECT_EQ(rt.focused("K"), c.then);
        // Tab goes on from there.
        EXPECT_NE(rt.pressTab("K"), c.then);
    }
    // The heir cannot take it: the next stop does.
    HeadlessRuntime rt{DateTime{2024, 5, 9, 8, 0, 0, 0}};
    rt.loadStartupWindow(keyboardForm());
    // With the heir disabled beforehand, "start" falls back to the walk: the next stop after it is
    // inA, the first button in the panel.
    rt.setEnabled("K", "pause", false);
    ASSERT_TRUE(rt.focus("K", "start"));
    rt.setEnabled("K", "start", false);
    EXPECT_EQ(rt.focused("K"), "inA");
    // Nothing left to take it: the window itself.
    for (const char* other : {"field", "note", "panel", "last"}) rt.setEnabled("K", other, false);
    // "pause" and "start" are already disabled, and inA and inB go with their panel, so no stop
    // remains. The empty name is the same answer a freshly loaded form gives.
    rt.setVisible("K", "inA", false);
    EXPECT_EQ(rt.focused("K"), "");
}

} // namespace
} // namespace oravix
