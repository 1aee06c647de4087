#pragma once
// The timing engine: the clock-time schedule, the countdown, the clock
// displays and the task actions, working on MainWindow's controls.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/schedule_rules.h"
#include "runtime/runtime.h"
#include "ui/names.h"

namespace oravix {

// Shown where the remaining time was when a schedule's moment passed while the
// machine slept and the schedule was dropped.
inline constexpr std::string_view kMissedWhileAsleep = "睡眠中已错过，任务已取消";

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

// A power request that an armed schedule will make: its code and how far off it is.
struct PlannedPower {
    std::int32_t code = 0;
    std::int64_t inMs = 0;
};

class Engine {
public:
    explicit Engine(Runtime& rt);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    TimerState& state() { return state_; }

    // Clock-time schedule.
    void readTargetHour(std::string_view field);
    void readTargetMinute(std::string_view field);
    void readTargetSecond(std::string_view field);
    void armClockSchedule();
    void tickClockSchedule();
    void checkClockSchedule();
    void fireClockSchedule();
    void changeClockSchedule();

    // Countdown.
    void armCountdown();
    void tickCountdown();
    void fireCountdown();
    void toggleCountdownPause();
    void changeCountdown();

    // What is armed, for those who warn about it or cancel it; both only read.
    bool countdownArmed() const { return countdownActive_; }
    // The earliest power request of the armed schedules within horizonMs from now.
    std::optional<PlannedPower> plannedPower(std::int64_t horizonMs);

    // Clock displays.
    void refreshDateLabels();
    void refreshClockLabels();

    // Task actions.
    void runTaskActions();
    bool reminderConfigured();
    void launchProgram(std::string_view commandLine);
    void playMusicFile(std::string_view path);
    void showReminderBox();
    void showInfoBox();
    // The boxes belong to the ui, which hands in how to open them.
    void setReminderBoxHook(std::function<void()> open) { reminderBoxHook_ = std::move(open); }
    void setInfoBoxHook(std::function<void()> open) { infoBoxHook_ = std::move(open); }
    // Told after a schedule was dropped because its moment passed during sleep
    // (the notification area shows kMissedWhileAsleep).
    void setMissedNoticeHook(std::function<void()> notify) { missedNoticeHook_ = std::move(notify); }
    void performCheckedPowerAction(std::string_view code1, std::string_view code2, std::string_view code3,
                                   std::string_view code4);
    void performPowerAction(std::int32_t code, bool force);

private:
    ClockReading readClocks();
    ClockTarget target() const { return {state_.targetHour, state_.targetMinute, state_.targetSecond}; }
    void dropMissedClockSchedule();
    void dropMissedCountdown();
    std::string remainingTimeText();
    void setTimeFieldsEnabled(bool on);
    void readTarget(std::string_view field, std::int32_t& target);

    Runtime& rt_;
    TimerState state_;
    std::optional<ClockReading> lastCheck_;  // previous check of the armed schedule
    bool countdownActive_ = false;           // armed and neither fired nor stopped
    ClockReading countdownSince_;            // arming, continuing or the last tick
    std::function<void()> reminderBoxHook_;
    std::function<void()> infoBoxHook_;
    std::function<void()> missedNoticeHook_;
    bool missedShown_ = false;  // the third page's line tells of a task missed in sleep
};

} // namespace oravix
