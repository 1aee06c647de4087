#include "engine/engine.h"

#include <algorithm>
#include <cctype>

#include "engine/power_plan.h"
#include "engine/power_rows.h"
#include "engine/timetext.h"

namespace oravix {
namespace {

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

} // namespace

// A watched program's end is read at once, from the wait on its handles.
Engine::Engine(Runtime& rt) : rt_(rt) { watch_.onEnded([this] { tickWatch(); }); }

void Engine::tell(const std::string& text) {
    if (noticeHook_) noticeHook_(text);
}

void Engine::changed() {
    holdAwake();
    if (watcher_) watcher_->armedChanged();
}

// ---- clock-time schedule ------------------------------------------------

const TimerState& Engine::state() const {
    const ClockTarget& t = clock_.target();
    view_.targetHour = t.hour;
    view_.targetMinute = t.minute;
    view_.targetSecond = t.second;
    view_.scheduleArmed = clock_.armed() ? 1 : 0;
    view_.countdownElapsed = countdown_.elapsed();
    view_.countdownTotal = countdown_.total();
    view_.remainingTotal = countdown_.remaining();
    view_.remainingHours = wholePart(view_.remainingTotal / 3600.0);
    view_.remainingMinutes = wholePart(remainderOf(view_.remainingTotal, 3600) / 60);
    view_.remainingSecondsPart = truncateToInt(remainderOf(view_.remainingTotal, 60));
    return view_;
}

void Engine::readTargetHour(std::string_view text) {
    ClockTarget t = clock_.target();
    t.hour = truncateToInt(textToNumber(text));
    clock_.setTarget(t);
}
void Engine::readTargetMinute(std::string_view text) {
    ClockTarget t = clock_.target();
    t.minute = truncateToInt(textToNumber(text));
    clock_.setTarget(t);
}
void Engine::readTargetSecond(std::string_view text) {
    ClockTarget t = clock_.target();
    t.second = truncateToInt(textToNumber(text));
    clock_.setTarget(t);
}

void Engine::setTimeFieldsEnabled(bool on) { panel_->lockClockFields(!on); }

ClockReading Engine::readClocks() { return {toWallMs(rt_.now()), rt_.monotonicMs()}; }

void Engine::armClockSchedule() {
    if (const auto refusal = tryArmClockSchedule()) rt_.messageBox(refusalWords(*refusal));
}

std::optional<Refusal> Engine::tryArmClockSchedule() {
    const DateTime now = rt_.now();
    if (auto refusal = clock_.refuse(now)) return refusal;
    if (auto refusal = refuseChoiceHere(PowerPage::Clock)) return refusal;
    if (!clock_.arm(now)) return std::nullopt;
    setTimeFieldsEnabled(false);
    lineHeld_ = false;
    // The line tells of it at once, not on the clock's next tick.
    panel_->showClockLines(remainingTimeText());
    checkClockSchedule();
    if (clock_.armed()) {
        aimClockSchedule();
        alertLine(PowerPage::Clock);
    }
    changed();
    return std::nullopt;
}

std::optional<Refusal> Engine::orderClockSchedule(PowerCode code, const ClockTarget& t) {
    // Refused, nothing changes: neither the targets nor what is armed.
    if (auto refusal = refuseTarget(t, rt_.now())) return refusal;
    if (auto refusal = refusePowerHere(code)) return refusal;
    clock_.setTarget(t);
    if (clock_.armed()) {
        setTimeFieldsEnabled(true);
        clock_.disarm();
    }
    panel_->showClockOrder(code, t);
    return tryArmClockSchedule();
}

std::string Engine::remainingTimeText() {
    return clockLine(remainingSeconds(clock_.momentMs(), toWallMs(rt_.now())));
}

void Engine::tickClockSchedule() {
    if (clock_.armed()) {
        panel_->showClockLines(remainingTimeText());
        checkClockSchedule();
        // Fired or dropped: what that did may have ended the window; the next tick sets
        // the clock back on the turn.
        if (!clock_.armed()) return;
        if (watcher_) watcher_->secondCounted();
    }
    aimClockSchedule();
}

// The second clock ticks a little after each turn (30 ms on Windows): the tick before
// the moment aims the next at the moment itself, and one that came early (the wall
// clock read a little behind) at what is left. Only the wall clock says it is due.
void Engine::aimClockSchedule() {
    const auto due = clock_.armed() ? clock_.dueInMs(toWallMs(rt_.now())) : std::nullopt;
    panel_->runClockScheduleClock(due && *due < 1000 ? static_cast<int>(std::max<std::int64_t>(*due, 1)) : 1000);
}

void Engine::checkClockSchedule() {
    if (!clock_.armed()) return;
    switch (clock_.judge(toWallMs(rt_.now()))) {
    case Due::Fire: fireClockSchedule(); break;
    case Due::Missed: dropMissedClockSchedule(); break;
    case Due::Wait: break;
    }
}

void Engine::fireClockSchedule() {
    clock_.fired();
    if (!panel_->programToRun() && !reminderConfigured() && !panel_->musicToPlay()) {
        // No task first: the request is what the second was for; the windows follow.
        clock_.disarm();
        holdAwake();  // let go before the request
        const auto refusals = requestPowers(checkedPowers(PowerPage::Clock), true);
        panel_->closeQuestions();  // a 是 given after this would make a second power request
        setTimeFieldsEnabled(true);
        changed();
        tellRefused(PowerPage::Clock, refusals);
        return;
    }
    panel_->closeQuestions();  // a 是 given after this would make a second power request
    setTimeFieldsEnabled(true);
    clock_.disarm();
    changed();
    runTaskActions();
}

// Disarmed as the change button disarms it; the countdown is left alone.
void Engine::dropMissedClockSchedule() {
    setTimeFieldsEnabled(true);
    clock_.disarm();
    const std::string notice = missedNotice(clock_.momentMs());
    panel_->showClockLines(missedLine(clock_.momentMs()));
    lineHeld_ = true;  // the clock leaves the line alone until the next arming or change
    alertLine(PowerPage::Clock);
    changed();
    tell(notice);
}

void Engine::changeClockSchedule() {
    const bool clockWas = clock_.armed(), countdownWas = countdown_.armed();
    setTimeFieldsEnabled(true);
    clock_.disarm();
    lineHeld_ = false;
    panel_->runCountdownClock(0);
    countdown_.stop();
    panel_->clearCountdownFields();
    panel_->lockCountdownFields(false, false);
    // What was counting says it stopped, not its last count.
    // (The third page's line goes back to the clock on its next second.)
    if (clockWas) panel_->showClockLines(changedLine());
    if (countdownWas) {
        panel_->showCountdownLine(changedLine());
        panel_->showCaption("");
    }
    changed();
}

std::optional<Refusal> Engine::postpone(PowerPage page) {
    if (page == PowerPage::Watch) {
        if (watch_.postpone()) changed();
        return std::nullopt;
    }
    if (page == PowerPage::Countdown) {
        if (countdown_.postpone()) {
            panel_->runCountdownClock(countdown_.clockPeriodMs(rt_.monotonicMs()));  // back on the second clock
            changed();
        }
        return std::nullopt;
    }
    if (!clock_.armed()) return std::nullopt;
    if (auto refusal = clock_.postpone()) return refusal;
    panel_->showClockTarget(clock_.target());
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
    const bool clockArmed = clock_.armed();
    if (watch_.armed()) {
        dropWatch(watchCancelledLine());
        alertLine(PowerPage::Watch);
    }
    if (countdown_.armed()) dropCountdown();
    if (clockArmed) {
        changeClockSchedule();
        panel_->showClockLines(cancelledLine());
        lineHeld_ = true;
    }
    if (dropOwedPower()) {
        panel_->showClockLines(cancelledLine());
        lineHeld_ = true;
    }
    if (dropped.clock) alertLine(PowerPage::Clock);
    return dropped;
}

void Engine::cancel(PowerPage page) {
    if (page == PowerPage::Watch) {
        if (watch_.armed()) {
            dropWatch(watchCancelledLine());
            alertLine(PowerPage::Watch);
        }
        return;
    }
    if (page == PowerPage::Countdown) {
        if (countdown_.armed()) dropCountdown();
        return;
    }
    const bool owed = dropOwedPower();
    if (!clock_.armed() && !owed) return;
    if (clock_.armed()) dropClockSchedule();
    panel_->showClockLines(cancelledLine());
    lineHeld_ = true;
    alertLine(PowerPage::Clock);
}

// Disarmed as its change button disarms it, but the countdown is left alone.
void Engine::dropClockSchedule() {
    setTimeFieldsEnabled(true);
    clock_.disarm();
    changed();
}

void Engine::dropCountdown() {
    stopCountdown();
    panel_->showCountdownLine(cancelledLine());
    panel_->showCaption("");
    alertLine(PowerPage::Countdown);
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
    if (auto refusal = refusePowerHere(code)) return refusal;
    if (countdown_.armed()) stopCountdown();
    panel_->showCountdownOrder(code, hours, minutes, seconds);
    return tryArmCountdown();
}

std::optional<Refusal> Engine::tryArmCountdown() {
    const auto [hours, minutes, seconds] = panel_->countdownFields();
    const double total = textToNumber(hours) * 3600 + textToNumber(minutes) * 60 + textToNumber(seconds);
    if (auto refusal = refuseCountdown(truncateToInt(total))) return refusal;
    if (auto refusal = refuseChoiceHere(PowerPage::Countdown)) return refusal;
    panel_->lockCountdownFields(true, true);
    countdown_.arm(truncateToInt(total), readClocks());
    panel_->showCountdownPaused(false);
    panel_->runCountdownClock(countdown_.clockPeriodMs(rt_.monotonicMs()));
    // The line tells of it at once, as its first tick will.
    panel_->showCountdownLine(countdownLine(countdown_.total()));
    alertLine(PowerPage::Countdown);
    changed();
    return std::nullopt;
}

void Engine::tickCountdown() {
    switch (countdown_.tick(readClocks())) {
    case Countdown::Step::Missed: dropMissedCountdown(); return;
    case Countdown::Step::Fire: fireCountdown(); return;
    case Countdown::Step::Counted: break;
    }
    // On the second clock; the last tick aimed at the request's moment, between its turns.
    panel_->runCountdownClock(countdown_.clockPeriodMs(rt_.monotonicMs()));
    const std::int32_t left = countdown_.remaining();
    panel_->showCountdownLine(countdownLine(left));
    panel_->showCaption(numberToText(left));
    if (watcher_) watcher_->secondCounted();
}

void Engine::fireCountdown() {
    countdown_.stop();
    panel_->runCountdownClock(0);
    holdAwake();  // let go before the request
    // The request first: the window work can wait, the moment cannot.
    const auto refusals = requestPowers(checkedPowers(PowerPage::Countdown), true);
    panel_->closeQuestions();
    changed();
    tellRefused(PowerPage::Countdown, refusals);
}

void Engine::toggleCountdownPause() {
    const bool wasArmed = countdown_.togglePause(readClocks());
    panel_->showCountdownPaused(countdown_.paused());
    if (!wasArmed) return;  // a countdown that fired or was stopped stays stopped
    panel_->runCountdownClock(countdown_.clockPeriodMs(rt_.monotonicMs()));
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
    const bool was = countdown_.armed();
    stopCountdown();
    // A stopped count is not left standing in the line and the caption.
    if (was) {
        panel_->showCountdownLine(changedLine());
        panel_->showCaption("");
    }
}

void Engine::stopCountdown() {
    panel_->lockCountdownFields(false, true);
    panel_->runCountdownClock(0);
    countdown_.stop();
    changed();
}

void Engine::dropMissedCountdown() {
    stopCountdown();
    const std::string notice = missedNotice(countdown_.missedMomentMs());
    panel_->showCountdownLine(missedLine(countdown_.missedMomentMs()));
    alertLine(PowerPage::Countdown);
    tell(notice);
}

// ---- clock displays -----------------------------------------------------

void Engine::refreshDateLabels() { panel_->showDate(dateText(rt_.now())); }

void Engine::refreshClockLabels() {
    // The third page's one line shows the remaining time while a schedule is
    // armed; the schedule's tick writes it then, whichever clock ticks first.
    panel_->showClock(joinTexts(" 现在时间：", dateTimeToText(rt_.now())), !clock_.armed() && !lineHeld_);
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
    if (!power.empty()) owedPower_ = ArmedSummary::Armed{clock_.momentMs(), power.front()};

    if (const auto program = panel_->programToRun()) launchProgram(*program);
    // After an exit chosen during a wait there is nothing left to do, least of all a power request.
    if (!panel_->panelOpen()) return;
    if (reminderConfigured()) panel_->showReminderBox();
    if (!panel_->panelOpen()) return;
    if (const auto music = panel_->musicToPlay()) playMusicFile(*music);
    if (reminderConfigured()) panel_->showInfoBox();
    if (!panel_->panelOpen() || powerDrops_ != drops) return;  // cancelled while it waited
    for (PowerCode code : power) performPowerAction(code, true, PowerPage::Clock);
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

void Engine::performPowerAction(PowerCode code, bool force, std::optional<PowerPage> page) {
    tellRefused(page, requestPowers({code}, force));
}

// Asked again at the moment: hibernation may have been turned off since the arming.
std::vector<std::string> Engine::requestPowers(const std::vector<PowerCode>& codes, bool force) {
    std::vector<std::string> refusals;
    for (PowerCode code : codes) {
        const auto plan = planPower(code, dependsOnMachine(code) ? rt_.powerCapabilities() : PowerCapabilities{});
        if (const auto* refusal = std::get_if<Refusal>(&plan)) {
            refusals.push_back(refusalWords(*refusal));
            continue;
        }
        const PowerOutcome outcome = rt_.requestPower(PowerAction{code, force, std::get<PowerCall>(plan)});
        if (!outcome.done) refusals.push_back(powerFailureWords(code, outcome.error, outcome.words));
    }
    return refusals;
}

void Engine::tellRefused(std::optional<PowerPage> page, const std::vector<std::string>& refusals) {
    for (const std::string& words : refusals) powerRefused(page, words);
}

std::optional<Refusal> Engine::refusePowerHere(PowerCode code) {
    if (!dependsOnMachine(code)) return std::nullopt;
    return refusePower(code, rt_.powerCapabilities());
}

std::optional<Refusal> Engine::refuseChoiceHere(PowerPage page) {
    for (PowerCode code : checkedPowers(page))
        if (auto refusal = refusePowerHere(code)) return refusal;
    return std::nullopt;
}

// The schedule has fired and stays done: its line says why nothing happened.
void Engine::powerRefused(std::optional<PowerPage> page, const std::string& words) {
    if (page == PowerPage::Clock) {
        panel_->showClockLines(" " + words);
        lineHeld_ = true;
    } else if (page == PowerPage::Countdown) {
        panel_->showCountdownLine(" " + words);
    } else if (page == PowerPage::Watch) {
        showWatchLine(" " + words);
    }
    if (watcher_) watcher_->powerRefused(words);
    tell(words);
}

} // namespace oravix
