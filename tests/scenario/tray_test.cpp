// The notification-area icon, its pop-up menu 右键菜单 and what the menu's
// items and the command panel's power entries do.
#include <functional>
#include <string>
#include <vector>

#include "tests/headless/driver.h"

namespace oravix::test {
namespace {

using Texts = std::vector<std::string>;

// Must stay above kIconAdded: namespace-scope strings in one file are built in the order they are
// defined, and kIconAdded copies this one while it is being built.
const std::string kTooltip = "Oravix 版本：V0401  单击显示主窗口、右击显示选项";
const std::string kIconAdded = "tray add MainWindow program.ico " + kTooltip;

// Puts the main window at a known place and state before a test acts on it. These writes go
// through the runtime like the program's own, so callers start watching, or note the log's length,
// only after this call.
void placeMain(HeadlessRuntime& rt, bool shown, int left, int top) {
    rt.setGeometry(kMain, "", Geometry::Left, left);
    rt.setGeometry(kMain, "", Geometry::Top, top);
    rt.setVisible(kMain, "", shown);
}

// Picks a menu item the way a person does: right click on the icon, then the item.
void choose(HeadlessRuntime& rt, const std::string& caption) {
    // The answer is set before the event because the menu opens and is answered inside trayEvent.
    // A failed ASSERT here returns only from this helper, so the calling test goes on and fails at
    // its later checks.
    rt.menuAnswer(caption);
    ASSERT_TRUE(rt.trayEvent(kMain, 3));
}

TEST_F(AppTest, IconIsThereFromStartWithItsTooltip) {
    const auto icon = rt.trayIcon(kMain);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->icon, "program.ico");
    EXPECT_EQ(icon->tooltip, kTooltip);
    // Compares the whole list, so start-up must add the icon exactly once.
    EXPECT_EQ(rt.trayRequests(), Texts{kIconAdded});
}

// Codes 1 and 2 leave the window in the same final state, shown at 50, 50, and differ only in
// whether it is shown before or after it moves. Only the log of writes can tell them apart. Each
// code runs from shown and from hidden, and the visible write is expected in both.
TEST_F(AppTest, LeftClickCodesBringMainWindowTo50InTheirOrderOfWrites) {
    struct Case {
        int code;
        bool shown;
        Texts writes;
    };
    const Texts showThenMove{"MainWindow visible 1", "MainWindow left 50", "MainWindow top 50"};
    const Texts moveThenShow{"MainWindow left 50", "MainWindow top 50", "MainWindow visible 1"};
    const Case cases[] = {
        {1, false, showThenMove},
        {1, true, showThenMove},
        {2, false, moveThenShow},
        {2, true, moveThenShow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + (c.shown ? " shown" : " hidden"));
        placeMain(rt, c.shown, 612, 377);
        rt.watchWrites(kMain);
        // Watching stays on from the first round, so placeMain's writes in later rounds may be in
        // the log as well. The length taken here lets the check compare only what the event itself
        // wrote.
        const std::size_t before = rt.writes().size();
        ASSERT_TRUE(rt.trayEvent(kMain, c.code));
        EXPECT_EQ(Texts(rt.writes().begin() + static_cast<std::ptrdiff_t>(before), rt.writes().end()), c.writes);
        EXPECT_TRUE(rt.visible(kMain, ""));
        EXPECT_EQ(rt.geometry(kMain, "", Geometry::Left), 50);
        EXPECT_EQ(rt.geometry(kMain, "", Geometry::Top), 50);
    }
    EXPECT_TRUE(rt.requests().empty());
}

TEST_F(AppTest, OtherEventCodesChangeNothing) {
    // Starts hidden and away from 50, 50, so a code that was wrongly taken for a click would show
    // up in the writes and in the visibility.
    placeMain(rt, false, 612, 377);
    rt.watchWrites(kMain);
    for (int code : {0, 4, 5, -1, 0x202, 0x203, 0x205, 0x400}) {
        SCOPED_TRACE(code);
        // trayEvent returns true even for a code that changes nothing, so a true result elsewhere
        // does not prove that the click had an effect.
        EXPECT_TRUE(rt.trayEvent(kMain, code));
    }
    EXPECT_TRUE(rt.writes().empty());
    EXPECT_TRUE(rt.requests().empty());
    EXPECT_FALSE(rt.visible(kMain, ""));
}

TEST_F(AppTest, RightClickPopsUpTheSkinnedMenuShownOrHidden) {
    struct Item {
        const char* caption;
        // -1 marks a separator. The loop below also uses the sign to decide whether an item must
        // have an onChosen action.
        int cell;
    };
    const Item expected[] = {
        {"(&H).即时帮助", 16}, {"(&A).关于作者", 19}, {"-", -1},           {"(&Z).注销系统", 29},
        {"(&U).关闭系统", 30}, {"(&R).重新启动", 28}, {"(&F).系统等待", 25}, {"(&X).系统休眠", 47},
        {"(&L).锁定系统", 48}, {"(&D).关闭显示器", 49}, {"-", -1},
        {"(&C).取消设置", 5},  {"(&O).打开程序", 2},  {"(&E).退出程序", 44},
    };
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        rt.clearRequests();
        placeMain(rt, shown, 50, 50);
        rt.watchWrites(kMain);
        const std::size_t before = rt.writes().size();
        ASSERT_TRUE(rt.trayEvent(kMain, 3));  // closed without a choice
        EXPECT_EQ(rt.requests(), Texts{"menu 右键菜单"});
        EXPECT_EQ(rt.writes().size(), before);
        const auto& menu = rt.lastMenu();
        ASSERT_TRUE(menu);
        // Has to be fatal: the loop runs over the menu's items and indexes expected with the same
        // i, so a longer menu would read past the end of the array.
        ASSERT_EQ(menu->items.size(), std::size(expected));
        for (std::size_t i = 0; i < menu->items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(menu->items[i].caption, expected[i].caption);
            EXPECT_EQ(menu->items[i].imageCell, expected[i].cell);
            EXPECT_EQ(static_cast<bool>(menu->items[i].onChosen), expected[i].cell >= 0);
        }
        EXPECT_EQ(menu->imageStrip, "menu_strip.gif");
        EXPECT_EQ(menu->extraPicture, "menu_extra.gif");
        ASSERT_TRUE(menu->font);
        EXPECT_EQ(menu->font->face, "宋体");
        // 9 points are 9 × 96 / 72 = 12 pixels at 96 dots per inch.
        EXPECT_EQ(menu->font->heightPx, 12);  // 9 points
        EXPECT_EQ(menu->gradient[0], (Color{255, 0, 0}));
        EXPECT_EQ(menu->gradient[1], (Color{0, 0, 0}));
    }
}

TEST_F(AppTest, HelpAndAboutOpenWithoutShowingTheHiddenMainWindow) {
    struct Case {
        const char* caption;
        const char* window;
    };
    for (const Case& c : {Case{"(&H).即时帮助", "HelpWindow"}, Case{"(&A).关于作者", "AboutAuthorWindow"}}) {
        SCOPED_TRACE(c.caption);
        rt.clearRequests();
        placeMain(rt, false, 300, 200);
        // Starts as true so that the check for false fails if the window never opens and the
        // callback never runs.
        bool mainShown = true;
        int left = 0, top = 0;
        // Set before the item is chosen, because the callback runs while the window is open,
        // inside choose. Position and visibility must be read here; the click at the end closes
        // the window.
        rt.onModal([&] {
            mainShown = rt.visible(kMain, "");
            left = rt.geometry(c.window, "", Geometry::Left);
            top = rt.geometry(c.window, "", Geometry::Top);
            rt.click(c.window, "图形按钮2");
        });
        choose(rt, c.caption);
        EXPECT_EQ(rt.requests(), (Texts{"menu 右键菜单", std::string("open ") + c.window, "sound open.wav",
                                        "sound close.wav"}));
        EXPECT_FALSE(mainShown);
        EXPECT_FALSE(rt.visible(kMain, ""));
        // Wrapped in std::string to compare characters, not pointers. The offset is 58 to the
        // right and 40 down: 300 + 58 = 358 and 200 + 40 = 240.
        if (std::string(c.window) == "HelpWindow") {
            // Beside MainWindow's last place, hidden as it is.
            EXPECT_EQ(left, 358);
            EXPECT_EQ(top, 240);
        }
    }
}

TEST_F(AppTest, MenuOpensNoSecondCopyOfAWindowThatIsOpen) {
    for (const char* caption : {"(&H).即时帮助", "(&U).关闭系统"}) {
        SCOPED_TRACE(caption);
        rt.clearRequests();
        // The window is open and waits; the user picks the same item again.
        rt.onModal([&] { choose(rt, caption); });
        choose(rt, caption);
        // The letter after "(&" is at index 2, so 'H' stands for the help item and the other
        // caption leads to the power question.
        const std::string window = caption[2] == 'H' ? "HelpWindow" : "PowerConfirmBox";
        // The second choice adds only its menu request, with no second open and no second sound.
        // There is no close sound either, as the callback presses no button in the window.
        EXPECT_EQ(rt.requests(), (Texts{"menu 右键菜单", "open " + window, "sound open.wav", "menu 右键菜单"}));
    }
}

TEST_F(AppTest, OpenProgramPutsMainWindowAt100) {
    placeMain(rt, false, 612, 377);
    rt.watchWrites(kMain);
    choose(rt, "(&O).打开程序");
    // The position is written before the window is shown, so it does not appear at its old place
    // first. Unlike the icon's left click, this item uses 100, 100.
    EXPECT_EQ(rt.writes(), (Texts{"MainWindow left 100", "MainWindow top 100", "MainWindow visible 1"}));
    EXPECT_TRUE(rt.visible(kMain, ""));
}

// Each way out ends its program, so each gets a Driver and a system of its own instead of the
// fixture's. Nothing is armed in any of them, so no exit question comes up and the margin press on
// the third page ends the program too.
TEST_F(AppTest, EveryExitRemovesTheIcon) {
    const std::function<void(HeadlessRuntime&)> exits[] = {
        [](HeadlessRuntime& r) { r.click(kMain, "图形按钮1"); },
        [](HeadlessRuntime& r) { r.click(kMain, "图形按钮6"); },
        [](HeadlessRuntime& r) {
            r.click(kMain, "超级按钮1");
            r.click(kMain, "超级按钮7");
        },
        [](HeadlessRuntime& r) {
            r.selectPage(kMain, "选择夹1", 2);
            r.leftDown(kMain, "外形框5");
        },
        [](HeadlessRuntime& r) {
            r.setVisible(kMain, "", false);
            choose(r, "(&E).退出程序");
        },
    };
    for (std::size_t i = 0; i < std::size(exits); ++i) {
        SCOPED_TRACE(i);
        Driver p(std::make_shared<HeadlessSystem>());
        ASSERT_EQ(p.start(), 0);
        ASSERT_TRUE(p.rt.trayIcon(kMain));
        p.act([&] { exits[i](p.rt); });
        EXPECT_TRUE(p.rt.loopEnded());
        EXPECT_FALSE(p.rt.trayIcon(kMain));
        // One add and one remove, in this order. A second removal on the way out would fail here
        // as well.
        EXPECT_EQ(p.rt.trayRequests(), (Texts{kIconAdded, "tray remove MainWindow"}));
        // Explorer restarting later brings no dead icon back.
        p.rt.restartTaskbar();
        EXPECT_EQ(p.rt.trayRequests().size(), 2u);
    }
}

TEST_F(AppTest, RefusedSecondCopyNeverAddsAnIcon) {
    // Sharing the fixture's system is what makes this a second copy. With a system of its own it
    // would start normally and add an icon.
    Driver second(system);
    second.rt.onModal([&] { second.rt.click("AlreadyRunningBox", "图形按钮2"); });
    EXPECT_EQ(second.start(), 0);
    EXPECT_TRUE(second.rt.exited());
    EXPECT_TRUE(second.rt.trayRequests().empty());
    EXPECT_FALSE(second.rt.trayIcon(kMain));
    // The refused copy must also leave the first copy's icon alone: still the one add from
    // start-up and no removal.
    EXPECT_EQ(rt.trayRequests(), Texts{kIconAdded});
}

TEST_F(AppTest, IconIsAddedAgainWhenTheTaskbarRestarts) {
    rt.setVisible(kMain, "", false);
    rt.restartTaskbar();
    // The restart adds the icon with the same picture and tooltip, and no removal comes between
    // the two adds.
    EXPECT_EQ(rt.trayRequests(), (Texts{kIconAdded, kIconAdded}));
    // And it still answers.
    EXPECT_TRUE(rt.trayEvent(kMain, 1));
    EXPECT_TRUE(rt.visible(kMain, ""));
}

// ---- 取消设置 ---------------------------------------------------------------

void armClockSchedule(HeadlessRuntime& r) {
    // Sets 10:05:00, which is five minutes ahead for a Driver started at 10:00:00.
    r.type(kMain, "时编辑框", "10");
    r.type(kMain, "分编辑框", "5");
    r.type(kMain, "秒编辑框", "0");
    r.click(kMain, "定时图形按钮");
}

// Arms a 90-second countdown from the second page and then goes back to the first. The pause press
// has to follow the start press, since it acts on a countdown that is already running.
void armCountdown(HeadlessRuntime& r, bool pause) {
    r.setVisible(kMain, "计时图形按钮", true);
    r.selectPage(kMain, "选择夹1", 1);
    r.type(kMain, "编辑框3", "90");
    r.click(kMain, "计时图形按钮");
    if (pause) r.click(kMain, "超级按钮4");
    r.selectPage(kMain, "选择夹1", 0);
}

TEST_F(AppTest, CancelSettingsDropsWhateverIsArmed) {
    struct Case {
        const char* name;
        // paused has meaning only together with countdown, as armCountdown is not called without
        // it.
        bool clock, countdown, paused;
    };
    const Case cases[] = {
        {"clock-time schedule", true, false, false}, {"countdown", false, true, false},
        {"paused countdown", false, true, true},     {"both", true, true, false},
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>(), at(10, 0, 0));
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        if (c.clock) armClockSchedule(r);
        if (c.countdown) armCountdown(r, c.paused);
        ASSERT_EQ(p.app.engine().state().scheduleArmed, c.clock ? 1 : 0);
        // Holds for the paused row too: a paused countdown still counts as armed, so cancelling
        // has to drop it as well.
        ASSERT_EQ(p.app.engine().countdownArmed(), c.countdown);
        r.setVisible(kMain, "", false);
        r.watchWrites(kMain);

        choose(r, "(&C).取消设置");
        // With nothing armed, cancelling must not touch the window at all, not even to write the
        // cancelled lines.
        if (!c.clock && !c.countdown) {
            EXPECT_EQ(r.writes(), Texts{});
        }
        EXPECT_EQ(p.app.engine().state().scheduleArmed, 0);
        EXPECT_FALSE(p.app.engine().countdownArmed());
        EXPECT_EQ(r.period(kMain, "时钟2"), 0);
        // Checked in every case, whichever page was armed: the time fields and the countdown's
        // start button must all accept input again.
        for (auto f : {"时编辑框", "分编辑框", "秒编辑框", "编辑框1", "编辑框2", "编辑框3", "计时图形按钮"})
            EXPECT_TRUE(r.enabled(kMain, f)) << f;
        EXPECT_FALSE(r.visible(kMain, ""));
        // The pages no longer look armed: their lines say so, and the caption counts no more.
        if (c.clock) {
            EXPECT_EQ(r.text(kMain, "剩余时间标签"), " 剩余时间：已取消");
            // Lets the one-second clocks tick a few times, so the next check shows that the line
            // does not go back to the current time after the cancel.
            r.advance(3000);
            EXPECT_EQ(r.text(kMain, "现在时间标签1"), " 剩余时间：已取消");
        }
        if (c.countdown) {
            EXPECT_EQ(r.text(kMain, "现在时间标签3"), " 剩余时间：已取消");
            EXPECT_EQ(r.text(kMain, ""), "");
        }

        // Nothing fires any more, neither at the clock time nor after the countdown.
        r.clearRequests();
        // Ten minutes reach past both moments: the clock time was five minutes after the start and
        // the countdown 90 seconds long.
        r.advance(10 * 60 * 1000);
        EXPECT_EQ(r.requests(), Texts{});
        p.act([&] { r.click(kMain, "图形按钮6"); });
    }
}

// ---- power entries, after one question -----------------------------------

TEST(PowerEntries, ActOnlyAfterYesInTheProgramsOwnBox) {
    // Each action appears twice, once from the icon's menu and once from the command panel, and
    // both must ask the same question and lead to the same code.
    struct Entry {
        const char* what;   // menu caption or panel entry
        bool fromMenu;
        int code;
        const char* question;
    };
    const Entry entries[] = {
        {"(&Z).注销系统", true, 3, "确定要立即\r\n注销系统吗？"},
        {"(&U).关闭系统", true, 1, "确定要立即\r\n关闭系统吗？"},
        {"(&R).重新启动", true, 2, "确定要立即\r\n重新启动吗？"},
        {"(&F).系统等待", true, 4, "确定要立即\r\n进入待机状态吗？"},
        {"超级按钮8", false, 3, "确定要立即\r\n注销系统吗？"},
        {"超级按钮9", false, 1, "确定要立即\r\n关闭系统吗？"},
        {"超级按钮10", false, 2, "确定要立即\r\n重新启动吗？"},
        {"超级按钮12", false, 4, "确定要立即\r\n进入待机状态吗？"},
        {"(&X).系统休眠", true, 5, "确定要立即\r\n休眠吗？"},
        {"(&L).锁定系统", true, 6, "确定要立即\r\n锁定计算机吗？"},
        {"(&D).关闭显示器", true, 7, "确定要立即\r\n关闭显示器吗？"},
        {"超级按钮16", false, 5, "确定要立即\r\n休眠吗？"},
        {"超级按钮17", false, 6, "确定要立即\r\n锁定计算机吗？"},
        {"超级按钮18", false, 7, "确定要立即\r\n关闭显示器吗？"},
    };
    struct Answer {
        const char* name;
        std::function<void(HeadlessRuntime&)> give;
        // True only for the 是 button. Enter counts as a no, so a stray key press cannot start a
        // power action.
        bool yes;
    };
    const Answer answers[] = {
        {"是", [](HeadlessRuntime& r) { r.click("PowerConfirmBox", "图形按钮3"); }, true},
        {"否", [](HeadlessRuntime& r) { r.click("PowerConfirmBox", "图形按钮1"); }, false},
        {"close button", [](HeadlessRuntime& r) { r.click("PowerConfirmBox", "图形按钮2"); }, false},
        {"Enter", [](HeadlessRuntime& r) { r.pressKey("PowerConfirmBox", "", DialogKey::Enter); }, false},
    };
    for (const Entry& e : entries) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(e.what) + " " + a.name);
            Driver p(std::make_shared<HeadlessSystem>());
            ASSERT_EQ(p.start(), 0);
            HeadlessRuntime& r = p.rt;
            std::string question, yesCaption, noCaption;
            int left = 0, top = 0;
            // Reads the captions and the place while the box is open, and answers last because the
            // answer closes it.
            r.onModal([&] {
                question = r.text("PowerConfirmBox", "编辑框1");
                yesCaption = r.text("PowerConfirmBox", "图形按钮3");
                noCaption = r.text("PowerConfirmBox", "图形按钮1");
                left = r.geometry("PowerConfirmBox", "", Geometry::Left);
                top = r.geometry("PowerConfirmBox", "", Geometry::Top);
                a.give(r);
            });
            Texts expected;
            if (e.fromMenu) {
                placeMain(r, false, 300, 200);  // asked from the notification area, hidden
                choose(r, e.what);
                expected.push_back("menu 右键菜单");
            } else {
                // The panel has to be opened before one of its entries can be pressed. Pressing
                // the entry hides the panel again, which the check on 外形框1 confirms.
                r.click(kMain, "超级按钮2");
                ASSERT_TRUE(r.click(kMain, e.what));
                EXPECT_FALSE(r.visible(kMain, "外形框1"));
            }
            expected.insert(expected.end(), {"open PowerConfirmBox", "sound open.wav", "sound close.wav"});
            // The power request comes last, after the close sound, so it is made only once the box
            // has been answered. For 关闭系统 and 是 the list ends with "power 1 force"; for the other
            // answers it ends with the close sound.
            if (a.yes) expected.push_back("power " + std::to_string(e.code) + " force");
            EXPECT_EQ(r.requests(), expected);
            EXPECT_EQ(question, e.question);
            EXPECT_EQ(yesCaption, "是(&Y)");
            EXPECT_EQ(noCaption, "否(&N)");
            // The box keeps the same offset from the main window on both routes, 58 right and 40
            // down. From the menu the window is hidden at 300, 200, giving 358 and 240; from the
            // panel it is at its start place 50, 50, giving 108 and 90.
            EXPECT_EQ(left, e.fromMenu ? 358 : 108);
            EXPECT_EQ(top, e.fromMenu ? 240 : 90);
            EXPECT_FALSE(r.windowExists("PowerConfirmBox"));
        }
    }
}

} // namespace
} // namespace oravix::test
