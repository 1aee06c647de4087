#include "engine/work_watch.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/armed_words.h"
#include "engine/timetext.h"

namespace oravix {
namespace {

// A reading this soon after the last says little about a second: it waits for the next.
constexpr std::int64_t kShortestJudgedMs = 500;
// Seconds read one by one this long (four ticks, one a little early) before readings may
// come apart again.
constexpr std::int64_t kSparseSpanMs = kTreeBlindListMs - 500;
// The wall clock may run this far apart from the tick count between two readings
// before it counts as set: the time service's small corrections stay below.
constexpr std::int64_t kWallStepMs = 2000;
constexpr std::int64_t kPostponeMs = 600000;
constexpr std::int64_t kCpuUsPerPercent = 10000;  // 1 % of one core for a second
constexpr std::int64_t kBytesPerKb = 1024;
// One change of the files: far above any second's limit.
constexpr std::uint64_t kOneChange = 1000000;

// "D:\下载" is shown as "下载".
std::string lastPart(std::string_view path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    const std::size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos || slash + 1 == path.size() ? path : path.substr(slash + 1));
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowerText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

constexpr std::string_view kExe = ".exe";

// A file name as typed, with or without its ".exe".
bool sameProgram(std::string_view file, std::string_view typed) {
    const std::string_view bare = withoutExe(file);
    return sameText(file, typed) || (bare.size() != file.size() && sameText(bare, typed));
}

// A watched program that is not there (anymore).
Refusal gone(const WatchOrder& order, std::uint32_t pid) {
    if (order.file.empty()) return {Refusal::NoSuchPid, "", pid};
    return {Refusal::NotRunning, order.file};
}

} // namespace

std::string_view withoutExe(std::string_view name) {
    const bool exe = name.size() > kExe.size() && sameText(name.substr(name.size() - kExe.size()), kExe);
    return exe ? name.substr(0, name.size() - kExe.size()) : name;
}

std::string programChoiceText(const RunningProgram& program) {
    const std::string head = joinTexts(program.file, " (", std::to_string(program.pid), ")");
    return program.title.empty() ? head : joinTexts(head, " ", program.title);
}

std::vector<RunningProgram> programsToList(std::vector<RunningProgram> all) {
    std::erase_if(all, [](const RunningProgram& p) { return !p.watchable; });  // refused if chosen
    // Those with a window by title, then the rest by name: two of a name by their numbers.
    std::stable_sort(all.begin(), all.end(), [](const RunningProgram& a, const RunningProgram& b) {
        if (a.title.empty() != b.title.empty()) return !a.title.empty();
        if (!a.title.empty() && a.title != b.title) return a.title < b.title;
        const std::string fa = lowerText(a.file), fb = lowerText(b.file);
        return fa != fb ? fa < fb : a.pid < b.pid;
    });
    return all;
}

void readWatchTarget(std::string_view typed, WatchOrder& order) {
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    const auto allDigits = [](std::string_view t) {
        return !t.empty() && t.size() <= 10 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // An entry of the list, "notepad.exe (1234) 无标题 - 记事本": that number, and it must still be that file.
    if (const std::size_t open = typed.find(" ("); open != std::string_view::npos && open > 0) {
        const std::size_t close = typed.find(')', open);
        const std::string_view number = close == std::string_view::npos ? "" : typed.substr(open + 2, close - open - 2);
        const bool ends = close != std::string_view::npos && (close + 1 == typed.size() || typed[close + 1] == ' ');
        const std::string_view file = typed.substr(0, open);
        if (ends && withoutExe(file).size() != file.size() && allDigits(number) &&
            std::stoull(std::string(number)) <= std::numeric_limits<std::uint32_t>::max()) {
            order.pid = static_cast<std::uint32_t>(std::stoull(std::string(number)));
            order.file = std::string(file);
            return;
        }
    }
    const bool digits = allDigits(typed);
    const unsigned long long number = digits ? std::stoull(std::string(typed)) : 0;
    if (digits && number <= std::numeric_limits<std::uint32_t>::max()) {
        order.pid = static_cast<std::uint32_t>(number);
        order.file.clear();
    } else {
        order.pid.reset();
        order.file = std::string(typed);
    }
}

// ---- the quiet rule ---------------------------------------------------------

void QuietCount::restart() {
    since_.reset();
    quietMs_ = 0;
    rate_.reset();
}

std::int64_t QuietCount::shownMs(std::int64_t nowMonoMs) const {
    // A stretch goes on from a quiet reading: one that was not left the count at 0.
    if (met() || !since_ || quietMs_ == 0) return quietMs_;
    const std::int64_t since = std::clamp<std::int64_t>(nowMonoMs - since_->monoMs, 0, kWatchStallMs);
    return std::min(quietMs_ + since, needMs_ - 1000);
}

void QuietCount::read(const ClockReading& at, std::optional<std::uint64_t> counter) {
    judge(at, counter, false);
}

void QuietCount::readSparse(const ClockReading& at, std::optional<std::uint64_t> counter) { judge(at, counter, true); }

void QuietCount::judge(const ClockReading& at, std::optional<std::uint64_t> counter, bool sparse) {
    const std::int64_t stallMs = kWatchStallMs + (sparse ? kTreeBlindListMs : 0);
    if (!counter) {
        restart();
        return;
    }
    const auto begin = [&] {
        since_ = at;
        counterSince_ = *counter;
    };
    if (!since_) {
        begin();
        spanFromMs_ = at.monoMs;
        spanUsed_ = 0;
        return;
    }
    const std::int64_t stepMs = at.monoMs - since_->monoMs;
    if (stepMs >= 0 && stepMs < kShortestJudgedMs) return;
    const std::int64_t apart = (at.wallMs - since_->wallMs) - stepMs;
    // A stall, the wall clock set, or a counter that went back (the interfaces
    // changed): nothing is known of that time, and the count begins again.
    if (stepMs < 0 || stepMs > stallMs || apart > kWallStepMs || apart < -kWallStepMs || *counter < counterSince_) {
        restart();
        begin();
        return;
    }
    const std::uint64_t used = *counter - counterSince_;
    const auto perSecond = static_cast<std::uint64_t>(perUnit_) * static_cast<std::uint64_t>(stepMs);
    const bool huge = used > std::numeric_limits<std::uint64_t>::max() / 1000;
    rate_ = huge ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(used * 1000 / perSecond);
    const bool below = !huge && used * 1000 < static_cast<std::uint64_t>(limit_) * perSecond;
    // What one quiet second may hold.
    const auto oneSecond = static_cast<std::uint64_t>(limit_) * static_cast<std::uint64_t>(perUnit_);
    const bool quiet = sparse ? used < oneSecond : below;
    quietMs_ = quiet ? quietMs_ + stepMs : 0;
    if (sparse) {
        sparseOk_ = quiet;
        spanFromMs_ = at.monoMs;
        spanUsed_ = 0;
    } else {
        spanUsed_ = huge ? std::numeric_limits<std::uint64_t>::max() : spanUsed_ + used;
        if (at.monoMs - spanFromMs_ >= kSparseSpanMs) {
            sparseOk_ = spanUsed_ < oneSecond;
            spanFromMs_ = at.monoMs;
            spanUsed_ = 0;
        }
    }
    begin();
}

// ---- the watch --------------------------------------------------------------

std::optional<Refusal> WorkWatch::openProgram(const WatchOrder& order, ProgramWatch& opened, std::uint32_t& pid) {
    // It ends only when the program does: the power action would never come.
    const std::uint32_t self = rt_.processId();
    if (order.pid) {
        pid = *order.pid;
        if (pid == self) return Refusal::WatchesSelf;
    } else {
        std::vector<RunningProgram> found;
        for (RunningProgram& p : rt_.runningPrograms())
            if (sameProgram(p.file, order.file)) found.push_back(std::move(p));
        // Its own name, whatever its file is called: also with other copies, the name means Oravix.
        if (std::any_of(found.begin(), found.end(), [self](const RunningProgram& p) { return p.pid == self; }))
            return Refusal::WatchesSelf;
        // A program's helpers share its name but show no window: the one with a window is meant.
        if (std::any_of(found.begin(), found.end(), [](const RunningProgram& p) { return !p.title.empty(); }))
            std::erase_if(found, [](const RunningProgram& p) { return p.title.empty(); });
        if (found.empty()) return Refusal{Refusal::NotRunning, order.file};
        if (found.size() > 1)
            return Refusal{Refusal::SeveralRunning, order.file, std::nullopt, static_cast<std::int64_t>(found.size())};
        if (!found.front().watchable) return Refusal{Refusal::CannotWatch, order.file};
        pid = found.front().pid;
    }
    opened = rt_.openProgramWatch(pid);
    switch (opened.outcome) {
    case ProgramWatch::Outcome::Gone: return gone(order, pid);
    case ProgramWatch::Outcome::Denied: return Refusal{Refusal::CannotWatch, order.file, pid};
    case ProgramWatch::Outcome::Opened: break;
    }
    // The number may have passed to another program since the list was read.
    if (!order.file.empty() && !sameProgram(opened.file, order.file)) {
        rt_.closeProgramWatch(opened.handle);
        return Refusal{Refusal::NotRunning, order.file};
    }
    return std::nullopt;
}

namespace {

// What the order itself gets wrong, before anything is opened.
std::optional<Refusal> orderFault(const WatchOrder& order) {
    const bool quiet = order.kind != WatchKind::ProgramEnd;
    if (quiet && (order.minutes < 1 || order.minutes > kWatchMostMinutes))
        return Refusal{Refusal::QuietMinutesOut, "", std::nullopt, kWatchMostMinutes};
    if (order.kind == WatchKind::ProgramQuiet && (order.cpuPercent < 1 || order.cpuPercent > 100))
        return Refusal::CpuPercentOut;
    if (order.kind == WatchKind::ProgramQuiet && (order.ioKbps < 1 || order.ioKbps > kWatchMostKbps))
        return Refusal{Refusal::IoKbpsOut, "", std::nullopt, kWatchMostKbps};
    if (order.kind == WatchKind::NetworkQuiet && (order.kbps < 1 || order.kbps > kWatchMostKbps))
        return Refusal{Refusal::KbpsOut, "", std::nullopt, kWatchMostKbps};
    const bool program = order.kind == WatchKind::ProgramEnd || order.kind == WatchKind::ProgramQuiet;
    if (program && order.file.empty() && !order.pid) return Refusal::NoProgramChosen;
    if (order.kind == WatchKind::FilesQuiet && order.path.empty()) return Refusal::NoPathChosen;
    return std::nullopt;
}

} // namespace

std::optional<Refusal> WorkWatch::arm(const WatchOrder& order) {
    if (auto fault = orderFault(order)) return fault;
    const bool quiet = order.kind != WatchKind::ProgramEnd;
    const bool program = order.kind == WatchKind::ProgramEnd || order.kind == WatchKind::ProgramQuiet;

    std::optional<std::uint64_t> counter;
    ProgramWatch opened;
    JobTree tree(rt_);
    std::optional<FileWalk> walk;
    std::optional<FilesSeen> seen;
    if (order.kind == WatchKind::FilesQuiet) {
        walk.emplace(rt_, order.path);
        switch (walk->step(kEntriesASecond)) {
        case FileWalk::Status::Gone: return Refusal{Refusal::PathGone, order.path};
        case FileWalk::Status::Unreadable: return Refusal{Refusal::PathUnreadable, order.path};
        case FileWalk::Status::Walked: seen = walk->seen(); break;
        case FileWalk::Status::Walking: break;
        }
        counter = seen && seen->partial ? kOneChange : 0;
    } else if (order.kind == WatchKind::NetworkQuiet) {
        counter = rt_.networkBytes();
        if (!counter) return Refusal::NoNetworkCount;
    } else {
        std::uint32_t pid = 0;
        if (auto refusal = openProgram(order, opened, pid)) return refusal;
        const auto sample = tree.open(opened.handle, pid, rt_.monotonicMs());
        if (!sample || !sample->alive) {
            tree.close();
            if (sample) return gone(order, order.pid.value_or(0));
            return Refusal{Refusal::CannotWatch, order.file.empty() ? opened.file : order.file};
        }
        counter = 0;  // the tree's work from now on
    }

    drop();
    armed_ = true;
    order_ = order;
    name_ = order.kind == WatchKind::FilesQuiet ? lastPart(order.path) : opened.file.empty() ? order.file : opened.file;
    if (program) {
        tree_.adopt(tree);
        waitOnTree();
    }
    if (walk) walk_.emplace(std::move(*walk));
    filesLast_ = seen;
    fileChanges_ = 0;
    pathState_ = seen && seen->partial ? PathState::Partial : PathState::Fine;
    if (quiet) {
        const bool cpu = order.kind == WatchKind::ProgramQuiet;
        quiet_.emplace(cpu ? order.cpuPercent : order.kbps, cpu ? kCpuUsPerPercent : kBytesPerKb,
                       std::int64_t{order.minutes} * 60000);
        quiet_->read(readClocks(), counter);
        if (cpu) {
            ioQuiet_.emplace(order.ioKbps, kBytesPerKb, std::int64_t{order.minutes} * 60000);
            ioQuiet_->read(readClocks(), counter);
        }
    }
    tickedLine_ = line();
    return std::nullopt;
}

void WorkWatch::drop() {
    if (waits_) rt_.waitForEnds({}, nullptr);
    waits_ = false;
    waitedOn_.clear();
    tree_.close();
    armed_ = false;
    programEnded_ = false;
    rootEnded_ = false;
    running_ = 0;
    quiet_.reset();
    ioQuiet_.reset();
    dueMonoMs_.reset();
    notBeforeMonoMs_ = 0;
    walk_.reset();
    filesLast_.reset();
    pathState_ = PathState::Fine;
}

// A little more of the walk; once whole, a change, or a partial download there, counts as work.
// A path gone or unreadable is never done: the count begins again once it is back.
void WorkWatch::readFiles(const ClockReading& now) {
    const FileWalk::Status status = walk_->step(kEntriesASecond);
    switch (status) {
    case FileWalk::Status::Gone:
    case FileWalk::Status::Unreadable:
        pathState_ = status == FileWalk::Status::Gone ? PathState::Gone : PathState::Unreadable;
        quiet_->read(now, std::nullopt);
        return;
    case FileWalk::Status::Walked: {
        const FilesSeen& seen = walk_->seen();
        const bool partial = seen.partial > 0;
        if ((filesLast_ && !(seen == *filesLast_)) || partial) fileChanges_ += kOneChange;
        filesLast_ = seen;
        pathState_ = partial ? PathState::Partial : PathState::Fine;
        break;
    }
    case FileWalk::Status::Walking:
        if (pathState_ == PathState::Gone || pathState_ == PathState::Unreadable) pathState_ = PathState::Fine;
        break;
    }
    quiet_->read(now, fileChanges_);
}

void WorkWatch::waitOnTree() {
    if (!whenEnded_) return;
    std::vector<NativeHandle> handles = tree_.liveHandles();
    if (waits_ && handles == waitedOn_) return;
    waitedOn_ = std::move(handles);
    waits_ = rt_.waitForEnds(waitedOn_, [this] {
        // The runtime forgets them once one is signalled: said again after the reading.
        waits_ = false;
        tree_.signalled();
        if (whenEnded_) whenEnded_();
    });
    tree_.waiting(waits_);
}

// Both below their limits, in a row: the shorter of the two runs.
std::int64_t WorkWatch::quietMs() const {
    if (!quiet_) return 0;
    return ioQuiet_ ? std::min(quiet_->quietMs(), ioQuiet_->quietMs()) : quiet_->quietMs();
}

std::int64_t WorkWatch::shownQuietMs() const {
    if (!quiet_) return 0;
    const std::int64_t now = rt_.monotonicMs();
    return ioQuiet_ ? std::min(quiet_->shownMs(now), ioQuiet_->shownMs(now)) : quiet_->shownMs(now);
}

void WorkWatch::seenDone(std::int64_t nowMonoMs) {
    if (!dueMonoMs_) dueMonoMs_ = std::max(nowMonoMs + kWatchLeadMs, notBeforeMonoMs_);
}

WorkWatch::Step WorkWatch::tick() {
    if (!armed_) return Step::Counted;
    const ClockReading now = readClocks();
    const auto dueBefore = dueMonoMs_;
    if (order_.kind == WatchKind::NetworkQuiet) {
        quiet_->read(now, rt_.networkBytes());
    } else if (order_.kind == WatchKind::FilesQuiet) {
        readFiles(now);
    } else if (!programEnded_) {
        const bool sparse = quiet_ && quiet_->sparseAllowed() && (!ioQuiet_ || ioQuiet_->sparseAllowed());
        const JobTree::Reading tree = tree_.read(now.monoMs, !quiet_  ? JobTree::Counters::None
                                                             : sparse ? JobTree::Counters::Sparse
                                                                      : JobTree::Counters::EachSecond);
        rootEnded_ = tree.rootEnded;
        running_ = tree.running;
        if (tree.ended) {
            // Ended while its quiet was counted: that is done too.
            programEnded_ = true;
            seenDone(now.monoMs);
            if (waits_) rt_.waitForEnds({}, nullptr);
            waits_ = false;
        } else {
            waitOnTree();
        }
        // Where only the list tells the counters, they are judged at its readings alone.
        if (!tree.ended && quiet_ && tree.counted) {
            if (tree.sparse) {
                quiet_->readSparse(now, tree.cpuUs);
                if (ioQuiet_) ioQuiet_->readSparse(now, tree.ioBytes);
            } else {
                quiet_->read(now, tree.cpuUs);
                if (ioQuiet_) ioQuiet_->read(now, tree.ioBytes);
            }
        }
    }
    // Quiet holds up to the moment, or the moment is off until it is met again.
    if (quiet_ && !programEnded_) {
        if (quiet_->met() && (!ioQuiet_ || ioQuiet_->met()) && pathState_ == PathState::Fine) seenDone(now.monoMs);
        else dueMonoMs_.reset();
    }
    if (dueMonoMs_ && now.monoMs >= *dueMonoMs_)
        return judgeMoment(*dueMonoMs_, now.monoMs) == Due::Missed ? Step::Missed : Step::Fire;
    // Against the last tick's line: the count shown between readings moves with the time.
    std::string shown = line();
    const bool changed = shown != tickedLine_ || dueMonoMs_ != dueBefore;
    tickedLine_ = std::move(shown);
    return changed ? Step::Changed : Step::Counted;
}

bool WorkWatch::resumed() {
    if (!armed_ || !quiet_ || programEnded_) return false;
    // A download a sleep paused must not look finished.
    quiet_->restart();
    if (ioQuiet_) ioQuiet_->restart();
    dueMonoMs_.reset();
    return true;
}

bool WorkWatch::postpone() {
    if (!armed_ || !dueMonoMs_) return false;
    dueMonoMs_ = *dueMonoMs_ + kPostponeMs;
    notBeforeMonoMs_ = *dueMonoMs_;
    return true;
}

std::optional<std::int64_t> WorkWatch::dueInMs() const {
    if (!armed_ || !dueMonoMs_) return std::nullopt;
    return *dueMonoMs_ - rt_.monotonicMs();
}

std::int64_t WorkWatch::dueWallMs() const { return toWallMs(rt_.now()) + dueInMs().value_or(0); }

std::string WorkWatch::line(const std::function<bool(std::string_view)>& fits) const {
    if (!armed_) return {};
    // Seen done: what comes and when, not a count past its limit.
    if (dueMonoMs_) return watchDoneLine(order_.power, dueWallMs());
    WatchLine shown;
    shown.kind = order_.kind;
    shown.name = name_;
    shown.ended = programEnded_;
    shown.othersRunning = rootEnded_ && !programEnded_ ? running_ : 0;
    shown.pathState = pathState_;
    shown.minutes = order_.minutes;
    if (quiet_) {
        shown.quietSeconds = shownQuietMs() / 1000;
        shown.rate = quiet_->rate();
    }
    return watchLine(shown, fits);
}

WatchSummary WorkWatch::summary() const {
    WatchSummary s;
    s.kind = order_.kind;
    s.power = order_.power;
    s.file = order_.kind == WatchKind::NetworkQuiet ? std::string() : order_.kind == WatchKind::FilesQuiet ? order_.path : name_;
    s.minutes = order_.minutes;
    s.quietSeconds = shownQuietMs() / 1000;
    if (dueMonoMs_) s.atMs = dueWallMs();
    return s;
}

} // namespace oravix
