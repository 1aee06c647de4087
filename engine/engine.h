#pragma once
// The timing engine: the clock-time schedule, the countdown, the clock
// displays and the task actions. It reads and shows values through a
// SchedulePanel and asks the runtime for clocks and services.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/armed_words.h"
#include "engine/clock_schedule.h"
#include "engine/countdown.h"
#include "engine/refusal.h"
#include "engine/schedule_panel.h"
#include "engine/schedule_rules.h"
#include "engine/work_watch.h"
#include "runtime/runtime.h"

namespace oravix {

// The schedules' state in the program's own names: a view of the clock-time
// schedule and the countdown.
struct TimerState {
    std::int32_t targetHour = 0;
    std::int32_t targetMinute = 0;
    std::int32_t targetSecond = 0;
    std::int32_t scheduleArmed = 0;
    std::int32_t countdownElapsed = 0;
    std::int32_t countdownTotal = 0;
    std::int32_t remainingTotal = 0;
    std::int32_t remainingHours = 0;
    std::int32_t remainingMinutes = 0;
    std::int32_t remainingSecondsPart = 0;
};

// A power request that an armed schedule will make: its code, how far off it
// is, and which page's schedule makes it.
struct PlannedPower {
    PowerCode code = PowerCode::Shutdown;
    std::int64_t inMs = 0;
    PowerPage page = PowerPage::Clock;
};

// Told when what is armed changes (armed, fired, dropped, paused, continued,
// moved), and of each second counted while something waits.
class ArmedWatcher {
public:
    virtual void armedChanged() = 0;
    virtual void secondCounted() = 0;
    // The system refused a power request: the words, for the icon's tooltip.
    virtual void powerRefused(const std::string& /*words*/) {}

protected:
    ~ArmedWatcher() = default;
};

class Engine {
public:
    explicit Engine(Runtime& rt);
    // The window the schedules live on; set before the first event.
    void attach(SchedulePanel& panel) { panel_ = &panel; }
    void watch(ArmedWatcher& watcher) { watcher_ = &watcher; }
    // The page that holds the watch for a job's end; without one, nothing is shown.
    void attach(WatchPanel& panel) { watchPanel_ = &panel; }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const TimerState& state() const;

    // Clock-time schedule.
    // A target field's text changed.
    void readTargetHour(std::string_view text);
    void readTargetMinute(std::string_view text);
    void readTargetSecond(std::string_view text);
    // 开始: armed, or the refusal in a message box.
    void armClockSchedule();
    void tickClockSchedule();
    void checkClockSchedule();
    void fireClockSchedule();
    void changeClockSchedule();

    // Orders from outside the window: the page is filled in and armed by the
    // same rules as 开始, replacing what is armed of the same kind. The refusal,
    // or nothing when armed.
    std::optional<Refusal> orderClockSchedule(PowerCode code, const ClockTarget& target);
    std::optional<Refusal> orderCountdown(PowerCode code, int hours, int minutes, int seconds);

    // Countdown.
    void armCountdown();
    void tickCountdown();
    void fireCountdown();
    void toggleCountdownPause();
    void changeCountdown();
    // The system says it woke from a sleep (or a program says so for it): the
    // watch counts its quiet time again; the countdown, on the tick count, is left alone.
    void resumedFromSleep();

    // What is armed, for those who warn about it or cancel it.
    bool countdownArmed() const { return countdown_.armed(); }
    bool countdownPaused() const { return countdown_.paused(); }
    bool armed() const { return clock_.armed() || countdown_.armed() || watch_.armed(); }
    // Drops whatever is armed, as the change buttons do, and the power request a
    // running task sequence still owes; the pages' lines say so. What it dropped:
    // empty when nothing was waiting.
    ArmedSummary cancelArmed();
    // What cancelArmed would drop now; nothing in it when nothing waits.
    ArmedSummary cancellable();
    // Drops the page's schedule alone (a warning box's 取消); the clock time's
    // also takes the power request its running task sequence still owes.
    void cancel(PowerPage page);
    // The earliest power request of the armed schedules within horizonMs from now.
    std::optional<PlannedPower> plannedPower(std::int64_t horizonMs);
    ArmedSummary armedSummary();
    // Moves the armed schedule of the page 10 minutes later: a clock time to its
    // target + 10 min, a countdown by 600 s more. The refusal, or nothing.
    std::optional<Refusal> postpone(PowerPage page);

    // The watch for a job's end (the fourth page and its orders). The programs
    // the page's drop-down lists: those with a visible window first.
    std::vector<RunningProgram> programsToWatch();
    // 开始 and the orders: armed, replacing an armed watch, or the refusal and
    // nothing changes. Its power choice is the order's, kept to the end.
    std::optional<Refusal> armWatch(const WatchOrder& order);
    // The same from outside the window: the page shows the order once it is armed.
    std::optional<Refusal> orderWatch(const WatchOrder& order);
    // 更改: dropped, the page's choices free again.
    void changeWatch();
    bool watchArmed() const { return watch_.armed(); }
    // One reading a second while armed; the clock line's tick calls it.
    void tickWatch();
    // The program ends: the watch's handle closed, the system let sleep again.
    void closeDown();

    // Clock displays.
    void refreshDateLabels();
    void refreshClockLabels();

    // Task actions. The power choice is read as the sequence starts and belongs to
    // it: what is clicked, ordered or armed while its tasks wait never adds one.
    void runTaskActions();
    bool reminderConfigured();
    void launchProgram(std::string_view commandLine);
    void playMusicFile(std::string_view path);
    // Told what the user should hear of beyond the pages: a schedule dropped
    // because its moment was seen too late.
    void setNoticeHook(std::function<void(const std::string&)> tell) { noticeHook_ = std::move(tell); }
    // The call this machine makes the action with; a refusal of the system is told
    // (the page's line, when a page's schedule asked, a balloon, the tooltip) and
    // not tried again.
    void performPowerAction(PowerCode code, bool force, std::optional<PowerPage> page = std::nullopt);
    // Why this machine cannot do the action (hibernation off); nothing when it can.
    std::optional<Refusal> refusePowerHere(PowerCode code);
    // Every checked choice of the page, in code order.
    std::vector<PowerCode> checkedPowers(PowerPage page);
    // The first checked choice of the page, as the firing reads them.
    std::optional<PowerCode> checkedPower(PowerPage page);

private:
    ClockReading readClocks();
    std::optional<Refusal> tryArmClockSchedule();
    void aimClockSchedule();
    std::optional<Refusal> refuseChoiceHere(PowerPage page);
    // A firing asks first and tells after its window work, which would write over the words.
    std::vector<std::string> requestPowers(const std::vector<PowerCode>& codes, bool force);
    void tellRefused(std::optional<PowerPage> page, const std::vector<std::string>& refusals);
    void powerRefused(std::optional<PowerPage> page, const std::string& words);
    std::optional<Refusal> tryArmCountdown();
    void dropMissedClockSchedule();
    void dropMissedCountdown();
    void dropClockSchedule();
    void dropCountdown();
    // Stopped and its fields free again, the lines left to the caller.
    void stopCountdown();
    void alertLine(PowerPage page) {
        if (panel_) panel_->alertLine(page);
    }
    // Drops the power requests that running task sequences still owe; whether any did.
    bool dropOwedPower();
    void tell(const std::string& text);
    void changed();
    // Awake while a moment will come by itself: a clock time, a running countdown, a watch.
    void holdAwake();
    void showWatchLine(const std::string& text);
    std::function<bool(std::string_view)> lineFits();
    void watchArmed(const WatchOrder& order, bool ordered);
    void fireWatch();
    void dropWatch(std::string_view line);
    std::string remainingTimeText();
    void setTimeFieldsEnabled(bool on);

    Runtime& rt_;
    SchedulePanel* panel_ = nullptr;
    ArmedWatcher* watcher_ = nullptr;
    ClockSchedule clock_;
    Countdown countdown_;
    mutable TimerState view_;  // state() as last read
    std::function<void(const std::string&)> noticeHook_;
    bool lineHeld_ = false;  // the third page's line tells of a missed or cancelled task
    // The power request of a task sequence waiting in a box or on a program, and
    // the drops of one: a sequence requests its power only if none came since it began.
    std::optional<ArmedSummary::Armed> owedPower_;
    std::uint64_t powerDrops_ = 0;
    WorkWatch watch_{rt_};
    WatchPanel* watchPanel_ = nullptr;
    std::string watchLine_;  // as shown last
    bool awake_ = false;     // the system asked not to sleep
};

} // namespace oravix
