#pragma once
// Watching for a job's end: a program ends, a program rests, the network falls
// quiet. Once it is seen, the power action comes 30 s later, after the warning.
// The engine owns one WorkWatch; the fourth page and the orders arm it through
// the engine.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_walk.h"
#include "engine/job_tree.h"
#include "engine/refusal.h"
#include "engine/schedule_rules.h"
#include "runtime/runtime.h"

namespace oravix {

enum class WatchKind { ProgramEnd, ProgramQuiet, NetworkQuiet, FilesQuiet };

// Files that stop changing, as the line tells them.
enum class PathState { Fine, Partial, Gone, Unreadable };

// What to watch, as the page or an order gives it.
struct WatchOrder {
    WatchKind kind = WatchKind::ProgramEnd;
    PowerCode power = PowerCode::Shutdown;
    // The program, unused for the network: by number (a PID), by file name, or
    // both (a list entry: the number must still be that program).
    std::optional<std::uint32_t> pid;
    std::string file;
    int minutes = 5;     // the quiet kinds: this long in a row
    int cpuPercent = 5;  // a program's quiet: below this share of one core
    int kbps = 50;       // the network's quiet: below this many KB (1024 bytes) a second
    int ioKbps = 100;    // a program's quiet: also below this many KB a second read and written
    std::string path = {};  // files that stop changing: a folder (with its subfolders) or a file
};

inline constexpr int kWatchMostMinutes = 24 * 60;
inline constexpr int kWatchMostKbps = 1000000;
// The warning's half minute from the moment the job is seen done to the action.
inline constexpr std::int64_t kWatchLeadMs = 30000;
// Longer between two readings is a stall: the quiet is counted again.
inline constexpr std::int64_t kWatchStallMs = 5000;
// Entries read each second while files are watched, the folder under way read whole:
// about 4 ms under Wine (16 µs an entry), less on Windows.
inline constexpr std::size_t kEntriesASecond = 256;

// "downloader.exe (1234) 下载 - 45%", "svchost.exe (812)": an entry of the drop-down.
std::string programChoiceText(const RunningProgram& program);
// The drop-down's programs: those with a visible window by title, then the others by
// name; none the system lets us not watch.
std::vector<RunningProgram> programsToList(std::vector<RunningProgram> all);
// The name without ".exe", any case.
std::string_view withoutExe(std::string_view name);
// A typed target: all digits is a PID, anything else a file name.
void readWatchTarget(std::string_view typed, WatchOrder& order);

// What is armed, for the tooltip and for what a cancel dropped.
struct WatchSummary {
    WatchKind kind = WatchKind::ProgramEnd;
    PowerCode power = PowerCode::Shutdown;
    std::string file;                  // empty for the network
    int minutes = 0;
    std::int64_t quietSeconds = 0;     // counted so far, the quiet kinds
    std::optional<std::int64_t> atMs;  // its moment on the wall clock, once seen done
};

// The quiet rule, from one reading a second of a counter that only grows (CPU
// time, bytes): whole seconds of real time awake below the limit, in a row. A
// second at or above it, a stall, a step of the wall clock or a sleep counts again.
class QuietCount {
public:
    // The limit in its units (%, KB/s), and how much of the counter one unit a second is.
    QuietCount(std::int64_t limit, std::int64_t counterPerUnit, std::int64_t needMs)
        : limit_(limit), perUnit_(counterPerUnit), needMs_(needMs) {}
    // Nothing: the counter could not be read, and the second is not known quiet.
    void read(const ClockReading& at, std::optional<std::uint64_t> counter);
    // A reading up to kTreeBlindListMs after the last: the work between them is judged as if
    // it all fell in one second, so that no busy second among them is taken for quiet.
    void readSparse(const ClockReading& at, std::optional<std::uint64_t> counter);
    // Whether readings may come seconds apart: the last of them, or the last few seconds
    // read each second, held less work than one quiet second may.
    bool sparseAllowed() const { return sparseOk_; }
    // The next reading only starts it again.
    void restart();
    bool met() const { return quietMs_ >= needMs_; }
    std::int64_t quietMs() const { return quietMs_; }
    // What to show at nowMonoMs where the readings come seconds apart: the quiet judged,
    // and the time since a quiet reading, short of the limit until a reading meets it.
    std::int64_t shownMs(std::int64_t nowMonoMs) const;
    // Of the last second judged, in the limit's units, rounded down; nothing since a restart.
    std::optional<std::int64_t> rate() const { return rate_; }

private:
    std::int64_t limit_, perUnit_, needMs_;
    std::optional<ClockReading> since_;
    std::uint64_t counterSince_ = 0;
    std::int64_t quietMs_ = 0;
    void judge(const ClockReading& at, std::optional<std::uint64_t> counter, bool sparse);

    std::optional<std::int64_t> rate_;
    bool sparseOk_ = true;
    std::int64_t spanFromMs_ = 0;  // the seconds read one by one since then
    std::uint64_t spanUsed_ = 0;
};

// What the engine shows on the page that holds the watch: values, never controls.
class WatchPanel {
public:
    // The page's line, live: what it waits for and how far the count is.
    virtual void showWatchLine(std::string_view text) = 0;
    // The page's choices, locked while the watch is armed.
    virtual void lockWatchChoices(bool locked) = 0;
    // An order from outside: the page in view with its buttons, showing what the order asks.
    virtual void showWatchOrder(const WatchOrder& order) = 0;
    // Whether the line shows whole where it is shown.
    virtual bool watchLineFits(std::string_view text) = 0;

protected:
    ~WatchPanel() = default;
};

class WorkWatch {
public:
    explicit WorkWatch(Runtime& rt) : rt_(rt) {}
    ~WorkWatch() { drop(); }
    WorkWatch(const WorkWatch&) = delete;
    WorkWatch& operator=(const WorkWatch&) = delete;

    // Armed, replacing what was armed, or the refusal and nothing changes.
    std::optional<Refusal> arm(const WatchOrder& order);
    void drop();
    bool armed() const { return armed_; }
    // Run when a watched program ends, from the runtime's wait on their handles (the
    // engine's watch only: a trial watch of an order waits on nothing).
    void onEnded(Handler ended) { whenEnded_ = std::move(ended); }
    PowerCode power() const { return order_.power; }

    enum class Step { Counted, Changed, Fire, Missed };
    // One reading: the moment came (fire, or seen too late), what is shown
    // changed (seen done, counted again), or just a second counted.
    Step tick();
    // The system woke from a sleep: the quiet is counted again. Whether it changed what is planned.
    bool resumed();
    // 推迟10分钟: the moment 10 minutes later; the quiet kinds go on judging until it.
    bool postpone();

    // The moment's distance, once seen done; negative when past.
    std::optional<std::int64_t> dueInMs() const;
    // The wall-clock moment, for the words of one seen too late.
    std::int64_t dueWallMs() const;
    // " 等待 downloader.exe 结束", " render.exe 占用 2%，已空闲 2分10秒/5分", as it
    // fits where it is shown: without ".exe", then the count as "2:10/5:00",
    // then the name cut short.
    std::string line(const std::function<bool(std::string_view)>& fits = nullptr) const;
    WatchSummary summary() const;

private:
    std::optional<Refusal> openProgram(const WatchOrder& order, ProgramWatch& opened, std::uint32_t& pid);
    ClockReading readClocks() const { return {toWallMs(rt_.now()), rt_.monotonicMs()}; }
    void seenDone(std::int64_t nowMonoMs);
    std::int64_t quietMs() const;
    std::int64_t shownQuietMs() const;
    // The tree's running members waited on with the messages, where the runtime can.
    void waitOnTree();
    void readFiles(const ClockReading& now);

    Runtime& rt_;
    bool armed_ = false;
    WatchOrder order_;
    std::string name_;                    // the program file as shown
    JobTree tree_{rt_};                   // the program and what it started, held from arming until dropped
    bool programEnded_ = false;           // the whole tree
    bool rootEnded_ = false;
    std::size_t running_ = 0;             // of the tree, once the program itself has ended
    std::optional<QuietCount> quiet_;
    std::optional<QuietCount> ioQuiet_;   // a program's quiet: its reads and writes too
    std::optional<std::int64_t> dueMonoMs_;
    std::int64_t notBeforeMonoMs_ = 0;    // a postponed moment: never earlier
    // Files that stop changing: the walk, each change seen as a count that grows, the last whole walk.
    std::optional<FileWalk> walk_;
    std::uint64_t fileChanges_ = 0;
    std::optional<FilesSeen> filesLast_;
    PathState pathState_ = PathState::Fine;
    Handler whenEnded_;
    std::vector<NativeHandle> waitedOn_;
    std::string tickedLine_;  // the line as the last tick left it
    bool waits_ = false;  // the runtime waits on waitedOn_
};

} // namespace oravix
