// The engine keeps the countdown's state itself: a panel that only shows what it
// is told (and could not be read back) sees it arm, pause, continue, change and fire.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "runtime/headless/headless_runtime.h"
#include "ui/main_window.h"

namespace oravix {
namespace {

// Takes one engine through arming, pausing, changing and firing a countdown, and compares its own
// answers with what it last told this panel. The engine asks the panel for the typed fields and
// the chosen power action, and pushes the captions and the clock period, which are stored for the
// test to read. No timer stands behind the stored period, so the test moves the runtime's time and
// calls the tick itself. The steps share one engine, so each starts from the state the one before
// it left.
class ShowingPanel final : public SchedulePanel {
public:
    // Blank hours and minutes with 3 seconds give a 3 s countdown. Clearing the fields does
    // nothing here, so the second arming finds the same length.
    std::array<std::string, 3> fields{"", "", "3"};
    std::string pauseShown = "暂停";
    std::string caption;
    int period = 0;

    bool panelOpen() override { return true; }
    void lockClockFields(bool) override {}
    void showClockTarget(const ClockTarget&) override {}
    void showClockLines(std::string_view) override {}
    std::array<std::string, 3> countdownFields() override { return fields; }
    void clearCountdownFields() override {}
    void lockCountdownFields(bool, bool) override {}
    void showCountdownLine(std::string_view) override {}
    void showCaption(std::string_view text) override { caption = text; }
    void showCountdownPaused(bool paused) override { pauseShown = countdownPauseCaption(paused); }
    void runCountdownClock(int periodMs) override { period = periodMs; }
    void runClockScheduleClock(int) override {}
    void showDate(std::string_view) override {}
    void showClock(std::string_view, bool) override {}
    std::optional<std::string> programToRun() override { return std::nullopt; }
    bool reminderConfigured() override { return false; }
    std::optional<std::string> musicToPlay() override { return std::nullopt; }
    // Restart on the countdown page is the one choice reported as checked, which is why the
    // request at the end reads "power 2 force".
    bool powerChecked(PowerPage page, PowerCode code) override {
        return page == PowerPage::Countdown && code == PowerCode::Restart;
    }
    void showReminderBox() override {}
    void showInfoBox() override {}
    void showClockOrder(PowerCode, const ClockTarget&) override {}
    void showCountdownOrder(PowerCode, int, int, int) override {}
    void closeQuestions() override {}
    void alertLine(PowerPage) override {}
};

// In the steps below, a power request is planned and the period is 1000 exactly when the countdown
// is armed and not paused.
struct Seen {
    bool armed, paused;
    int period;
    const char* pauseCaption;
    bool planned;  // a power request ahead
};

TEST(EngineState, PauseContinueChangeAndFire) {
    using Step = std::function<void(Engine&, HeadlessRuntime&)>;
    const auto tick = [](Engine& e, HeadlessRuntime& rt) {
        rt.advanceQuietly(1000);
        e.tickCountdown();
    };
    const Step arm = [](Engine& e, HeadlessRuntime&) { e.armCountdown(); };
    const Step toggle = [](Engine& e, HeadlessRuntime&) { e.toggleCountdownPause(); };
    const Step change = [](Engine& e, HeadlessRuntime&) { e.changeCountdown(); };
    const struct {
        const char* name;
        Step step;
        Seen seen;
    } steps[] = {
        {"pause with nothing armed turns the caption", toggle, {false, true, 0, "继续", false}},
        {"arming runs it, whatever the caption was", arm, {true, false, 1000, "暂停", true}},
        {"a tick", tick, {true, false, 1000, "暂停", true}},
        {"pause", toggle, {true, true, 0, "继续", false}},
        {"continue", toggle, {true, false, 1000, "暂停", true}},
        {"change", change, {false, false, 0, "暂停", false}},
        {"the button after a change turns the caption only", toggle, {false, true, 0, "继续", false}},
        {"armed again", arm, {true, false, 1000, "暂停", true}},
    };
    HeadlessRuntime rt;
    ShowingPanel panel;
    Engine e(rt);
    e.attach(panel);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step(e, rt);
        EXPECT_EQ(e.countdownArmed(), s.seen.armed);
        EXPECT_EQ(e.countdownPaused(), s.seen.paused);
        EXPECT_EQ(panel.period, s.seen.period);
        EXPECT_EQ(panel.pauseShown, s.seen.pauseCaption);
        EXPECT_EQ(e.plannedPower(60'000).has_value(), s.seen.planned);
        // The pause flag can be set with nothing armed, as after the first step; the summary
        // reports a pause only for an armed countdown.
        EXPECT_EQ(e.armedSummary().countdownPaused, s.seen.armed && s.seen.paused);
    }
    // 3 s: shows 3..0 on ticks 1-4, fires on the 5th, once.
    for (int k = 1; k <= 4; ++k) tick(e, rt);
    // The tick among the steps belonged to the countdown that the change dropped, so this one
    // counts its full length.
    EXPECT_EQ(panel.caption, "0");
    // Requests are not cleared in between, so this also covers the steps above: none of them asked
    // for anything.
    EXPECT_TRUE(rt.requests().empty());
    tick(e, rt);
    EXPECT_EQ(rt.requests(), std::vector<std::string>{"power 2 force"});
    EXPECT_FALSE(e.countdownArmed());
    EXPECT_EQ(panel.period, 0);
}

} // namespace
} // namespace oravix
