#pragma once
// MainWindow: its description and the handlers of its frame, menu bar and pages.
#include <string_view>

#include "engine/schedule_panel.h"
#include "runtime/desc.h"
#include "ui/host.h"

namespace oravix {

// The command column's start and change buttons of the countdown, or of the clock time.
void showScheduleButtons(Runtime& rt, bool countdown);
// The third page's tasks unticked and emptied: a clock time then makes its power request alone.
void clearThirdPageTasks(Runtime& rt);
// The control of a page's power choice.
std::string_view powerChoiceName(PowerPage page, PowerCode code);

// Where MainWindow is brought back from: each has its place and its order of writes.
enum class ShowFrom { IconClick, IconDoubleClick, Menu, Balloon };

class MainWindow final : public SchedulePanel {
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
    void showPauseCaption(std::string_view text) override;
    void setCountdownPeriod(int ms) override;
    std::optional<std::int64_t> countdownNextTickIn() override;
    void showDate(std::string_view text) override;
    void showClock(std::string_view text, bool thirdPageToo) override;
    std::optional<std::string> programToRun() override;
    bool reminderConfigured() override;
    std::optional<std::string> musicToPlay() override;
    bool powerChecked(PowerPage page, PowerCode code) override;
    void showReminderBox() override;
    void showInfoBox() override;
    void closeQuestions() override;
    void showClockOrder(PowerCode code, const ClockTarget& target) override;
    void showCountdownOrder(PowerCode code, int hours, int minutes, int seconds) override;

private:
    void browseInto(std::string_view field, std::string_view dialog);

    Host& host_;
    Runtime& rt_;
};

} // namespace oravix
