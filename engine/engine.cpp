#include "engine/engine.h"

#include <array>

#include "engine/timetext.h"

namespace oravix {
namespace {

constexpr std::array<std::string_view, 6> kTimeFields{mainw::时编辑框, mainw::分编辑框, mainw::秒编辑框,
                                                      mainw::时编辑框1, mainw::分编辑框1, mainw::秒编辑框1};
constexpr std::array<std::string_view, 3> kCountdownFields{mainw::编辑框1, mainw::编辑框2, mainw::编辑框3};
constexpr std::string_view kCountdownTimer = mainw::时钟2;
constexpr std::string_view kCountdownSetButton = mainw::计时图形按钮;
constexpr std::string_view kPauseButton = mainw::超级按钮4;
constexpr std::string_view kPauseCaption = "暂停";
constexpr std::string_view kContinueCaption = "继续";
constexpr int kSecondMs = 1000;

std::string missedText() { return joinTexts(" 剩余时间：", kMissedWhileAsleep); }

// 32-bit difference that wraps like the machine instead of overflowing.
std::int32_t minus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t plusOne(std::int32_t a) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + 1u); }

} // namespace

Engine::Engine(Runtime& rt) : rt_(rt) {}

// ---- clock-time schedule ------------------------------------------------

void Engine::readTarget(std::string_view field, std::int32_t& target) {
    target = truncateToInt(textToNumber(rt_.text(kMainWindow, field)));
}

void Engine::readTargetHour(std::string_view field) { readTarget(field, state_.targetHour); }
void Engine::readTargetMinute(std::string_view field) { readTarget(field, state_.targetMinute); }
void Engine::readTargetSecond(std::string_view field) { readTarget(field, state_.targetSecond); }

void Engine::setTimeFieldsEnabled(bool on) {
    for (std::string_view field : kTimeFields) rt_.setEnabled(kMainWindow, field, on);
}

ClockReading Engine::readClocks() { return {wallMsOf(rt_.now()), rt_.monotonicMs()}; }

void Engine::armClockSchedule() {
    switch (judgeTarget(target(), rt_.now())) {
    case ArmVerdict::OutOfBounds: rt_.messageBox("错误"); return;
    case ArmVerdict::Earlier: rt_.messageBox("小于当前时间"); return;
    case ArmVerdict::Accept: break;
    }
    setTimeFieldsEnabled(false);
    state_.scheduleArmed = 1;
    missedShown_ = false;
    lastCheck_.reset();  // the check at arming looks at the present only
    checkClockSchedule();
}

std::string Engine::remainingTimeText() {
    const DateTime now = rt_.now();
    return joinTexts(" 剩余时间：", numberToText(minus(state_.targetHour, now.hour)), "时",
                     numberToText(minus(state_.targetMinute, now.minute)), "分",
                     numberToText(minus(state_.targetSecond, now.second)), "秒");
}

void Engine::tickClockSchedule() {
    if (state_.scheduleArmed == 0) return;
    rt_.setText(kMainWindow, mainw::剩余时间标签, remainingTimeText());
    rt_.setText(kMainWindow, mainw::现在时间标签1, remainingTimeText());
    checkClockSchedule();
}

void Engine::checkClockSchedule() {
    const ClockReading now = readClocks();
    const ClockCheck verdict = decideClockCheck(target(), lastCheck_, now);
    lastCheck_ = now;
    if (verdict == ClockCheck::Fire) fireClockSchedule();
    else if (verdict == ClockCheck::Missed) dropMissedClockSchedule();
}

void Engine::fireClockSchedule() {
    setTimeFieldsEnabled(true);
    state_.scheduleArmed = 0;
    lastCheck_.reset();
    runTaskActions();
}

// Disarmed as the change button disarms it; the countdown is left alone.
void Engine::dropMissedClockSchedule() {
    setTimeFieldsEnabled(true);
    state_.scheduleArmed = 0;
    lastCheck_.reset();
    rt_.setText(kMainWindow, mainw::剩余时间标签, missedText());
    rt_.setText(kMainWindow, mainw::现在时间标签1, missedText());
    missedShown_ = true;  // the clock leaves the line alone until the next arming or change
    if (missedNoticeHook_) missedNoticeHook_();
}

void Engine::changeClockSchedule() {
    setTimeFieldsEnabled(true);
    state_.scheduleArmed = 0;
    missedShown_ = false;
    lastCheck_.reset();
    rt_.setPeriod(kMainWindow, kCountdownTimer, 0);
    countdownActive_ = false;
    for (std::string_view field : kCountdownFields) rt_.setText(kMainWindow, field, "");
    for (std::string_view field : kCountdownFields) rt_.setEnabled(kMainWindow, field, true);
}

// ---- countdown ----------------------------------------------------------

void Engine::armCountdown() {
    const std::string hours = rt_.text(kMainWindow, kCountdownFields[0]);
    const std::string minutes = rt_.text(kMainWindow, kCountdownFields[1]);
    const std::string seconds = rt_.text(kMainWindow, kCountdownFields[2]);
    if (hours.empty() && minutes.empty() && seconds.empty()) {
        rt_.messageBox("时间输入错误");
        return;
    }
    for (std::string_view field : kCountdownFields) rt_.setEnabled(kMainWindow, field, false);
    rt_.setEnabled(kMainWindow, kCountdownSetButton, false);
    const double total = textToNumber(hours) * 3600 + textToNumber(minutes) * 60 + textToNumber(seconds);
    state_.countdownTotal = truncateToInt(total);
    state_.countdownElapsed = 0;
    countdownActive_ = true;
    countdownSince_ = readClocks();
    rt_.setPeriod(kMainWindow, kCountdownTimer, kSecondMs);
}

void Engine::tickCountdown() {
    const ClockReading now = readClocks();
    if (countdownEndSlept(countdownSince_, now, state_.countdownTotal, state_.countdownElapsed)) {
        dropMissedCountdown();
        return;
    }
    countdownSince_ = now;
    if (state_.countdownElapsed > state_.countdownTotal) {
        fireCountdown();
        return;
    }
    state_.remainingTotal =
        truncateToInt(static_cast<double>(state_.countdownTotal) - static_cast<double>(state_.countdownElapsed));
    state_.remainingHours = wholePart(state_.remainingTotal / 3600.0);
    state_.remainingMinutes = wholePart(remainderOf(state_.remainingTotal, 3600) / 60);
    state_.remainingSecondsPart = truncateToInt(remainderOf(state_.remainingTotal, 60));
    rt_.setText(kMainWindow, mainw::现在时间标签3,
                joinTexts(" 剩余时间：", numberToText(state_.remainingHours), "时",
                          numberToText(state_.remainingMinutes), "分", numberToText(state_.remainingSecondsPart),
                          "秒后执行"));
    state_.countdownElapsed = plusOne(state_.countdownElapsed);
    rt_.setText(kMainWindow, "", numberToText(state_.remainingTotal));
}

void Engine::fireCountdown() {
    rt_.setPeriod(kMainWindow, kCountdownTimer, 0);
    countdownActive_ = false;
    performCheckedPowerAction(mainw::关机1, mainw::重启1, mainw::注销1, mainw::待机1);
}

void Engine::toggleCountdownPause() {
    if (textEquals(rt_.text(kMainWindow, kPauseButton), kPauseCaption)) {
        rt_.setText(kMainWindow, kPauseButton, kContinueCaption);
        rt_.setPeriod(kMainWindow, kCountdownTimer, 0);
        return;
    }
    rt_.setText(kMainWindow, kPauseButton, kPauseCaption);
    // Continue only what was paused: a countdown that fired or was stopped stays
    // stopped, and a running one keeps the beat of its ticks.
    if (countdownActive_ && rt_.period(kMainWindow, kCountdownTimer) == 0) {
        countdownSince_ = readClocks();  // a pause is no sleep
        rt_.setPeriod(kMainWindow, kCountdownTimer, kSecondMs);
    }
}

void Engine::changeCountdown() {
    for (std::string_view field : kCountdownFields) rt_.setEnabled(kMainWindow, field, true);
    rt_.setEnabled(kMainWindow, kCountdownSetButton, true);
    rt_.setPeriod(kMainWindow, kCountdownTimer, 0);
    countdownActive_ = false;
}

void Engine::dropMissedCountdown() {
    changeCountdown();
    rt_.setText(kMainWindow, mainw::现在时间标签3, missedText());
    if (missedNoticeHook_) missedNoticeHook_();
}

// ---- clock displays -----------------------------------------------------

void Engine::refreshDateLabels() {
    const std::string date = dateText(rt_.now());
    rt_.setText(kMainWindow, mainw::时间标签, date);
    rt_.setText(kMainWindow, mainw::时间标签1, date);
}

void Engine::refreshClockLabels() {
    const std::string clock = joinTexts(" 现在时间：", dateTimeToText(rt_.now()));
    rt_.setText(kMainWindow, mainw::现在时间标签, clock);
    // The third page's one line shows the remaining time while a schedule is
    // armed; the schedule's tick writes it then, whichever clock ticks first.
    if (state_.scheduleArmed == 0 && !missedShown_) rt_.setText(kMainWindow, mainw::现在时间标签1, clock);
    rt_.setText(kMainWindow, mainw::现在时间标签2, clock);
}

// ---- task actions -------------------------------------------------------

void Engine::runTaskActions() {
    if (rt_.checked(kMainWindow, mainw::运行程序选择框)) launchProgram(rt_.text(kMainWindow, mainw::运行程序编辑框));
    // After an exit chosen during a wait there is nothing left to do, least of all a power request.
    if (!rt_.windowExists(kMainWindow)) return;
    if (reminderConfigured()) showReminderBox();
    if (!rt_.windowExists(kMainWindow)) return;
    if (rt_.checked(kMainWindow, mainw::播放音乐选择框) && !rt_.text(kMainWindow, mainw::播放音乐编辑框).empty())
        playMusicFile(rt_.text(kMainWindow, mainw::播放音乐编辑框));
    if (reminderConfigured()) showInfoBox();
    if (!rt_.windowExists(kMainWindow)) return;
    performCheckedPowerAction(mainw::关机, mainw::重启, mainw::注销, mainw::待机);
}

bool Engine::reminderConfigured() {
    return rt_.checked(kMainWindow, mainw::弹出窗口选择框) && !rt_.text(kMainWindow, mainw::窗口内容编辑框).empty();
}

void Engine::launchProgram(std::string_view commandLine) { rt_.startProgramAndWait(commandLine); }

void Engine::playMusicFile(std::string_view path) { rt_.playMusic(path); }

void Engine::showReminderBox() {
    if (reminderBoxHook_) reminderBoxHook_();
}

void Engine::showInfoBox() {
    if (infoBoxHook_) infoBoxHook_();
}

void Engine::performCheckedPowerAction(std::string_view code1, std::string_view code2, std::string_view code3,
                                       std::string_view code4) {
    const std::array<std::string_view, 4> buttons{code1, code2, code3, code4};
    for (std::int32_t code = 1; code <= 4; ++code)
        if (rt_.checked(kMainWindow, buttons[code - 1])) performPowerAction(code, true);
}

void Engine::performPowerAction(std::int32_t code, bool force) { rt_.requestPower(PowerAction{code, force}); }

} // namespace oravix
