// The engine's side of the watch for a job's end: arming, the reading each
// second, the firing, and keeping the system awake while a moment will come.
#include <string>

#include "engine/engine.h"
#include "engine/timetext.h"

namespace oravix {

std::vector<RunningProgram> Engine::programsToWatch() {
    std::vector<RunningProgram> all = rt_.runningPrograms();
    std::erase_if(all, [self = rt_.processId()](const RunningProgram& p) { return p.pid == self; });  // refused if chosen
    return programsToList(std::move(all));
}

std::optional<Refusal> Engine::armWatch(const WatchOrder& order) {
    if (auto refusal = refusePowerHere(order.power)) return refusal;
    if (auto refusal = watch_.arm(order)) return refusal;
    watchArmed(order, false);
    return std::nullopt;
}

std::optional<Refusal> Engine::orderWatch(const WatchOrder& order) {
    if (auto refusal = refusePowerHere(order.power)) return refusal;
    if (auto refusal = watch_.arm(order)) return refusal;
    watchArmed(order, true);
    return std::nullopt;
}

void Engine::watchArmed(const WatchOrder& order, bool ordered) {
    if (ordered && watchPanel_) watchPanel_->showWatchOrder(order);
    if (watchPanel_) watchPanel_->lockWatchChoices(true);
    showWatchLine(watch_.line(lineFits()));
    alertLine(PowerPage::Watch);
    changed();
}

void Engine::changeWatch() { dropWatch(watch_.armed() ? watchChangedLine() : std::string()); }

void Engine::dropWatch(std::string_view line) {
    const bool was = watch_.armed();
    watch_.drop();
    if (watchPanel_) watchPanel_->lockWatchChoices(false);
    showWatchLine(std::string(line));
    if (was) changed();
}

void Engine::tickWatch() {
    if (!watch_.armed()) return;
    switch (watch_.tick()) {
    case WorkWatch::Step::Fire: fireWatch(); return;
    case WorkWatch::Step::Missed: {
        const std::int64_t moment = watch_.dueWallMs();
        const std::string notice = missedNotice(moment);
        dropWatch(watchMissedLine(moment));
        alertLine(PowerPage::Watch);
        tell(notice);
        return;
    }
    case WorkWatch::Step::Changed:
        showWatchLine(watch_.line(lineFits()));
        changed();
        return;
    case WorkWatch::Step::Counted:
        showWatchLine(watch_.line(lineFits()));
        if (watcher_) watcher_->secondCounted();
        return;
    }
}

// Once: the watch is dropped before the request, so nothing it saw later asks again.
void Engine::fireWatch() {
    const PowerCode code = watch_.power();
    watch_.drop();
    holdAwake();  // let go before the request
    // The request first: the window work can wait, the moment cannot.
    const auto refusals = requestPowers({code}, true);
    if (watchPanel_) watchPanel_->lockWatchChoices(false);
    if (panel_) panel_->closeQuestions();
    changed();
    tellRefused(PowerPage::Watch, refusals);
}

void Engine::closeDown() {
    watch_.drop();
    if (awake_) {
        awake_ = false;
        rt_.keepAwake(false);
    }
}

void Engine::holdAwake() {
    const bool want = clock_.armed() || countdown_.running() || watch_.armed();
    if (want == awake_) return;
    awake_ = want;
    rt_.keepAwake(want);
}

std::function<bool(std::string_view)> Engine::lineFits() {
    if (!watchPanel_) return nullptr;
    return [panel = watchPanel_](std::string_view text) { return panel->watchLineFits(text); };
}

void Engine::showWatchLine(const std::string& text) {
    if (text == watchLine_) return;
    watchLine_ = text;
    if (watchPanel_) watchPanel_->showWatchLine(text);
}

} // namespace oravix
