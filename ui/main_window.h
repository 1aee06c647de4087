#pragma once
// MainWindow: its description and the handlers of its frame, menu bar and pages.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/schedule_panel.h"
#include "engine/work_watch.h"
#include "runtime/desc.h"
#include "ui/host.h"

namespace oravix {

// Whose start and change buttons the command column shows: the third page uses the clock time's.
enum class CommandButtons { Clock, Countdown, Watch };
void showScheduleButtons(Runtime& rt, CommandButtons which);
// The third page's tasks unticked and emptied: a clock time then makes its power request alone.
void clearThirdPageTasks(Runtime& rt);
// The control of a page's power choice.
std::string powerChoiceName(PowerPage page, PowerCode code);
// A page's power choice shown as the code's alone; none ticked without one.
void showPowerChoice(Runtime& rt, PowerPage page, std::optional<PowerCode> code);
// The button beside a page's four choices that offers the further actions.
std::string furtherPowerButtonName(PowerPage page);
// Its mark: "●" while one of the further actions is the page's choice, else "▼".
void showFurtherPowerMark(Runtime& rt, PowerPage page);

// The pause button's caption: what a press would do.
constexpr std::string_view countdownPauseCaption(bool paused) { return paused ? "继续" : "暂停"; }

// Where MainWindow is brought back from: each has its place and its order of writes.
enum class ShowFrom { IconClick, IconDoubleClick, Menu, Balloon };

class MainWindow final : public SchedulePanel, public WatchPanel {
public:
    explicit MainWindow(Host& host);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The handlers hold on to this object: it must outlive the window.
    WindowDesc describe();

    Host& host() { return host_; }
    Engine& engine() { return host_.engine(); }

    void showMainWindow(ShowFrom from);
    void hideMainWindow();
    void hideDropDownPanels();
    // The page's further actions in their panel beside its button; a second press closes it.
    void openFurtherPowerPanel(PowerPage page);
    void chooseFurtherPower(PowerCode code);
    void openDropDownPanel(std::string_view panel, std::string_view button);
    void hideDropDownPanel(std::string_view panel);
    // Hides the panels other than the one of the menu button the pointer is on.
    void hideOtherDropDownPanels(std::string_view ownPanel);
    void exitThroughHelperWindow();
    void enableWindowDrag();
    // A press on the third page's margin ends the program, unless something is armed.
    void pressPageMargin();
    void hideSplash();
    void advanceSplashCounter();
    void browseProgramFile();
    void browseMusicFile();
    // The command panel's power entries: the action now, after one question.
    void powerActionNow(PowerCode code);

    // The fourth page: its list filled as it opens, and 开始.
    void fillProgramList();
    // The limit beside CPU is the kind's own: a program's reads and writes, or the network's speed.
    void showWatchLimits();
    // A kind's radio pressed: the four are one choice across their two rows.
    void chooseWatchKind(std::string_view radio);
    void browseWatchedPath();
    void startWatch();
    // What the page asks for, as an order; the program by its entry in the list when it is one.
    WatchOrder watchOrderOnPage();

    // SchedulePanel: the engine's view of the task pages.
    bool panelOpen() override;
    void lockClockFields(bool locked) override;
    void showClockTarget(const ClockTarget& target) override;
    void showClockLines(std::string_view text) override;
    std::array<std::string, 3> countdownFields() override;
    void clearCountdownFields() override;
    void lockCountdownFields(bool locked, bool withStart) override;
    void showCountdownLine(std::string_view text) override;
    void showCaption(std::string_view text) override;
    void showCountdownPaused(bool paused) override;
    void runCountdownClock(int periodMs) override;
    void runClockScheduleClock(int periodMs) override;
    void showDate(std::string_view text) override;
    void showClock(std::string_view text, bool thirdPageToo) override;
    std::optional<std::string> programToRun() override;
    bool reminderConfigured() override;
    std::optional<std::string> musicToPlay() override;
    bool powerChecked(PowerPage page, PowerCode code) override;
    void showReminderBox() override;
    void showInfoBox() override;
    void closeQuestions() override;
    void alertLine(PowerPage page) override;
    void showClockOrder(PowerCode code, const ClockTarget& target) override;
    void showCountdownOrder(PowerCode code, int hours, int minutes, int seconds) override;

    // WatchPanel: the engine's view of the fourth page.
    void showWatchLine(std::string_view text) override;
    bool watchLineFits(std::string_view text) override;
    void lockWatchChoices(bool locked) override;
    void showWatchOrder(const WatchOrder& order) override;

private:
    void browseInto(std::string_view field, std::string_view dialog);
    void runClock(std::string_view timer, int periodMs);
    // A line or caption of what is armed written; readers hear of it when it is new.
    void showTold(std::string_view control, std::string_view text);


    Host& host_;
    Runtime& rt_;
    std::vector<RunningProgram> listed_;  // the list's entries as last filled, for their numbers
    PowerPage furtherPage_ = PowerPage::Clock;  // whose further actions the panel offers
};

} // namespace oravix
