// Hibernate, lock and display-off beside the four: chosen on each page from the
// button beside its choices, each making its own call; standby by what the machine
// can; what the machine cannot do refused at arming; a call the system refuses told.
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tests/headless/driver.h"
#include "ui/names.h"

namespace oravix::test {
namespace {

constexpr std::string_view kBox = "PowerWarningBox";
// Fields not named in an initializer keep their defaults, so each constant states only what its
// machine can do.
constexpr PowerCapabilities kModernStandbyOnly{.aoac = true};
constexpr PowerCapabilities kNoHibernation{.s3 = true};
constexpr PowerCapabilities kWine{.s1 = true, .hibernation = true};

// Keeps the requests that begin with "power ", in the order they were made; rfind with position 0
// matches only at the start of the string.
Texts powerRequests(const HeadlessRuntime& r) {
    Texts found;
    for (const auto& q : r.requests())
        if (q.rfind("power ", 0) == 0) found.push_back(q);
    return found;
}

Texts messages(const HeadlessRuntime& r) {
    Texts found;
    for (const auto& q : r.requests())
        if (q.rfind("message ", 0) == 0) found.push_back(q.substr(8));
    return found;
}

// The list starts with an empty text so that back() is valid even when no balloon was shown; a
// test expecting words then fails on the comparison. Each balloon is reduced to what follows its
// first '|'.
Texts balloons(const HeadlessRuntime& r) {
    Texts found{""};
    for (const auto& q : r.trayRequests())
        if (q.rfind("balloon ", 0) == 0) found.push_back(q.substr(q.find('|') + 1));
    return found;
}

constexpr PowerPage kPages[] = {PowerPage::Clock, PowerPage::Countdown, PowerPage::Watch};
// Parallel to kPages: the watch page is tab 3, so a position in kPages cannot serve as the tab
// index.
constexpr int kTabOf[] = {0, 1, 3};

// Nothing is reset between the entries of a page, so each pick must also drop the one before it.
// The last pick stays checked when the loop ends, and the final checks rely on that.
TEST_F(AppTest, EachPagesFurtherActionsOpenBesideItsChoicesAndTakeThePlaceOfTheFour) {
    const char* entries[] = {"超级按钮19", "超级按钮20", "超级按钮21"};
    for (std::size_t p = 0; p < std::size(kPages); ++p) {
        const PowerPage page = kPages[p];
        rt.selectPage(kMain, "选择夹1", kTabOf[p]);
        const std::string button = furtherPowerButtonName(page);
        SCOPED_TRACE(button);
        for (std::size_t i = 0; i < std::size(entries); ++i) {
            // The further actions follow the kPageRadios rows that have radio buttons of their
            // own, so entries must stand in the same order as the rest of kPowerRows.
            const PowerRow& row = kPowerRows[kPageRadios + i];
            ASSERT_TRUE(rt.click(kMain, button));
            ASSERT_TRUE(rt.visible(kMain, mainw::外形框11));
            // Whole inside the window's 300 x 194, below its menu bar.
            const int left = rt.geometry(kMain, mainw::外形框11, Geometry::Left);
            const int top = rt.geometry(kMain, mainw::外形框11, Geometry::Top);
            EXPECT_GE(left, 0);
            EXPECT_GE(top, 48);
            // The right edge may reach 298 of 300 and the bottom edge 192 of 194, which leaves two
            // units free on both sides.
            EXPECT_LE(left + rt.geometry(kMain, mainw::外形框11, Geometry::Width), 298);
            EXPECT_LE(top + rt.geometry(kMain, mainw::外形框11, Geometry::Height), 192);
            ASSERT_TRUE(rt.click(kMain, entries[i]));
            EXPECT_FALSE(rt.visible(kMain, mainw::外形框11));
            // Rows are told apart by address, so the loop has to bind references; a copied row
            // would never equal the chosen one. The comparison gives 1 for the chosen row and 0
            // for every other, the page's four included.
            for (const PowerRow& other : kPowerRows)
                EXPECT_EQ(rt.checked(kMain, powerChoiceName(page, other.code)), &other == &row) << other.choice;
            EXPECT_EQ(rt.text(kMain, button), "●");
        }
        // A second press closes the panel, choosing nothing.
        ASSERT_TRUE(rt.click(kMain, button));
        ASSERT_TRUE(rt.click(kMain, button));
        EXPECT_FALSE(rt.visible(kMain, mainw::外形框11));
        // One of the four takes the choice back, and the mark goes.
        ASSERT_TRUE(rt.click(kMain, powerChoiceName(page, PowerCode::Restart)));
        // The last entry picked in the loop was display-off, so this shows a checked choice being
        // dropped, not one that was never set.
        EXPECT_EQ(rt.checked(kMain, powerChoiceName(page, PowerCode::DisplayOff)), 0);
        EXPECT_EQ(rt.text(kMain, button), "▼");
    }
}

// Each new action from a page (chosen as the panel chooses it, above): its balloon at arming, its box titled and counting, its call.
TEST(PowerActions, EachFurtherActionArmsWarnsAndMakesItsOwnCall) {
    const struct {
        PowerCode code;
        PowerCall call;
        const char* title;
        const char* count;
        const char* balloon;
    } cases[] = {
        {PowerCode::Hibernate, PowerCall::Hibernate, "    休眠警告框 版本：V0401", "将在 29 秒后休眠",
         "将在 10:05:00 休眠。右击图标选择“取消设置”可取消。"},
        {PowerCode::Lock, PowerCall::Lock, "    锁定警告框 版本：V0401", "将在 29 秒后锁定计算机",
         "将在 10:05:00 锁定计算机。右击图标选择“取消设置”可取消。"},
        {PowerCode::DisplayOff, PowerCall::DisplayOff, "    显示器警告框 版本：V0401",
         "将在 29 秒后关闭显示器", "将在 10:05:00 关闭显示器。右击图标选择“取消设置”可取消。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Driver p(std::make_shared<HeadlessSystem>());
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        // The temporary string supplies a terminated name and lives until the call returns.
        armClockTime(r, "10", "5", "0", std::string(powerRow(c.code).choice).c_str());
        EXPECT_EQ(r.trayIcon(kMain)->tooltip, std::string("Oravix  将在 10:05:00 ") + std::string(powerRow(c.code).action));
        // 4 min 31 s is 271 s of the 300 s before 10:05:00, so 29 s remain: the number the box
        // must show. The advance of 29 s further down then lands exactly on the target.
        r.advance(4 * 60'000 + 31'000);
        EXPECT_EQ(balloons(r).back(), c.balloon);
        ASSERT_TRUE(r.windowExists(kBox));
        EXPECT_EQ(r.text(kBox, "标签8"), c.title);
        EXPECT_EQ(r.text(kBox, "编辑框1"), c.count);
        r.advance(29'000);
        // The request carries the action's code, while powerCalls() records which system call it
        // became; both are checked because one code can lead to different calls, as standby does.
        EXPECT_EQ(powerRequests(r), Texts{"power " + std::to_string(static_cast<int>(c.code)) + " force"});
        EXPECT_EQ(r.powerCalls(), std::vector<PowerCall>{c.call});
        EXPECT_TRUE(r.windowExists(kMain));
    }
}

// Sleep needs S1 or S3. With Modern Standby the display is turned off instead, and having
// hibernation as well does not change that.
TEST(PowerActions, StandbySleepsWhereTheMachineCanAndTurnsTheDisplayOffOnModernStandby) {
    const struct {
        const char* name;
        PowerCapabilities caps;
        PowerCall call;
    } cases[] = {
        {"S3", {.s3 = true, .hibernation = true}, PowerCall::Sleep},
        {"S1 and hibernation, as Wine says", kWine, PowerCall::Sleep},
        {"Modern Standby alone", kModernStandbyOnly, PowerCall::DisplayOff},
        {"Modern Standby with hibernation", {.aoac = true, .hibernation = true}, PowerCall::DisplayOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto system = std::make_shared<HeadlessSystem>();
        system->power = c.caps;
        Driver p(system);
        ASSERT_EQ(p.start(), 0);
        armCountdownFor(p.rt, "", "5", "待机1");
        // A countdown fires two ticks after the seconds typed, so 5 goes off on the 7th tick,
        // within the 7 s advanced here.
        p.rt.advance(7'000);
        // The request is code 4 on every machine; only the call behind it differs.
        EXPECT_EQ(powerRequests(p.rt), Texts{"power 4 force"});
        EXPECT_EQ(p.rt.powerCalls(), std::vector<PowerCall>{c.call});
    }
}

// Hibernation off: refused at every arming with the words of any refusal, nothing armed.
TEST(PowerActions, HibernateIsRefusedAtArmingWhereHibernationIsOff) {
    // One system object is shared by the first copy and by every SecondCopy, so they all see the
    // same missing hibernation and the orders can be checked against the first copy's engine.
    auto system = std::make_shared<HeadlessSystem>();
    system->power = kNoHibernation;
    Driver p(system);
    ASSERT_EQ(p.start(), 0);
    HeadlessRuntime& r = p.rt;
    Engine& e = p.app.engine();

    armClockTime(r, "10", "5", "0", "休眠");
    EXPECT_EQ(messages(r), Texts{"此电脑未启用休眠"});
    EXPECT_EQ(e.state().scheduleArmed, 0);
    // Arming disables the time fields, so a field still enabled shows that the refusal came before
    // anything was changed.
    EXPECT_TRUE(r.enabled(kMain, "时编辑框"));
    r.clearRequests();
    armCountdownFor(r, "1", "0", "休眠1");
    EXPECT_EQ(messages(r), Texts{"此电脑未启用休眠"});
    EXPECT_FALSE(e.countdownArmed());
    r.clearRequests();

    for (const Args& args : {Args{"/hibernate", "10:30"}, Args{"/hibernate", "+5"}, Args{"/hibernate", "/net", "1"}}) {
        SCOPED_TRACE(args[1]);
        // Each order runs as a copy of its own and reports on its own console with exit code 1.
        SecondCopy order(system, args);
        EXPECT_EQ(order.exitCode, 1);
        EXPECT_EQ(consoleLines(order.p.rt), Texts{"此电脑未启用休眠"});
        EXPECT_FALSE(e.armed());
    }
    // At once: said before the question, no question asked.
    r.menuAnswer("(&X).系统休眠");
    // The menu's answer has to be queued before the event that opens the menu. Requests were last
    // cleared before the command-line orders, so the single message expected next also shows that
    // those orders put none in the first copy.
    ASSERT_TRUE(r.trayEvent(kMain, 3));
    EXPECT_EQ(messages(r), Texts{"此电脑未启用休眠"});
    EXPECT_FALSE(r.windowExists("PowerConfirmBox"));
    // The other further actions need nothing of the machine.
    r.clearRequests();
    armClockTime(r, "10", "5", "0", "锁定");
    EXPECT_EQ(e.state().scheduleArmed, 1);
    EXPECT_TRUE(messages(r).empty());
    r.advance(10 * 60'000);
    EXPECT_EQ(powerRequests(r), Texts{"power 6 force"});
    EXPECT_TRUE(r.powerCalls() == std::vector<PowerCall>{PowerCall::Lock});
}

// Turned off after the arming: the moment comes, no call is made, and it is told.
TEST(PowerActions, HibernationTurnedOffBeforeTheMomentIsToldThere) {
    auto system = std::make_shared<HeadlessSystem>();
    Driver p(system);
    ASSERT_EQ(p.start(), 0);
    armCountdownFor(p.rt, "", "5", "休眠1");
    // Hibernation is still there when the countdown is armed and goes away only now, so the
    // refusal must come from a second look at the machine when the moment arrives.
    system->power = kNoHibernation;
    p.rt.advance(7'000);
    EXPECT_TRUE(powerRequests(p.rt).empty());
    EXPECT_EQ(p.rt.text(kMain, "现在时间标签3"), " 此电脑未启用休眠");
    EXPECT_EQ(balloons(p.rt).back(), "此电脑未启用休眠");
    EXPECT_FALSE(p.app.engine().countdownArmed());
}

// The system refuses: the page's line, a balloon and the tooltip say so in its words;
// the schedule is done and the program stays.
TEST(PowerActions, ACallTheSystemRefusesIsToldAndNotTriedAgain) {
    // The system's message is supplied below with a trailing line break, which must be gone once
    // the text stands inside the brackets.
    const std::string told = "系统拒绝了关闭系统的请求（错误 1314：客户端没有所需的特权。）";
    const struct {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so each arming gets its
        // runtime as an argument.
        void (*arm)(HeadlessRuntime&);
        const char* line;  // the page's line that tells it; none for the icon's menu
    } cases[] = {
        {"clock time", [](HeadlessRuntime& r) { armClockTime(r, "10", "0", "5"); }, "剩余时间标签"},
        {"countdown", [](HeadlessRuntime& r) { armCountdownFor(r, "", "5", "关机1"); }, "现在时间标签3"},
        {"the icon's menu at once",
         [](HeadlessRuntime& r) {
             // The handler must be in place before the tray event, because the question opens and
             // is answered while that event is being handled.
             r.onModal([&r] { r.click("PowerConfirmBox", "图形按钮3"); });
             r.menuAnswer("(&U).关闭系统");
             r.trayEvent(kMain, 3);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver p(std::make_shared<HeadlessSystem>());
        ASSERT_EQ(p.start(), 0);
        HeadlessRuntime& r = p.rt;
        // Only the next power call fails. A retry would therefore succeed and appear as a second
        // request, which the check after two more minutes would catch.
        r.failNextPower(1314, "客户端没有所需的特权。\r\n");
        c.arm(r);
        // Seven seconds cover all three cases: the menu acts at once, the clock time is due at 5 s
        // and the countdown on its 7th tick.
        r.advance(7'000);
        EXPECT_EQ(powerRequests(r), Texts{"power 1 force"});
        if (c.line) {
            EXPECT_EQ(r.text(kMain, c.line), " " + told);
        }
        EXPECT_EQ(balloons(r).back(), told);
        // With nothing armed the tooltip is back to its idle text, and the refusal follows on a
        // second line until the next arming replaces it.
        EXPECT_EQ(r.trayIcon(kMain)->tooltip, "Oravix 版本：V0401  单击显示主窗口、右击显示选项\n" + told);
        EXPECT_FALSE(p.app.engine().armed());
        EXPECT_TRUE(r.windowExists(kMain));
        EXPECT_FALSE(r.exited());
        r.advance(120'000);
        EXPECT_EQ(powerRequests(r), Texts{"power 1 force"}) << "not tried again";
        EXPECT_EQ(r.trayIcon(kMain)->tooltip, "Oravix 版本：V0401  单击显示主窗口、右击显示选项\n" + told)
            << "until something else is armed";
        armClockTime(r, "11", "0", "0");
        EXPECT_EQ(r.trayIcon(kMain)->tooltip.find(told), std::string::npos);
    }
}

TEST(PowerActions, UsageNamesEveryAction) {
    const std::string usage = usageText();
    for (const char* line : {"  /hibernate 时间  休眠\r\n", "  /lock 时间       锁定计算机\r\n",
                             "  /displayoff 时间 关闭显示器\r\n", "/restart、/logoff、/standby、/hibernate、/lock、/displayoff 同样可用"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    EXPECT_NE(usageLine().find("/standby|/hibernate|/lock|/displayoff 时间"), std::string::npos);
}

TEST(PowerActions, CancelSaysWhichFurtherActionItDropped) {
    auto system = std::make_shared<HeadlessSystem>();
    Driver first(system);
    ASSERT_EQ(first.start(), 0);
    // The clock time and the countdown are armed side by side by separate copies; the second order
    // does not replace the first, so the cancel has to name both.
    EXPECT_EQ(SecondCopy(system, {"/lock", "10:30"}).exitCode, 0);
    EXPECT_EQ(SecondCopy(system, {"/displayoff", "+0:01:00"}).exitCode, 0);
    SecondCopy cancel(system, {"/cancel"});
    const Texts said = consoleLines(cancel.p.rt);
    ASSERT_EQ(said.size(), 1u);
    // The expected text stops before the countdown's seconds, so only its minute is fixed; the
    // action after it is checked separately from the end of the line.
    EXPECT_EQ(said[0].rfind("已取消 10:30:00 锁定计算机，倒计时 10:01:", 0), 0u) << said[0];
    EXPECT_EQ(said[0].substr(said[0].size() - std::string_view(" 关闭显示器").size()), " 关闭显示器");
}

} // namespace
} // namespace oravix::test
