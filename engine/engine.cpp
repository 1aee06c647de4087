#include "engine/engine.h"

#include <algorithm>
#include <cctype>

#include "engine/power_rows.h"
#include "engine/timetext.h"

namespace oravix {
namespace {

constexpr std::string_view kPauseCaption = "暂停";
constexpr std::string_view kContinueCaption = "继续";
constexpr int kSecondMs = 1000;

constexpr std::string_view kCancelledLine = " 剩余时间：已取消";

std::string lineOf(std::string_view notice) { return joinTexts(" 剩余时间：", notice); }

// A path as a balloon can hold it: its file name, or that name's end.
std::string shortName(std::string_view path) {
    std::string_view s = path;
    if (const auto slash = s.find_last_of("\\/"); slash != std::string_view::npos) s = s.substr(slash + 1);
    constexpr std::size_t kMost = 60;
    if (s.size() <= kMost) return std::string(s);
    std::size_t cut = s.size() - kMost;
    while (cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) ++cut;  // whole characters
    return joinTexts("…", s.substr(cut));
}

// The program of a command line: quoted, or up to its ".exe", or its first word.
std::string_view programOf(std::string_view commandLine) {
    if (!commandLine.empty() && commandLine.front() == '"') {
        const std::size_t end = commandLine.find('"', 1);
        return commandLine.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    }
    std::string lowered(commandLine);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const std::size_t exe = lowered.find(".exe"); exe != std::string::npos) return commandLine.substr(0, exe + 4);
    return commandLine.substr(0, commandLine.find(' '));
}

std::int32_t plusOne(std::int32_t a) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + 1u); }

} // namespace

std::string missedNotice(std::int64_t momentMs) { return joinTexts("已错过 ", clockText(momentMs), "，已取消"); }

Engine::Engine(Runtime& rt) : rt_(rt) {}

void Engine::tell(const std::string& text) {
    if (noticeHook_) noticeHook_(text);
}

void Engine::changed() {
    holdAwake();
    if (watcher_) watcher_->armedChanged();
}

// ---- clock-time schedule ------------------------------------------------

void Engine::readTargetHour(std::string_view text) { state_.targetHour = truncateToInt(textToNumber(text)); }
void Engine::readTargetMinute(std::string_view text) { state_.targetMinute = truncateToInt(textToNumber(text)); }
void Engine::readTargetSecond(std::string_view text) { state_.targetSecond = truncateToInt(textToNumber(text)); }

void Engine::setTimeFieldsEnabled(bool on) { panel_->lockClockFields(!on); }

ClockReading Engine::readClocks() { return {toWallMs(rt_.now()), rt_.monotonicMs()}; }

void Engine::armClockSchedule() {
    if (const auto refusal = tryArmClockSchedule()) rt_.messageBox(refusalWords(*refusal));
}

std::optional<Refusal> Engine::tryArmClockSchedule() {
    const DateTime now = rt_.now();
    if (auto refusal = refuseTarget(target(), now)) return refusal;
    const std::int64_t moment = clockMomentMs(target(), now);
    // A second press in the second that just fired arms nothing: one firing per moment.
    if (lastFiredMomentMs_ == moment && toWallMs(now) >= moment) return std::nullopt;
    setTimeFieldsEnabled(false);
    state_.scheduleArmed = 1;
    lineHeld_ = false;
    clockMomentMs_ = moment;
    checkClockSchedule();
    changed();
    return std::nullopt;
}

std::optional<Refusal> Engine::orderClockSchedule(PowerCode code, const ClockTarget& t) {
    // Refused, nothing changes: neither the targets nor what is armed.
    if (auto refusal = refuseTarget(t, rt_.now())) return refusal;
    state_.targetHour = t.hour;
    state_.targetMinute = t.minute;
    state_.targetSecond = t.second;
    if (state_.scheduleArmed != 0) {
        setTimeFieldsEnabled(true);
        state_.scheduleArmed = 0;
    }
    panel_->showClockOrder(code, t);
    return tryArmClockSchedule();
}

std::string Engine::remainingTimeText() {
    const std::int64_t left = remainingSeconds(clockMomentMs_, toWallMs(rt_.now()));
    return joinTexts(" 剩余时间：", numberToText(static_cast<std::int32_t>(left / 3600)), "时",
                     numberToText(static_cast<std::int32_t>(left % 3600 / 60)), "分",
                     numberToText(static_cast<std::int32_t>(left % 60)), "秒");
}

void Engine::tickClockSchedule() {
    if (state_.scheduleArmed == 0) return;
    panel_->showClockLines(remainingTimeText());
    checkClockSchedule();
    if (state_.scheduleArmed != 0 && watcher_) watcher_->secondCounted();
}

void Engine::checkClockSchedule() {
    if (state_.scheduleArmed == 0) return;
    switch (judgeMoment(clockMomentMs_, toWallMs(rt_.now()))) {
    case Due::Fire: fireClockSchedule(); break;
    case Due::Missed: dropMissedClockSchedule(); break;
    case Due::Wait: break;
    }
}

void Engine::fireClockSchedule() {
    lastFiredMomentMs_ = clockMomentMs_;
    panel_->closeQuestions();  // a 是 given after this would make a second power request
    setTimeFieldsEnabled(true);
    state_.scheduleArmed = 0;
    changed();
    runTaskActions();
}

// Disarmed as the change button disarms it; the countdown is left alone.
void Engine::dropMissedClockSchedule() {
    setTimeFieldsEnabled(true);
    state_.scheduleArmed = 0;
    const std::string notice = missedNotice(clockMomentMs_);
    panel_->showClockLines(lineOf(notice));
    lineHeld_ = true;  // the clock leaves the line alone until the next arming or change
    changed();
    tell(notice);
}

void Engine::changeClockSchedule() {
    setTimeFieldsEnabled(true);
    state_.scheduleArmed = 0;
    lineHeld_ = false;
    panel_->setCountdownPeriod(0);
    countdownActive_ = false;
    panel_->clearCountdownFields();
    panel_->lockCountdownFields(false, false);
    changed();
}

std::optional<Refusal> Engine::postpone(PowerPage page) {
    constexpr int kPostponeS = 600;
    if (page == PowerPage::Watch) {
        if (watch_.postpone()) changed();
        return std::nullopt;
    }
    if (page == PowerPage::Countdown) {
        if (!countdownActive_) return std::nullopt;
        state_.countdownTotal = static_cast<std::int32_t>(std::min<std::int64_t>(
            std::int64_t{state_.countdownTotal} + kPostponeS, INT32_MAX));
        changed();
        return std::nullopt;
    }
    if (state_.scheduleArmed == 0) return std::nullopt;
    // A clock time is a moment of today: the day's last second is as far as it goes.
    const int later = (state_.targetHour * 60 + state_.targetMinute) * 60 + state_.targetSecond + kPostponeS;
    if (later > 24 * 3600 - 1) return Refusal::IntoTomorrow;
    const ClockTarget moved{later / 3600, later / 60 % 60, later % 60};
    panel_->showClockTarget(moved);
    state_.targetHour = moved.hour;
    state_.targetMinute = moved.minute;
    state_.targetSecond = moved.second;
    clockMomentMs_ += std::int64_t{kPostponeS} * kSecondMs;
    panel_->showClockLines(remainingTimeText());
    changed();
    return std::nullopt;
}

ArmedSummary Engine::cancellable() {
    ArmedSummary s = armedSummary();
    if (!s.clock && owedPower_) s.clock = owedPower_;  // fired, its tasks still waiting
    return s;
}

ArmedSummary Engine::cancelArmed() {
    const ArmedSummary dropped = cancellable();
    const bool clockArmed = state_.scheduleArmed != 0;
    if (watch_.armed()) dropWatch(" 已取消");
    if (countdownActive_) dropCountdown();
    if (clockArmed) {
        changeClockSchedule();
        panel_->showClockLines(kCancelledLine);
        lineHeld_ = true;
    }
    if (dropOwedPower()) {
        panel_->showClockLines(kCancelledLine);
        lineHeld_ = true;
    }
    return dropped;
}

void Engine::cancel(PowerPage page) {
    if (page == PowerPage::Watch) {
        if (watch_.armed()) dropWatch(" 已取消");
        return;
    }
    if (page == PowerPage::Countdown) {
        if (countdownActive_) dropCountdown();
        return;
    }
    const bool owed = dropOwedPower();
    if (state_.scheduleArmed == 0 && !owed) return;
    if (state_.scheduleArmed != 0) dropClockSchedule();
    panel_->showClockLines(kCancelledLine);
    lineHeld_ = true;
}

// Disarmed as its change button disarms it, but the countdown is left alone.
void Engine::dropClockSchedule() {
    setTimeFieldsEnabled(true);
    state_.scheduleArmed = 0;
    changed();
}

void Engine::dropCountdown() {
    changeCountdown();
    panel_->showCountdownLine(kCancelledLine);
    panel_->showCaption("");
}

bool Engine::dropOwedPower() {
    if (!owedPower_) return false;
    owedPower_.reset();
    ++powerDrops_;
    return true;
}

// ---- countdown ----------------------------------------------------------

void Engine::armCountdown() {
    if (const auto refusal = tryArmCountdown()) rt_.messageBox(refusalWords(*refusal));
}

std::optional<Refusal> Engine::orderCountdown(PowerCode code, int hours, int minutes, int seconds) {
    if (auto refusal = refuseCountdown(std::int64_t{hours} * 3600 + minutes * 60 + seconds)) return refusal;
    if (countdownActive_) changeCountdown();
    panel_->showCountdownOrder(code, hours, minutes, seconds);
    return tryArmCountdown();
}

std::optional<Refusal> Engine::tryArmCountdown() {
    const auto [hours, minutes, seconds] = panel_->countdownFields();
    const double total = textToNumber(hours) * 3600 + textToNumber(minutes) * 60 + textToNumber(seconds);
    if (auto refusal = refuseCountdown(truncateToInt(total))) return refusal;
    panel_->lockCountdownFields(true, true);
    state_.countdownTotal = truncateToInt(total);
    state_.countdownElapsed = 0;
    countdownActive_ = true;
    countdownSince_ = readClocks();
    countdownRunMs_ = 0;
    countdownPaused_ = false;
    panel_->showPauseCaption(kPauseCaption);  // a new countdown runs, whatever the last one was left at
    panel_->setCountdownPeriod(kSecondMs);
    changed();
    return std::nullopt;
}

void Engine::tickCountdown() {
    const ClockReading now = readClocks();
    // The tick count alone, which counts a sleep: no wall-clock step and no notice moves the end.
    countdownRunMs_ += realStepMs(countdownSince_, now);
    countdownSince_ = now;
    // Ticks lost to a stall or a sleep are made up, so the end stays where it was:
    // arming, plus the length, plus the pauses.
    const std::int64_t ticksDue = countdownRunMs_ / kSecondMs;
    if (ticksDue > std::int64_t{state_.countdownElapsed} + 1)
        state_.countdownElapsed = static_cast<std::int32_t>(std::min<std::int64_t>(ticksDue - 1, INT32_MAX));
    if (state_.countdownElapsed > state_.countdownTotal) {
        const std::int64_t endMs = (std::int64_t{state_.countdownTotal} + 2) * kSecondMs;
        if (judgeMoment(endMs, countdownRunMs_) == Due::Missed) {
            dropMissedCountdown(now.wallMs - (countdownRunMs_ - endMs));
            return;
        }
        fireCountdown();
        return;
    }
    state_.remainingTotal =
        truncateToInt(static_cast<double>(state_.countdownTotal) - static_cast<double>(state_.countdownElapsed));
    state_.remainingHours = wholePart(state_.remainingTotal / 3600.0);
    state_.remainingMinutes = wholePart(remainderOf(state_.remainingTotal, 3600) / 60);
    state_.remainingSecondsPart = truncateToInt(remainderOf(state_.remainingTotal, 60));
    panel_->showCountdownLine(joinTexts(" 剩余时间：", numberToText(state_.remainingHours), "时",
                                        numberToText(state_.remainingMinutes), "分",
                                        numberToText(state_.remainingSecondsPart), "秒后执行"));
    state_.countdownElapsed = plusOne(state_.countdownElapsed);
    panel_->showCaption(numberToText(state_.remainingTotal));
    if (watcher_) watcher_->secondCounted();
}

void Engine::fireCountdown() {
    panel_->setCountdownPeriod(0);
    countdownActive_ = false;
    panel_->closeQuestions();
    changed();
    performCheckedPowerAction(PowerPage::Countdown);
}

void Engine::toggleCountdownPause() {
    countdownPaused_ = !countdownPaused_;
    panel_->showPauseCaption(countdownPaused_ ? kContinueCaption : kPauseCaption);
    if (!countdownActive_) return;  // a countdown that fired or was stopped stays stopped
    if (countdownPaused_) {
        // The part of a second run before the pause counts; the pause does not.
        const ClockReading now = readClocks();
        countdownRunMs_ += realStepMs(countdownSince_, now);
        countdownSince_ = now;
        panel_->setCountdownPeriod(0);
    } else {
        countdownSince_ = readClocks();
        panel_->setCountdownPeriod(kSecondMs);
    }
    changed();
}

// Any program may post the notice: it restarts the watch's quiet count, never a
// countdown's, whose tick count has already counted whatever sleep there was.
void Engine::resumedFromSleep() {
    if (watch_.resumed()) {
        showWatchLine(watch_.line(lineFits()));
        changed();
    }
}

void Engine::changeCountdown() {
    panel_->lockCountdownFields(false, true);
    panel_->setCountdownPeriod(0);
    countdownActive_ = false;
    changed();
}

void Engine::dropMissedCountdown(std::int64_t momentMs) {
    changeCountdown();
    const std::string notice = missedNotice(momentMs);
    panel_->showCountdownLine(lineOf(notice));
    tell(notice);
}

// ---- clock displays -----------------------------------------------------

void Engine::refreshDateLabels() { panel_->showDate(dateText(rt_.now())); }

void Engine::refreshClockLabels() {
    // The third page's one line shows the remaining time while a schedule is
    // armed; the schedule's tick writes it then, whichever clock ticks first.
    panel_->showClock(joinTexts(" 现在时间：", dateTimeToText(rt_.now())), state_.scheduleArmed == 0 && !lineHeld_);
    // The watch reads on this second: no clock of its own, and nothing to do while none is armed.
    tickWatch();
    holdAwake();  // also after a path that changed what is armed without saying so
}

// ---- task actions -------------------------------------------------------

void Engine::runTaskActions() {
    const std::vector<PowerCode> power = checkedPowers(PowerPage::Clock);
    const std::uint64_t drops = powerDrops_;
    // What this sequence owes while it waits; a firing inside its wait owes its own.
    struct Owing {
        Engine& e;
        std::optional<ArmedSummary::Armed> outer;
        std::uint64_t drops;
        ~Owing() { e.owedPower_ = e.powerDrops_ == drops ? outer : std::nullopt; }
    } owing{*this, owedPower_, drops};
    if (!power.empty()) owedPower_ = ArmedSummary::Armed{clockMomentMs_, power.front()};

    if (const auto program = panel_->programToRun()) launchProgram(*program);
    // After an exit chosen during a wait there is nothing left to do, least of all a power request.
    if (!panel_->panelOpen()) return;
    if (reminderConfigured()) panel_->showReminderBox();
    if (!panel_->panelOpen()) return;
    if (const auto music = panel_->musicToPlay()) playMusicFile(*music);
    if (reminderConfigured()) panel_->showInfoBox();
    if (!panel_->panelOpen() || powerDrops_ != drops) return;  // cancelled while it waited
    for (PowerCode code : power) performPowerAction(code, true);
}

bool Engine::reminderConfigured() { return panel_->reminderConfigured(); }

// A task that could not be done is told, and the sequence goes on.
void Engine::launchProgram(std::string_view commandLine) {
    const std::string why = rt_.startProgramAndWait(commandLine);
    if (!why.empty()) tell(joinTexts("无法启动程序 ", shortName(programOf(commandLine)), "：", why));
}

void Engine::playMusicFile(std::string_view path) {
    const std::string why = rt_.playMusic(path);
    if (!why.empty()) tell(joinTexts("无法播放音乐 ", shortName(path), "：", why));
}

void Engine::performCheckedPowerAction(PowerPage page) {
    for (PowerCode code : checkedPowers(page)) performPowerAction(code, true);
}

std::vector<PowerCode> Engine::checkedPowers(PowerPage page) {
    std::vector<PowerCode> codes;
    for (const PowerRow& row : kPowerRows)
        if (panel_->powerChecked(page, row.code)) codes.push_back(row.code);
    return codes;
}

std::optional<PowerCode> Engine::checkedPower(PowerPage page) {
    for (const PowerRow& row : kPowerRows)
        if (panel_->powerChecked(page, row.code)) return row.code;
    return std::nullopt;
}

void Engine::performPowerAction(PowerCode code, bool force) { rt_.requestPower(PowerAction{code, force}); }

} // namespace oravix
