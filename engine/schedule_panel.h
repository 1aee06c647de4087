#pragma once
// What the engine reads from and shows on the window that holds the schedules:
// values, never controls. MainWindow implements it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/schedule_rules.h"
#include "runtime/runtime.h"

namespace oravix {

// The pages with a power choice of their own; a watch owns its choice from arming.
enum class PowerPage { Clock, Countdown, Watch };

class SchedulePanel {
public:
    // Whether the window is still there: a firing that waited in a box stops once it is gone.
    virtual bool panelOpen() = 0;

    // The clock-time schedule's six fields (first and third page), locked while it is armed.
    virtual void lockClockFields(bool locked) = 0;
    // A new target in the clock-time fields of both pages.
    virtual void showClockTarget(const ClockTarget& target) = 0;
    // The remaining-time lines of the first and third page, in that order.
    virtual void showClockLines(std::string_view text) = 0;

    // The countdown's hour, minute and second fields as typed.
    virtual std::array<std::string, 3> countdownFields() = 0;
    virtual void clearCountdownFields() = 0;
    // The fields and, when `withStart`, the start button.
    virtual void lockCountdownFields(bool locked, bool withStart) = 0;
    virtual void showCountdownLine(std::string_view text) = 0;
    virtual void showCaption(std::string_view text) = 0;
    // The pause button offers to continue a paused countdown, else to pause.
    virtual void showCountdownPaused(bool paused) = 0;
    // The countdown's clock, ticking at that period (a second, or what is left of
    // the last one) while it runs; 0 stops it.
    virtual void runCountdownClock(int periodMs) = 0;
    // The clock-time schedule's clock: each second on the turn (1000), or once at what is
    // left to the moment when that comes before the next turn's tick.
    virtual void runClockScheduleClock(int periodMs) = 0;

    // The date and clock lines; the third page's line only when `thirdPageToo`.
    virtual void showDate(std::string_view text) = 0;
    virtual void showClock(std::string_view text, bool thirdPageToo) = 0;

    // The third page's tasks, each read when its turn comes.
    virtual std::optional<std::string> programToRun() = 0;
    virtual bool reminderConfigured() = 0;
    virtual std::optional<std::string> musicToPlay() = 0;
    virtual bool powerChecked(PowerPage page, PowerCode code) = 0;
    virtual void showReminderBox() = 0;
    virtual void showInfoBox() = 0;
    // An order from outside: its page in view with its start and change buttons,
    // its power choice checked and its fields showing the values.
    virtual void showClockOrder(PowerCode code, const ClockTarget& target) = 0;
    virtual void showCountdownOrder(PowerCode code, int hours, int minutes, int seconds) = 0;
    // A question open when a schedule fires closes unanswered.
    virtual void closeQuestions() = 0;
    // The page's line tells of an arming, a cancel or a miss: readers hear it at once,
    // wherever the focus is.
    virtual void alertLine(PowerPage page) = 0;

protected:
    ~SchedulePanel() = default;
};

} // namespace oravix
