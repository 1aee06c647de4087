// The watch for a job's end on the virtual clock, with the headless system's
// programs and network counters: when it sees the job done, the warning and the
// one power request after it, every way it is dropped, and the system kept awake
// exactly while a moment will come.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/work_watch.h"
#include "shell/power_warning.h"
#include "tests/headless/driver.h"

namespace oravix {
namespace {

using test::Driver;
using Texts = std::vector<std::string>;
using Calls = std::vector<bool>;

constexpr std::string_view kBox = "PowerWarningBox";
constexpr std::int64_t kCpu5 = 50000;         // µs a second: 5 % of one core
constexpr std::int64_t kNet50 = 50 * 1024;    // bytes a second: 50 KB/s

// Records what the engine shows, so the tests can read it without a real page. Each new line
// replaces the last, so a test that needs the history has to collect it second by second. The
// width limit matters too: the engine asks watchLineFits and shortens a text that is too long.
struct Page final : WatchPanel {
    std::string line;
    bool locked = false;
    void showWatchLine(std::string_view text) override { line = text; }
    void lockWatchChoices(bool on) override { locked = on; }
    void showWatchOrder(const WatchOrder&) override {}
    // As wide as the page's line.
    bool watchLineFits(std::string_view text) override { return fitsWidth(text, 226); }
};

// Sets the file alone. Kind, power and number stay at WatchOrder's defaults, which the tests
// expect to mean a wait for the program's end and then a shutdown, recorded as "power 1 force".
WatchOrder endOf(std::string file) {
    WatchOrder o;
    o.file = std::move(file);
    return o;
}
// The defaults of one minute and 5 % keep the sums short: without a busy second the box comes at
// 60 s and the request 30 s later, at 90 s.
WatchOrder quietOf(std::string file, int minutes = 1, int cpu = 5) {
    WatchOrder o = endOf(std::move(file));
    o.kind = WatchKind::ProgramQuiet;
    o.minutes = minutes;
    o.cpuPercent = cpu;
    return o;
}
WatchOrder netQuiet(int minutes = 1, int kbps = 50) {
    WatchOrder o;
    o.kind = WatchKind::NetworkQuiet;
    o.minutes = minutes;
    o.kbps = kbps;
    return o;
}

// MainWindow at 12:00:00.000, its clocks ticking on each whole second, a job
// running: downloader.exe with its window, and the network.
struct Watching {
    // The order of these members matters. They are built from top to bottom: programs refers into
    // w, and job is started through programs. They are destroyed the other way round, so page,
    // which the engine is attached to, outlives the driver.
    Page page;
    Driver w{test::on9May(12, 0, 0, 0)};
    HeadlessPrograms& programs = w.rt.system().programs;
    // The first program started, and the tests count on its number being 1000: it appears in
    // refusals and in the drop-down list, where later programs follow in steps of four.
    std::uint32_t job = programs.start("downloader.exe", "下载 - 45%");
    // Tells run() to stop charging CPU time to the job. A test that starts the job anew under
    // another number has to set this back to false, as the case with the reused parent number
    // does.
    bool jobEnded = false;
    // Taken from the monotonic clock, so the tests that set the wall clock an hour on or back
    // still count true seconds since arming.
    std::int64_t armedAt = 0;

    Watching() { w.engine.attach(page); }
    // Gives the refusal in words, or nullopt when the order was accepted. armedAt is taken anew on
    // each call, also for an order that is refused, so the seconds count from the latest attempt.
    std::optional<std::string> arm(const WatchOrder& order) {
        armedAt = w.rt.monotonicMs();
        const auto refusal = w.engine.armWatch(order);
        return refusal ? std::optional<std::string>(refusalWords(*refusal)) : std::nullopt;
    }
    int secondsArmed() { return static_cast<int>((w.rt.monotonicMs() - armedAt) / 1000); }
    bool boxOpen() { return w.rt.windowExists(kBox); }
    void endJob() {
        programs.end(job);
        jobEnded = true;
    }
    // The machine stalls: the clocks move on, and the overdue tick comes once, late.
    void stall(std::int64_t ms) {
        // The clocks move without delivering timers, then what is due is delivered at once. Unlike
        // w.sleep(), this brings no notice from the system, so the engine can judge the gap by its
        // length alone: a stall of 4 s counts as quiet, one of 8 s starts the count again.
        w.rt.advanceQuietly(ms);
        w.rt.deliverDueTimers();
    }
    std::string tooltip() { return w.rt.trayIcon(kMainWindow)->tooltip; }
};

// Seconds after arming that a box and the power request were first seen; 0: never.
struct Seen {
    // Zero stands for never, which works because look() is expected to find nothing in the very
    // second of arming. powers counts all requests up to the end of the run, so a second one after
    // the first would be noticed.
    int box = 0, power = 0;
    std::size_t powers = 0;
};

// Each second: `load` is used (the job's CPU µs, or bytes through the
// network), `also` acts, and the clock moves to the second's end.
Seen run(Watching& s, int seconds, WatchKind kind, std::int64_t load,
         const std::function<void(Watching&, int)>& also = nullptr) {
    // In each round k is the second about to pass: at k = 10, nine seconds are over and the tick
    // completes the tenth. A job ended in `also` at k = 10 is thus first seen at 10. The action
    // comes before the load and the tick, so its work falls in the same second as the regular
    // load.
    Seen seen;
    const auto look = [&] {
        const int at = s.secondsArmed();
        if (!seen.box && s.boxOpen()) seen.box = at;
        if (!seen.power && !s.w.powerRequests().empty()) seen.power = at;
    };
    // Goes by the clock and not by a number of rounds. A sleep or stall inside `also` uses up its
    // seconds: after 20 s of stall at k = 10, the tick completes second 30 and the next round has
    // k = 31.
    while (s.secondsArmed() < seconds) {
        const int k = s.secondsArmed() + 1;
        if (also) also(s, k);
        look();  // a sleep's overdue ticks came as it woke
        if (kind == WatchKind::NetworkQuiet) s.programs.transfer(static_cast<std::uint64_t>(load));
        else if (!s.jobEnded) s.programs.burn(s.job, load);
        // Load has to be charged before this tick, because the tick is when the engine reads the
        // counters; charged after it, the work would be counted in the following second.
        s.w.tick();
        look();
    }
    seen.powers = s.w.powerRequests().size();
    return seen;
}

// Acts when k equals the given second exactly. If a sleep or stall jumps over that second, the
// action does not happen, so a case that combines the two has to choose its seconds with that in
// mind.
std::function<void(Watching&, int)> at(int second, std::function<void(Watching&)> act) {
    return [second, act](Watching& s, int k) {
        if (k == second) act(s);
    };
}

TEST(WorkWatch, ArmingRefusesWhatItCannotWatch) {
    const struct {
        const char* name;
        std::function<void(Watching&)> before;
        std::function<WatchOrder(Watching&)> order;
        std::optional<std::string> refusal;
        std::string line;  // when armed
    } cases[] = {
        {"not running", nullptr, [](Watching&) { return endOf("render.exe"); }, "找不到正在运行的 render.exe", ""},
        {"gone at arming", [](Watching& s) { s.endJob(); }, [](Watching&) { return endOf("downloader.exe"); },
         "找不到正在运行的 downloader.exe", ""},
        {"gone at arming, by its number", [](Watching& s) { s.endJob(); },
         [](Watching& s) { return WatchOrder{WatchKind::ProgramEnd, PowerCode::Shutdown, s.job, ""}; },
         "找不到进程号为 1000 的程序", ""},
        {"a list entry whose number passed to another program",
         [](Watching& s) {
             // The order holds both the number and the file name. The number alone would now lead
             // to other.exe; comparing the name as well is what turns the stale list entry into a
             // refusal.
             s.endJob();
             s.programs.start("other.exe", "", s.job);
         },
         [](Watching& s) { return WatchOrder{WatchKind::ProgramEnd, PowerCode::Shutdown, s.job, "downloader.exe"}; },
         "找不到正在运行的 downloader.exe", ""},
        {"another user's or elevated", [](Watching& s) { s.programs.deny(s.job); },
         [](Watching&) { return endOf("downloader.exe"); }, "无法监视 downloader.exe：它属于其他用户或以管理员身份运行", ""},
        {"the same, by its number", [](Watching& s) { s.programs.deny(s.job); },
         [](Watching& s) { return WatchOrder{WatchKind::ProgramQuiet, PowerCode::Shutdown, s.job, ""}; },
         "无法监视 进程 1000：它属于其他用户或以管理员身份运行", ""},
        {"three of that name with a window",
         [](Watching& s) {
             // With the job itself this makes three programs of the name with a window, so the
             // name does not say which one is meant and the refusal asks for a number.
             s.programs.start("downloader.exe", "下载 - 2%");
             s.programs.start("downloader.exe", "下载 - 90%");
         },
         [](Watching&) { return endOf("downloader.exe"); }, "有 3 个 downloader.exe 正在运行，请用进程号（PID）选择其中一个", ""},
        {"one with a window among its helpers",
         [](Watching& s) {
             // These two have no window. The name then means the one that has one, so helpers of
             // the same name do not make it ambiguous.
             s.programs.start("downloader.exe");
             s.programs.start("downloader.exe");
         },
         [](Watching&) { return endOf("downloader.exe"); }, std::nullopt, " 等待 downloader.exe 结束"},
        {"two of that name, one chosen by its number", [](Watching& s) { s.programs.start("downloader.exe", "下载 - 2%"); },
         [](Watching& s) { return WatchOrder{WatchKind::ProgramEnd, PowerCode::Shutdown, s.job, ""}; }, std::nullopt,
         " 等待 downloader.exe 结束"},
        {"typed without .exe, in other case", nullptr, [](Watching&) { return endOf("DownLoader"); }, std::nullopt,
         " 等待 downloader.exe 结束"},
        {"a windowless program by name", [](Watching& s) { s.programs.start("robocopy.exe"); },
         [](Watching&) { return endOf("robocopy.exe"); }, std::nullopt, " 等待 robocopy.exe 结束"},
        {"no program given", nullptr, [](Watching&) { return endOf(""); }, "请选择或输入要等待的程序", ""},
        {"no minutes", nullptr, [](Watching&) { return quietOf("downloader.exe", 0); }, "空闲时间应为 1 到 1440 分钟", ""},
        {"a day and a minute", nullptr, [](Watching&) { return netQuiet(1441); }, "空闲时间应为 1 到 1440 分钟", ""},
        {"a whole day", nullptr, [](Watching&) { return netQuiet(1440); }, std::nullopt,
         " 网络 -- KB/s，已空闲 0分0秒/1440分"},
        {"more than a core's whole", nullptr, [](Watching&) { return quietOf("downloader.exe", 5, 101); },
         "CPU 占用应为 1 到 100%", ""},
        {"no rate", nullptr, [](Watching&) { return netQuiet(5, 0); }, "网速应为 1 到 1000000 KB/s", ""},
        {"the network unreadable", [](Watching& s) { s.programs.setNetworkBytes(std::nullopt); },
         [](Watching&) { return netQuiet(); }, "无法读取网络流量", ""},
    };
    // Each case starts from a fresh program. A refusal must leave nothing behind: no armed watch,
    // no lock, no line, no open handle and no request to stay awake.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        if (c.before) c.before(s);
        EXPECT_EQ(s.arm(c.order(s)), c.refusal);
        EXPECT_EQ(s.w.engine.watchArmed(), !c.refusal);
        EXPECT_EQ(s.page.locked, !c.refusal);
        EXPECT_EQ(s.page.line, c.line);
        // An accepted order on a program holds one handle, and a watch on the network holds none.
        // The order is built a second time here only to learn its kind.
        EXPECT_EQ(s.programs.openWatches(), c.refusal || c.order(s).kind == WatchKind::NetworkQuiet ? 0u : 1u);
        EXPECT_EQ(s.w.rt.keepingAwake(), !c.refusal);
    }
}

TEST(WorkWatch, ARefusedOrderLeavesTheArmedWatch) {
    Watching s;
    ASSERT_EQ(s.arm(endOf("downloader.exe")), std::nullopt);
    // The refusal is given back to the caller alone: the line on the page still belongs to the
    // first watch, which goes on.
    EXPECT_EQ(s.arm(endOf("render.exe")), "找不到正在运行的 render.exe");
    EXPECT_EQ(s.page.line, " 等待 downloader.exe 结束");
    // Another accepted one replaces it, and its handle goes.
    ASSERT_EQ(s.arm(netQuiet()), std::nullopt);
    EXPECT_EQ(s.programs.openWatches(), 0u);
    // One single call: replacing a watch does not let the system go and take hold of it again,
    // which would leave a gap in between.
    EXPECT_EQ(s.w.rt.keepAwakeCalls(), Calls{true});
}

TEST(WorkWatch, AProgramsEndIsSeenByItsHandle) {
    const struct {
        const char* name;
        std::function<void(Watching&, int)> also;
        Seen seen;
        std::string line;  // at the end
    } cases[] = {
        {"never ends", nullptr, {0, 0, 0}, " 等待 downloader.exe 结束"},
        {"ends at 10 s: the box at once, the request 30 s later", at(10, [](Watching& s) { s.endJob(); }), {10, 40, 1},
         " 已完成，将在 12:00:40 关闭系统"},
        {"its number passes to another program in that second",
         at(10,
            [](Watching& s) {
                s.endJob();
                s.programs.start("other.exe", "其他", s.job);
            }),
         {10, 40, 1}, " 已完成，将在 12:00:40 关闭系统"},
        {"another program of its name starts", at(10, [](Watching& s) { s.programs.start("downloader.exe", "下载"); }),
         {0, 0, 0}, " 等待 downloader.exe 结束"},
        // A moment seen late within the minute still fires; later, it is dropped and said.
        {"a sleep through the moment, woken 19 s late",
         [](Watching& s, int k) {
             // Nineteen seconds have passed when the sleep of 40 s begins, so it ends at 59 s. The
             // moment was 12:00:40, now 19 s late, which is within the minute, so the request
             // comes at 59.
             if (k == 10) s.endJob();
             if (k == 20) s.w.sleep(40000);
         },
         {10, 59, 1}, " 已完成，将在 12:00:40 关闭系统"},
        {"a sleep through the moment, woken 4 min late",
         [](Watching& s, int k) {
             // Here the wake is at 19 + 300 = 319 s, 279 s after the moment. That is past the
             // minute, so the action is dropped and the line says which time was missed.
             if (k == 10) s.endJob();
             if (k == 20) s.w.sleep(300000);
         },
         {10, 0, 0}, " 已错过 12:00:40，已取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        ASSERT_EQ(s.arm(endOf("downloader.exe")), std::nullopt);
        // 400 seconds reach beyond the wake at 319 s, so a request sent late by mistake would
        // still be caught.
        const Seen seen = run(s, 400, WatchKind::ProgramEnd, 0, c.also);
        EXPECT_EQ(seen.box, c.seen.box);
        EXPECT_EQ(seen.power, c.seen.power);
        EXPECT_EQ(seen.powers, c.seen.powers);
        EXPECT_EQ(s.page.line, c.line);
        EXPECT_EQ(s.w.powerRequests(), c.seen.power ? Texts{"power 1 force"} : Texts{});
        // Done, dropped or still waiting: a handle only while it waits.
        EXPECT_EQ(s.programs.openWatches(), s.w.engine.watchArmed() ? 1u : 0u);
        // The line begins with " 等待" exactly as long as the watch is armed, so these two have to
        // change together.
        EXPECT_EQ(s.w.engine.watchArmed(), c.line.starts_with(" 等待"));
    }
}

// The job is its process tree: a launcher's worker, what a child started, ended
// ones, numbers given again, and children that claim it falsely.
TEST(WorkWatch, TheJobEndsWhenItsWholeTreeHas) {
    // Numbers of the processes that a case starts. The object lives outside run(), so what
    // `before` or an earlier second stored can be ended in a later one.
    struct Tree {
        std::uint32_t child = 0, grandchild = 0, other = 0;
    };
    const struct {
        const char* name;
        std::function<void(Watching&, Tree&)> before;  // before arming
        std::function<void(Watching&, Tree&, int)> also;
        Seen seen;
        std::string lineAt20;
    } cases[] = {
        {"a launcher whose worker runs on",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             // The launcher ends at 3 while its worker runs to 40, so the box comes at 40 and the
             // request at 70. Until then the line says that the launcher has ended and one child
             // still runs.
             if (k == 2) t.child = s.programs.startChild(s.job, "worker.exe");
             if (k == 3) s.endJob();
             if (k == 40) s.programs.end(t.child);
         },
         {40, 70, 1}, " down… 已结束，还有 1 个子程序在运行"},
        {"its worker ends in the same second",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             if (k == 2) t.child = s.programs.startChild(s.job, "worker.exe");
             if (k == 9) {
                 s.endJob();
                 s.programs.end(t.child);
             }
         },
         {9, 39, 1}, " 已完成，将在 12:00:39 关闭系统"},
        // Started just before the launcher's end, between two readings of the list.
        {"a worker started in the launcher's last second",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             if (k == 7) {
                 t.child = s.programs.startChild(s.job, "worker.exe");
                 s.endJob();
             }
             if (k == 30) s.programs.end(t.child);
         },
         {30, 60, 1}, " down… 已结束，还有 1 个子程序在运行"},
        {"children running at arming, and a grandchild",
         [](Watching& s, Tree& t) {
             // The grandchild is reached only through the child, which ends at 12. It must stay in
             // the tree after its parent is gone, so the job is done at 50 and not at 12.
             t.child = s.programs.startChild(s.job, "setup.exe");
             t.grandchild = s.programs.startChild(t.child, "msiexec.exe");
         },
         [](Watching& s, Tree& t, int k) {
             if (k == 3) s.endJob();
             if (k == 12) s.programs.end(t.child);
             if (k == 50) s.programs.end(t.grandchild);
         },
         {50, 80, 1}, " down… 已结束，还有 1 个子程序在运行"},
        // A helper that lives two seconds: once the tree changes the list is read each second.
        {"a short-lived helper's own worker",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             // The stub starts its worker at 8 and ends at 9, one second later. A reading every 5
             // s could fall on either side of that and lose the link from the worker to the job.
             if (k == 2) t.child = s.programs.startChild(s.job, "stub.exe");
             if (k == 8) t.grandchild = s.programs.startChild(t.child, "worker.exe");
             if (k == 9) s.programs.end(t.child);
             if (k == 10) s.endJob();
             if (k == 45) s.programs.end(t.grandchild);
         },
         {45, 75, 1}, " down… 已结束，还有 1 个子程序在运行"},
        {"a child that may not be held (elevated) is seen in the list",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             if (k == 2) {
                 // No handle can be opened on a denied process, so its end at 33 can be noticed
                 // only by its absence from the list.
                 t.child = s.programs.startChild(s.job, "setup.exe");
                 s.programs.deny(t.child);
             }
             if (k == 3) s.endJob();
             if (k == 33) s.programs.end(t.child);
         },
         {33, 63, 1}, " down… 已结束，还有 1 个子程序在运行"},
        // Listed as the job's child, but started before it: its parent was an older
        // program that had the job's number.
        {"a process the job's number named before",
         [](Watching& s, Tree& t) {
             // Builds the false kinship: old.exe gets number 1100 and starts orphan.exe, then it
             // ends and the job is started again as 1100. The orphan now names the job's number as
             // its parent, although it is older than the job. It is not counted, so the box comes
             // at 5 while the orphan still runs.
             s.endJob();
             const std::uint32_t old = s.job;
             s.programs.start("old.exe", "", old + 100);
             t.other = s.programs.startChild(old + 100, "orphan.exe");
             s.programs.end(old + 100);
             s.job = s.programs.start("downloader.exe", "下载 - 45%", old + 100);
             s.jobEnded = false;
         },
         [](Watching& s, Tree&, int k) {
             if (k == 5) s.endJob();
         },
         {5, 35, 1}, " 已完成，将在 12:00:35 关闭系统"},
        {"the job's number given again to a program that starts its own",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             // The new owner of the number and its child both start after the job's end. If
             // kinship went by number alone they would join the tree and the box would not come at
             // 3.
             if (k == 3) s.endJob();
             if (k == 4) {
                 s.programs.start("other.exe", "", s.job);
                 t.other = s.programs.startChild(s.job, "other-child.exe");
             }
         },
         {3, 33, 1}, " 已完成，将在 12:00:33 关闭系统"},
        {"a child that names the job as its parent after it has ended",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             if (k == 6) s.endJob();
             if (k == 7) t.other = s.programs.startChild(s.job, "fake.exe");
         },
         {6, 36, 1}, " 已完成，将在 12:00:36 关闭系统"},
        // Oravix stopped (SIGSTOP) across the tree's end, continued later.
        {"stopped while the launcher ends, the worker running on",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             // The launcher's end at 10 falls into a stall from 9 s to 29 s, so nothing is read
             // while it happens. The worker known since second 2 must still be held as part of the
             // tree, and the box waits for its end at 55.
             if (k == 2) t.child = s.programs.startChild(s.job, "worker.exe");
             if (k == 10) {
                 s.endJob();
                 s.stall(20000);
             }
             if (k == 55) s.programs.end(t.child);
         },
         {55, 85, 1}, " down… 已结束，还有 1 个子程序在运行"},
        {"stopped while the worker ends",
         nullptr,
         [](Watching& s, Tree& t, int k) {
             // The worker ends when 24 s have passed and the stall adds 20. The overdue tick
             // notices it at 44, and the 30 s of warning count from there, giving 74.
             if (k == 2) t.child = s.programs.startChild(s.job, "worker.exe");
             if (k == 3) s.endJob();
             if (k == 25) {
                 s.programs.end(t.child);
                 s.stall(20000);
             }
         },
         {44, 74, 1}, " down… 已结束，还有 1 个子程序在运行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        Tree t;
        if (c.before) c.before(s, t);
        ASSERT_EQ(s.arm(endOf("downloader.exe")), std::nullopt);
        std::string lineAt20;
        const Seen seen = run(s, 200, WatchKind::ProgramEnd, 0, [&](Watching& w, int k) {
            c.also(w, t, k);
            // At k = 21 the first 20 seconds are over. The test is k >= 21 with an empty check and
            // not k == 21, because a stall can jump over that second: in the case stopped at 10
            // the next round is k = 31.
            if (k >= 21 && lineAt20.empty()) lineAt20 = w.page.line;
        });
        EXPECT_EQ(seen.box, c.seen.box);
        EXPECT_EQ(seen.power, c.seen.power);
        EXPECT_EQ(seen.powers, c.seen.powers);
        EXPECT_EQ(lineAt20, c.lineAt20);
        EXPECT_EQ(s.programs.openWatches(), 0u);
    }
}

// A front end that waits while its children work is not quiet: the tree's CPU is summed.
TEST(WorkWatch, QuietIsJudgedOverTheTree) {
    // The sums in these rows are the last busy second plus 60 for the box and 30 more for the
    // request. A child busy until 30 gives 90 and 120; with counters read every 4 s, the same work
    // gives 92 and 122.
    const struct {
        const char* name;
        bool wine;  // the handles read another's times as 0, the list tells them
        std::function<void(Watching&, std::uint32_t&, int)> also;
        Seen seen;
    } cases[] = {
        {"a child at 99 % until 30 s", false,
         [](Watching& s, std::uint32_t& child, int k) {
             if (k == 1) child = s.programs.startChild(s.job, "encoder.exe");
             if (k <= 30) s.programs.burn(child, 990000);
         },
         {90, 120, 1}},
        // Under Wine the counters come with the list, every 4 s once the job rests: its quiet,
        // counted from the work, is seen at a reading up to 4 s later.
        {"the same under Wine", true,
         [](Watching& s, std::uint32_t& child, int k) {
             if (k == 1) child = s.programs.startChild(s.job, "encoder.exe");
             if (k <= 30) s.programs.burn(child, 990000);
         },
         {92, 122, 1}},
        // Each below the limit, together above it.
        {"three children at 2 % each", false,
         [](Watching& s, std::uint32_t& child, int k) {
             // One number does not hold three children, so they are kept in a static array. It is
             // filled anew at second 1, so nothing from an earlier run is used. Each child burns
             // 20000 µs a second, 2 %, but together they make 60000, above the limit of 50000,
             // until second 40.
             static std::uint32_t kids[3];
             if (k == 1)
                 for (auto& kid : kids) kid = child = s.programs.startChild(s.job, "part.exe");
             if (k <= 40)
                 for (auto kid : kids) s.programs.burn(kid, 20000);
         },
         {100, 130, 1}},
        {"a grandchild at 50 %, its parent ended", true,
         [](Watching& s, std::uint32_t& child, int k) {
             // The worker's parent ends at 8, yet its work until 50 still counts for the job. The
             // minute would be full at 110; the list is next read at 112, so that is when the box
             // opens.
             static std::uint32_t grandchild;
             if (k == 1) child = s.programs.startChild(s.job, "stub.exe");
             if (k == 2) grandchild = s.programs.startChild(child, "worker.exe");
             if (k == 8) s.programs.end(child);
             if (k >= 2 && k <= 50) s.programs.burn(grandchild, 500000);
         },
         {112, 142, 1}},
        // Under Wine a handle now and then seems to tell, with Oravix's own time: not the job's work.
        {"Oravix's own time read once through the job's handle", true,
         [](Watching& s, std::uint32_t&, int k) {
             // The amount would be far above 5 % if it were taken for the job's work. The expected
             // 60 s shows that the single reading does not interrupt the count.
             if (k == 20) s.programs.handleSeemsToTell(5000000);
         },
         {60, 90, 1}},
        // Found at the list's next reading (45 s), its whole work is the job's: above 5 % in that second.
        {"a child found at the list's next reading after a short burst", false,
         [](Watching& s, std::uint32_t& child, int k) {
             // The helper works 60000 µs in second 41, when nobody has read the list yet. It is
             // found at 45 and its whole time is charged to that second; 60000 is above 50000, so
             // the count starts at 45 and the box comes at 105.
             if (k == 41) child = s.programs.startChild(s.job, "helper.exe");
             if (k == 41) s.programs.burn(child, 60000);
         },
         {105, 135, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        // Set before arming, so the first reading already happens under the same conditions as the
        // later ones.
        s.programs.handlesReadNothing(c.wine);
        std::uint32_t child = 0;
        ASSERT_EQ(s.arm(quietOf("downloader.exe")), std::nullopt);
        const Seen seen = run(s, 400, WatchKind::ProgramQuiet, 0, [&](Watching& w, int k) { c.also(w, child, k); });
        EXPECT_EQ(seen.box, c.seen.box);
        EXPECT_EQ(seen.power, c.seen.power);
        EXPECT_EQ(seen.powers, c.seen.powers);
    }
}

// Quiet is the tree's CPU and its reads and writes, both below their limits in a row.
TEST(WorkWatch, QuietIsCpuAndIoBothBelow) {
    constexpr std::uint64_t kIo100 = 100 * 1024;  // bytes a second: the default 100 KB/s
    const auto ioQuiet = [](int io) {
        WatchOrder o = quietOf("downloader.exe");
        o.ioKbps = io;
        return o;
    };
    // The limit itself counts as busy: 100 * 1024 - 1 bytes a second are quiet, 100 * 1024 are
    // not. The job uses no CPU time in these rows, so reads and writes alone decide.
    const struct {
        const char* name;
        WatchOrder order;
        std::function<void(Watching&, int)> each;
        Seen seen;
        std::int64_t quietAt45;  // seconds counted
    } cases[] = {
        {"just below 100 KB/s", quietOf("downloader.exe"),
         [&](Watching& s, int) { s.programs.readWrite(s.job, kIo100 - 1); }, {60, 90, 1}, 45},
        {"at 100 KB/s", quietOf("downloader.exe"), [&](Watching& s, int) { s.programs.readWrite(s.job, kIo100); },
         {0, 0, 0}, 0},
        {"at 10 KB/s with /io 10", ioQuiet(10), [](Watching& s, int) { s.programs.readWrite(s.job, 10 * 1024); }, {0, 0, 0}, 0},
        // A copy at no CPU: the disk's work alone keeps it going.
        {"a child copying 20 MB/s until 30 s", quietOf("downloader.exe"),
         [](Watching& s, int k) {
             // Kept between the seconds because the callback has no other place for it; it is
             // assigned anew at second 1 of the run. Copying stops after 30, so at 45 s fifteen
             // quiet seconds are counted and the box comes at 90.
             static std::uint32_t copier;
             if (k == 1) copier = s.programs.startChild(s.job, "robocopy.exe");
             if (k <= 30) s.programs.readWrite(copier, 20u << 20);
         },
         {90, 120, 1}, 15},
        {"the CPU quiet, the disk busy at 20 s", quietOf("downloader.exe"),
         at(20, [](Watching& s) { s.programs.readWrite(s.job, 1u << 20); }), {80, 110, 1}, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        ASSERT_EQ(s.arm(c.order), std::nullopt);
        std::int64_t quietAt45 = -1;
        const Seen seen = run(s, 300, WatchKind::ProgramQuiet, 0, [&](Watching& w, int k) {
            c.each(w, k);
            // At k = 46 the first 45 seconds are complete and the 46th has not ticked. No case
            // opens its box before 60 s, so the watch is still armed and its summary is there to
            // read. The start value -1 would show that this line was not reached.
            if (k == 46) quietAt45 = w.w.engine.armedSummary().watch->quietSeconds;
        });
        EXPECT_EQ(seen.box, c.seen.box);
        EXPECT_EQ(seen.power, c.seen.power);
        EXPECT_EQ(seen.powers, c.seen.powers);
        EXPECT_EQ(quietAt45, c.quietAt45);
    }
}

WatchOrder filesOf(std::string path, int minutes = 1) {
    WatchOrder o;
    o.kind = WatchKind::FilesQuiet;
    o.path = std::move(path);
    o.minutes = minutes;
    return o;
}

// A folder that stops changing: its size, its newest write, what its subfolders hold;
// never done while a partial download is in it or while it cannot be read.
TEST(WorkWatch, FilesAreDoneWhenTheyStopChanging) {
    const std::string dl = "D:\\下载";
    // Gives a callback that writes the file in each second from `from` to `to`, with size and
    // write time both rising with the second. Everything is captured by value, because the
    // callback is called long after this function has returned. With from and to both 30 it is a
    // single write.
    const auto grow = [](const std::string& path, int from, int to) {
        return [=](Watching& s, int k) {
            if (k >= from && k <= to) s.w.rt.system().files.write(path, 1000u + static_cast<unsigned>(k), 100 + k);
        };
    };
    const struct {
        const char* name;
        std::string path;
        std::function<void(Watching&, int)> also;
        Seen seen;
        std::string lineAt25;
    } cases[] = {
        {"left alone", dl, nullptr, {60, 90, 1}, " 下载 已 0分25秒无变化/1分"},
        {"a file written until 30 s", dl, grow(dl + "\\a.iso", 1, 30), {90, 120, 1}, " 下载 已 0分0秒无变化/1分"},
        {"a file in a subfolder written at 30 s", dl, grow(dl + "\\sub\\x.bin", 30, 30), {90, 120, 1}, " 下载 已 0分25秒无变化/1分"},
        {"only a write time moves at 30 s", dl,
         at(30, [](Watching& s) { s.w.rt.system().files.write("D:\\下载\\a.iso", 100, 999); }), {90, 120, 1},
         " 下载 已 0分25秒无变化/1分"},
        {"a new empty file at 30 s", dl,
         at(30, [](Watching& s) { s.w.rt.system().files.write("D:\\下载\\new.txt", 0, 50); }), {90, 120, 1},
         " 下载 已 0分25秒无变化/1分"},
        {"a partial download until 40 s, then its whole file", dl,
         [](Watching& s, int k) {
             // Plays the end of a download: the .part file goes and the whole file appears in the
             // same second. While the partial file is there the count does not run, although the
             // file itself rests from 10 on, so the minute starts at 40 and the box comes at 100.
             auto& f = s.w.rt.system().files;
             if (k == 10) f.write("D:\\下载\\film.mkv.part", 10, 10);
             if (k == 40) {
                 f.remove("D:\\下载\\film.mkv.part");
                 f.write("D:\\下载\\film.mkv", 10, 10);
             }
         },
         {100, 130, 1}, " 下载 中有未完成的下载"},
        {"a partial download that rests", dl,
         at(5, [](Watching& s) { s.w.rt.system().files.write("D:\\下载\\sub\\x.CRDOWNLOAD", 0, 1); }), {0, 0, 0},
         " 下载 中有未完成的下载"},
        {"the folder gone at 20 s and back at 40 s", dl,
         [](Watching& s, int k) {
             // A missing folder does not end the watch and does not count as unchanged: the line
             // says it cannot be found. Once it is back at 40 a full minute has to pass again,
             // which gives 100.
             auto& f = s.w.rt.system().files;
             if (k == 20) f.remove("D:\\下载");
             if (k == 40) {
                 f.folder("D:\\下载");
                 f.write("D:\\下载\\a.iso", 100, 1);
             }
         },
         {100, 130, 1}, " 找不到 下载"},
        {"the folder unreadable from 20 s", dl, at(20, [](Watching& s) { s.w.rt.system().files.deny("D:\\下载"); }),
         {0, 0, 0}, " 无法读取 下载"},
        {"one file written until 30 s", dl + "\\a.iso", grow(dl + "\\a.iso", 1, 30), {90, 120, 1}, " a.iso 已 0分0秒无变化/1分"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        auto& f = s.w.rt.system().files;
        // The same starting state for all rows: one file in the folder and one in a subfolder. It
        // has to exist before arming, because a path that cannot be found is refused.
        f.folder(dl);
        f.write(dl + "\\a.iso", 100, 1);
        f.folder(dl + "\\sub");
        f.write(dl + "\\sub\\x.bin", 5, 2);
        ASSERT_EQ(s.arm(filesOf(c.path)), std::nullopt);
        std::string lineAt25;
        const Seen seen = run(s, 400, WatchKind::FilesQuiet, 0, [&](Watching& w, int k) {
            if (c.also) c.also(w, k);
            // Read at k = 26, after 25 full seconds, so an undisturbed folder shows 0分25秒 here.
            if (k == 26) lineAt25 = w.page.line;
        });
        EXPECT_EQ(seen.box, c.seen.box);
        EXPECT_EQ(seen.power, c.seen.power);
        EXPECT_EQ(seen.powers, c.seen.powers);
        EXPECT_EQ(lineAt25, c.lineAt25);
    }
}

TEST(WorkWatch, FilesRefusedAtArming) {
    // The ending decides, in either case, and only as the last extension of the name: c.TMP
    // counts, a.tmp.iso does not. The dot is needed, so plain "part" is no partial download, and
    // neither is a longer ending such as .partial.
    for (const char* name : {"a.part", "b.crdownload", "c.TMP", "d.!ut", "e.download"}) EXPECT_TRUE(partialDownloadName(name)) << name;
    for (const char* name : {"part", "a.partial", "a.tmp.iso", ".tmpx"}) EXPECT_FALSE(partialDownloadName(name)) << name;
    Watching s;
    s.w.rt.system().files.folder("D:\\私人");
    s.w.rt.system().files.deny("D:\\私人");
    EXPECT_EQ(s.arm(filesOf("")), "请选择或输入要等待的文件夹或文件");
    // Refusals give the whole path as it was asked for, while the line of an armed watch shows
    // just the last part of it.
    EXPECT_EQ(s.arm(filesOf("D:\\没有")), "找不到 D:\\没有");
    EXPECT_EQ(s.arm(filesOf("D:\\私人")), "无法读取 D:\\私人");
    EXPECT_FALSE(s.w.engine.watchArmed());
}

// A large folder is walked a little each second: a change deep in it is still seen.
TEST(WorkWatch, ALargeFolderIsWalkedALittleEachSecond) {
    Watching s;
    auto& f = s.w.rt.system().files;
    f.folder("D:\\大");
    // 300 subfolders with nine files each: too much to read in one second, so the engine has to
    // spread a walk over several.
    for (int i = 0; i < 300; ++i) {
        const std::string sub = "D:\\大\\" + std::to_string(i);
        f.folder(sub);
        for (int j = 0; j < 9; ++j) f.write(sub + "\\f" + std::to_string(j), 10, 1);
    }
    ASSERT_EQ(s.arm(filesOf("D:\\大")), std::nullopt);
    std::size_t most = 0;
    const Seen seen = run(s, 300, WatchKind::FilesQuiet, 0, [&](Watching& w, int k) {
        static std::size_t before = 0;
        // Sets the starting point at the first second, which leaves the readings done while arming
        // out of the count. From then on the difference between two callbacks is what one second
        // read, and `most` keeps the largest.
        if (k == 1) before = f.reads();
        most = std::max(most, f.reads() - before);
        before = f.reads();
        // The change is a single byte more in one file of the last subfolder made, which a watch
        // that looked at the top folder alone would miss.
        if (k == 30) w.w.rt.system().files.write("D:\\大\\299\\f0", 11, 1);
    });
    // 10 entries a folder: about 26 folders a second, a walk in 12 s.
    EXPECT_LE(most, kEntriesASecond / 10 + 2);
    // Seen at the end of the walk under way or the next, the minute from then.
    EXPECT_GE(seen.box, 90);
    // The earliest possible time is 30 + 60 = 90. A walk takes about 12 s, and the change may fall
    // just behind the place the current walk has reached, so the bound allows for two walks and a
    // little more.
    EXPECT_LE(seen.box, 90 + 26);
}

// The icon's text changes with the whole minutes of the count, not each second.
TEST(WorkWatch, TheTooltipIsRewrittenOnlyWhenItChanges) {
    Watching s;
    ASSERT_EQ(s.arm(quietOf("downloader.exe", 5)), std::nullopt);
    const auto tips = [&s] {
        std::size_t n = 0;
        // rfind with position 0 looks only at the start of the string, so this counts the requests
        // that begin with "tray tip " and not those that contain it further on.
        for (const std::string& t : s.w.rt.trayRequests()) n += t.rfind("tray tip ", 0) == 0;
        return n;
    };
    const std::size_t before = tips();
    run(s, 150, WatchKind::ProgramQuiet, 0);
    // In 150 quiet seconds the whole minutes change at 60 and at 120. Rewriting the text each
    // second would give about 150 requests instead.
    EXPECT_LE(tips() - before, 3u);  // at 1 and 2 minutes, and maybe the first reading
    EXPECT_EQ(s.tooltip(), "Oravix  等 downloader.exe 空闲 5分后关闭系统，已空闲 2分");
}

// Where the runtime waits on the handles with the messages, /after reads nothing each
// second: an end is seen at once, from the wait, and the list every 5 s.
TEST(WorkWatch, AWaitedTreeIsReadOnlyWhenItChanges) {
    Watching s;
    // Switched on before arming; the watch has to know from the start that the runtime will report
    // the end of a held process.
    s.w.rt.allowEndWaits(true);
    std::uint32_t worker = 0;
    ASSERT_EQ(s.arm(endOf("downloader.exe")), std::nullopt);
    const std::size_t samples = s.w.rt.samples(), lists = s.programs.listReads();
    const Seen seen = run(s, 200, WatchKind::ProgramEnd, 0, [&](Watching& w, int k) {
        if (k == 50) worker = w.programs.startChild(w.job, "worker.exe");
        if (k == 100) w.endJob();
        // The tree outlives the job here: the worker starts at 50, the job ends at 100 and only
        // the worker's end completes the tree.
        if (k == 150) w.programs.end(worker);
    });
    EXPECT_EQ(seen.box, 150);
    // At k = 150 only 149 seconds have passed when the worker ends. The 30 s count from that
    // instant and give 179. Where an end is learned from the tick they count from the tick, as
    // with the job ended at 10 and the request at 40. The box is still first seen after the tick,
    // at 150.
    EXPECT_EQ(seen.power, 179) << "its moment from the end itself, before the second's tick";
    // The held handles sampled with each reading of the list (every 5 s, each second for
    // 10 s after a change) and after each end; not each second.
    EXPECT_LE(s.w.rt.samples() - samples, 100u) << "of 200 seconds, up to two held";
    // Reading every 5 s makes 40 in 200 s; the rest of the allowance is for the seconds after a
    // change, when the list is read more often.
    EXPECT_LE(s.programs.listReads() - lists, 60u);
}

// The list is read only as often as the tree needs: every 5 s while it stands still.
TEST(WorkWatch, TheProcessListIsReadOnlyAsOftenAsNeeded) {
    const struct {
        const char* name;
        WatchOrder order;
        bool wine;  // the handles read another's times as 0
        std::int64_t load;  // the job's CPU µs each second
        // The bounds follow from the interval, with a little room: 100 s at one reading in 5 s is
        // 20, at one in 4 s it is 25, and at one each second it is 100.
        std::size_t most;  // list readings in 100 s
    } cases[] = {
        {"a program's end", endOf("downloader.exe"), false, 100000, 22},
        {"a program's quiet", quietOf("downloader.exe", 5), false, 100000, 22},
        {"a program's end, under Wine", endOf("downloader.exe"), true, 100000, 22},
        {"a program's quiet, under Wine, at work: each second", quietOf("downloader.exe", 5), true, 100000, 102},
        {"a program's quiet, under Wine, at rest: every 4 s", quietOf("downloader.exe", 5), true, 0, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        s.programs.handlesReadNothing(c.wine);
        s.programs.startChild(s.job, "helper.exe");
        ASSERT_EQ(s.arm(c.order), std::nullopt);
        // Taken after arming, so the readings that arming itself needs are not charged to the 100
        // seconds.
        const std::size_t before = s.programs.listReads();
        run(s, 100, c.order.kind, c.load);
        EXPECT_LE(s.programs.listReads() - before, c.most);
        // The lower bound matters as much as the upper: a watch that stopped reading the list
        // would pass the first check but would miss new children.
        EXPECT_GE(s.programs.listReads() - before, 19u);
    }
}

// Under Wine only the list tells the counters, every 4 s: nothing between two readings
// is missed, and the count shown moves each second but is never met before a reading.
TEST(WorkWatch, BetweenTheListsReadingsUnderWine) {
    const struct {
        const char* name;
        std::function<void(Watching&, int)> also;
        Seen seen;
    } cases[] = {
        {"quiet throughout: met at the reading a minute on", nullptr, {60, 90, 1}},
        {"a burst of 300 ms between two readings", at(30, [](Watching& s) { s.programs.burn(s.job, 300000); }),
         {92, 122, 1}},
        // 6 % of each of two seconds on either side of a reading: 1.5 % of each 4 s, but busy seconds.
        {"a burst split by a reading",
         [](Watching& s, int k) {
             // The readings fall at 32 and 36, so one busy second lands in each. 60000 µs spread
             // over 4 s looks like 1.5 %, but more than 50000 cannot have come from one quiet
             // second. Both readings therefore count as work, and the minute runs from 36 to 96.
             if (k == 32 || k == 33) s.programs.burn(s.job, 60000);
         },
         {96, 126, 1}},
        // 3 % each second: its first 4 s, more than one quiet second holds, are taken for
        // work; then the readings come each second again and judge it quiet.
        {"a steady 3 %", [](Watching& s, int) { s.programs.burn(s.job, 30000); }, {64, 94, 1}},
        // The readings go on 4 s after the late one: the minute is seen at the reading after it.
        {"a stall of 6 s between readings counts", at(30, [](Watching& s) { s.stall(6000); }), {63, 93, 1}},
        {"a stall of 10 s counts again", at(30, [](Watching& s) { s.stall(10000); }), {99, 129, 1}},
        // Between two readings: judged at the next, as each second's would be.
        {"the clock set an hour on between readings",
         at(30, [](Watching& s) { s.w.rt.setWallClock(fromWallMs(toWallMs(s.w.rt.now()) + 3600000)); }), {92, 122, 1}},
        {"a wake between readings: the system's notice counts again",
         at(30, [](Watching& s) { s.w.sleep(2000); }), {92, 122, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        s.programs.handlesReadNothing(true);
        ASSERT_EQ(s.arm(quietOf("downloader.exe", 1)), std::nullopt);
        std::vector<std::string> lines;
        const Seen seen = run(s, 200, WatchKind::ProgramQuiet, 0, [&](Watching& w, int k) {
            if (c.also) c.also(w, k);
            // Entry i is the line after i seconds, since it is taken before the tick of second i +
            // 1. The first reading is at 4 s, so lines[3] still shows an unknown load and the last
            // of the twelve shows 0:11.
            if (k <= 12) lines.push_back(w.page.line);
        });
        EXPECT_EQ(seen.box, c.seen.box);
        EXPECT_EQ(seen.power, c.seen.power);
        EXPECT_EQ(seen.powers, c.seen.powers);
        if (!c.also) {
            // Unknown until the first reading; then one second a second, never the readings' 4 s steps.
            EXPECT_NE(lines[3].find("--%，已空闲 0:00/1:00"), std::string::npos) << lines[3];
            // Neighbouring lines must differ from 4 s on: the count shown moves each second,
            // although the counters behind it are read only every fourth.
            for (std::size_t i = 4; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i], lines[i + 1]) << i;
            EXPECT_NE(lines.back().find("已空闲 0:11/1:00"), std::string::npos) << lines.back();
        }
    }
}

// A second above every threshold: the job burns half a core and the network moves 10 MB.
void busy(Watching& s) {
    // 500000 µs is 50 % of a core and 10 MB a second is far above 50 KB/s, so one call breaks the
    // quiet of either kind and the tests need not care which one is armed.
    s.programs.burn(s.job, 500000);
    s.programs.transfer(10 * 1024 * 1024);
}

// The limits are exclusive: one unit below is quiet, the limit itself is busy and the box never
// comes. After an interruption the full time has to pass again: a busy second at 30 gives 90. A
// sleep of 600 s starting after 29 s ends at 629 and gives 689. A busy second at 75 closes the box
// that opened at 60; quiet is met again at 135 and the request comes at 165.
TEST(WorkWatch, QuietIsWholeSecondsInARowAwake) {
    const struct {
        const char* name;
        WatchOrder order;
        std::int64_t load;  // each second
        std::function<void(Watching&, int)> also;
        Seen seen;
    } cases[] = {
        {"just below 5 %", quietOf("downloader.exe"), kCpu5 - 1, nullptr, {60, 90, 1}},
        {"at 5 %", quietOf("downloader.exe"), kCpu5, nullptr, {0, 0, 0}},
        {"just below 10 %", quietOf("downloader.exe", 1, 10), 2 * kCpu5 - 1, nullptr, {60, 90, 1}},
        {"at 10 %", quietOf("downloader.exe", 1, 10), 2 * kCpu5, nullptr, {0, 0, 0}},
        {"two minutes", quietOf("downloader.exe", 2), 0, nullptr, {120, 150, 1}},
        {"just below 50 KB/s", netQuiet(), kNet50 - 1, nullptr, {60, 90, 1}},
        {"at 50 KB/s", netQuiet(), kNet50, nullptr, {0, 0, 0}},
        {"just below 1 KB/s", netQuiet(1, 1), 1023, nullptr, {60, 90, 1}},
        {"a busy second in the middle", quietOf("downloader.exe"), 0, at(30, busy), {90, 120, 1}},
        {"a busy second in the middle, network", netQuiet(), 0, at(30, busy), {90, 120, 1}},
        {"a busy second as it would be met", quietOf("downloader.exe"), 0, at(60, busy), {120, 150, 1}},
        // Quiet holds until the moment: the box closes, and it is met again.
        {"a busy second while the warning counts", quietOf("downloader.exe"), 0, at(75, busy), {60, 165, 1}},
        {"a sleep in the middle", quietOf("downloader.exe"), 0, at(30, [](Watching& s) { s.w.sleep(600000); }),
         {689, 719, 1}},
        {"a sleep of 2 s: the system's notice counts again", quietOf("downloader.exe"), 0,
         at(30, [](Watching& s) { s.w.sleep(2000); }), {91, 121, 1}},
        {"a sleep in the middle, network", netQuiet(), 0, at(30, [](Watching& s) { s.w.sleep(600000); }), {689, 719, 1}},
        {"a sleep while the warning counts", netQuiet(), 0, at(75, [](Watching& s) { s.w.sleep(20000); }), {60, 184, 1}},
        {"the clock set an hour on", netQuiet(), 0,
         at(30, [](Watching& s) { s.w.rt.setWallClock(fromWallMs(toWallMs(s.w.rt.now()) + 3600000)); }), {90, 120, 1}},
        {"the clock set an hour back", quietOf("downloader.exe"), 0,
         at(30, [](Watching& s) { s.w.rt.setWallClock(fromWallMs(toWallMs(s.w.rt.now()) - 3600000)); }), {90, 120, 1}},
        {"a stall of 4 s counts", quietOf("downloader.exe"), 0, at(30, [](Watching& s) { s.stall(4000); }), {60, 90, 1}},
        {"a stall of 8 s counts again", quietOf("downloader.exe"), 0, at(30, [](Watching& s) { s.stall(8000); }),
         {97, 127, 1}},
        {"the counters go back (an interface gone)", netQuiet(), 100,
         at(30, [](Watching& s) { s.programs.setNetworkBytes(0); }), {90, 120, 1}},
        {"a second the counters cannot be read", netQuiet(), 0,
         [](Watching& s, int k) {
             // Second 30 gives no figure and second 31 gives the first one again. Without a figure
             // quiet cannot be claimed, so the count starts from 31 and the box comes at 91.
             if (k == 30) s.programs.setNetworkBytes(std::nullopt);
             if (k == 31) s.programs.setNetworkBytes(0);
         },
         {91, 121, 1}},
        {"the program ends while its quiet is counted", quietOf("downloader.exe"), kCpu5,
         at(20, [](Watching& s) { s.endJob(); }), {20, 50, 1}},
        {"the program ends while the warning counts", quietOf("downloader.exe"), 0,
         at(70, [](Watching& s) { s.endJob(); }), {60, 90, 1}},
        {"the program ends after the request", quietOf("downloader.exe"), 0, at(95, [](Watching& s) { s.endJob(); }),
         {60, 90, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        ASSERT_EQ(s.arm(c.order), std::nullopt);
        // Long enough for the rows that sleep ten minutes, whose request comes at 719 s.
        const Seen seen = run(s, 800, c.order.kind, c.load, c.also);
        EXPECT_EQ(seen.box, c.seen.box);
        EXPECT_EQ(seen.power, c.seen.power);
        EXPECT_EQ(seen.powers, c.seen.powers);
        // Rows that were never quiet stay armed to the end and still hold their handle; in the
        // others it is given back once the watch is over.
        EXPECT_EQ(s.programs.openWatches(), s.w.engine.watchArmed() && c.order.kind != WatchKind::NetworkQuiet ? 1u : 0u);
    }
}

// The load is shown rounded down: 12 * 1024 + 1023 bytes a second read 12 KB/s. After 130 quiet
// seconds the line counts 2:10, but the tooltip says 2 minutes, since it gives whole minutes only.
// The row that is met has its quiet at 12:01:00 and so names 12:01:30 as the moment.
TEST(WorkWatch, TheLineAndTheTooltipSayHowFarItIs) {
    const struct {
        const char* name;
        WatchOrder order;
        std::int64_t load;
        int seconds;
        std::string line, tooltip;
    } cases[] = {
        {"a program's end", endOf("downloader.exe"), 0, 130, " 等待 downloader.exe 结束",
         "Oravix  等 downloader.exe 结束后关闭系统"},
        {"a program's quiet, at arming", quietOf("downloader.exe", 5), 0, 0, " downloa… 占用 --%，已空闲 0:00/5:00",
         "Oravix  等 downloader.exe 空闲 5分后关闭系统，已空闲 0分"},
        {"a program's quiet", quietOf("downloader.exe", 5), 20000, 130, " downloader 占用 2%，已空闲 2:10/5:00",
         "Oravix  等 downloader.exe 空闲 5分后关闭系统，已空闲 2分"},
        {"a program busy", quietOf("downloader.exe", 5), 300000, 130, " downloa… 占用 30%，已空闲 0:00/5:00",
         "Oravix  等 downloader.exe 空闲 5分后关闭系统，已空闲 0分"},
        {"the network's quiet", netQuiet(5), 12 * 1024 + 1023, 130, " 网络 12 KB/s，已空闲 2分10秒/5分",
         "Oravix  等网络空闲 5分后关闭系统，已空闲 2分"},
        {"met: the moment", netQuiet(1), 0, 65, " 已完成，将在 12:01:30 关闭系统", "Oravix  将在 12:01:30 关闭系统"},
        // Too long for the page's line: ".exe" goes, then the count's seconds (the tooltip has room).
        {"a long count", netQuiet(1440), 99999 * 1024, 10, " 网络 99999 KB/s，已空闲 0:00/1440:00",
         "Oravix  等网络空闲 1440分后关闭系统，已空闲 0分"},
        {"restart", [] { auto o = endOf("downloader.exe"); o.power = PowerCode::Restart; return o; }(), 0, 10,
         " 等待 downloader.exe 结束", "Oravix  等 downloader.exe 结束后重新启动"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        ASSERT_EQ(s.arm(c.order), std::nullopt);
        // With 0 seconds the loop does not run at all, so that row checks what is shown straight
        // after arming, before a load is known.
        run(s, c.seconds, c.order.kind, c.load);
        EXPECT_EQ(s.page.line, c.line);
        EXPECT_TRUE(fitsWidth(s.page.line, 226)) << s.page.line;
        EXPECT_EQ(s.tooltip(), c.tooltip);
    }
}

// The count keeps its seconds as it gives way ("0:10/5:00"): it never looks frozen.
TEST(WorkWatch, ALongNameGivesWayForTheCount) {
    for (const char* name : {"copier.exe", "视频转换工具专业加强版.exe"}) {
        Watching s;
        s.programs.start(name, "转换");
        ASSERT_EQ(s.arm(quietOf(name, 1)), std::nullopt);
        std::vector<std::string> lines;
        run(s, 5, WatchKind::ProgramQuiet, 0, [&](Watching& w, int k) {
            // Leaves out the line from before the first tick; from then on each second has to
            // bring a different one, also when the name is so long that it must be cut.
            if (k > 1) lines.push_back(w.page.line);
        });
        for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i], lines[i - 1]) << name;
    }
    Watching s;
    s.programs.start("视频转换工具专业加强版.exe", "转换");
    ASSERT_EQ(s.arm(quietOf("视频转换工具专业加强版.exe", 5)), std::nullopt);
    run(s, 10, WatchKind::ProgramQuiet, 0);
    // The name gives way and the count keeps its seconds: four characters of the name remain, and
    // the whole line still fits into 226.
    EXPECT_EQ(s.page.line, " 视频转换… 占用 0%，已空闲 0:10/5:00");
    EXPECT_TRUE(fitsWidth(s.page.line, 226));
}

// Postponing moves the moment by ten minutes. A program ended at 5 had its moment at 35, now 635;
// one quiet at 60 had it at 90, now 690. A busy second at 300 is made good by 360, long before
// 690, and changes nothing. One at 680 is not: quiet is met at 740 and the request comes at 770.
TEST(WorkWatch, PostponeWaitsTenMinutesAndTheQuietKindsJudgeOn) {
    const struct {
        const char* name;
        WatchOrder order;
        std::function<void(Watching&, int)> also;
        int power;
    } cases[] = {
        {"a program's end", endOf("downloader.exe"), at(5, [](Watching& s) { s.endJob(); }), 635},
        {"a program's quiet", quietOf("downloader.exe"), nullptr, 690},
        {"the network's quiet", netQuiet(), nullptr, 690},
        // Met again in the ten minutes: never before the moment it was put off to.
        {"the network busy a second in the ten minutes", netQuiet(), at(300, busy), 690},
        {"a program busy a second near their end", quietOf("downloader.exe"), at(680, busy), 770},
        {"a program that ends in the ten minutes", quietOf("downloader.exe"), at(300, [](Watching& s) { s.endJob(); }),
         690},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        ASSERT_EQ(s.arm(c.order), std::nullopt);
        bool postponed = false;
        const Seen seen = run(s, 900, c.order.kind, 0, [&](Watching& s, int k) {
            if (c.also) c.also(s, k);
            // Presses the button once only, at the first box. Boxes that open later are left
            // alone, so their warning runs out and the request can come.
            if (postponed || !s.boxOpen()) return;
            // Inside a lambda a failed ASSERT leaves only the lambda and not the test; postponed
            // then stays false, and the check after the run reports it as well.
            ASSERT_TRUE(s.w.rt.click(kBox, "图形按钮3"));
            EXPECT_FALSE(s.boxOpen());
            postponed = true;
        });
        EXPECT_TRUE(postponed);
        EXPECT_EQ(seen.power, c.power);
        EXPECT_EQ(seen.powers, 1u);
    }
}

TEST(WorkWatch, EveryCancelDropsIt) {
    const struct {
        const char* name;
        bool warned;  // the box open: the job seen done
        std::function<void(Watching&)> cancel;
        std::string line;
    } cases[] = {
        {"the box's 取消", true, [](Watching& s) { s.w.rt.click(kBox, dlg::图形按钮1); }, " 已取消"},
        {"取消设置 in the menu", true,
         [](Watching& s) {
             // The menu's answer is queued first, because the tray event opens the menu and takes
             // the answer within the same call.
             s.w.rt.menuAnswer("(&C).取消设置");
             s.w.rt.trayEvent(kMainWindow, 3);
         },
         " 已取消"},
        {"取消设置 while it waits", false,
         [](Watching& s) {
             s.w.rt.menuAnswer("(&C).取消设置");
             s.w.rt.trayEvent(kMainWindow, 3);
         },
         " 已取消"},
        {"/cancel", false,
         [](Watching& s) { EXPECT_EQ(cancelledText(s.w.engine.cancelArmed()), "已取消等 downloader.exe 结束后关闭系统"); },
         " 已取消"},
        {"/cancel once seen done", true,
         [](Watching& s) { EXPECT_EQ(cancelledText(s.w.engine.cancelArmed()), "已取消等 downloader.exe 结束后关闭系统"); },
         " 已取消"},
        {"更改", false, [](Watching& s) { s.w.engine.changeWatch(); }, " 已更改"},
        {"the mode dialog's question, 是", true,
         [](Watching& s) {
             // Two answers are queued in the order in which their windows open: first the choice
             // in the mode dialog, then the confirmation that follows from it.
             s.w.rt.onModal([&s] {
                 s.w.rt.click(window::ModeSelectDialog, dlg::倒时单选框);
                 s.w.rt.click(window::ModeSelectDialog, dlg::图形按钮1);
             });
             s.w.rt.onModal([&s] { s.w.rt.click(window::PowerConfirmBox, "图形按钮3"); });  // 是
             s.w.rt.click(kMainWindow, "超级按钮1");
             s.w.rt.click(kMainWindow, "超级按钮5");
         },
         " 已取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        ASSERT_EQ(s.arm(endOf("downloader.exe")), std::nullopt);
        run(s, 10, WatchKind::ProgramEnd, 0, at(5, [&](Watching& s) {
                if (c.warned) s.endJob();
            }));
        // Makes sure that the case really starts where its row says: with the box open if the job
        // was seen done, otherwise still waiting.
        ASSERT_EQ(s.boxOpen(), c.warned);
        c.cancel(s);
        EXPECT_FALSE(s.boxOpen());
        EXPECT_FALSE(s.w.engine.watchArmed());
        EXPECT_FALSE(s.page.locked);
        EXPECT_EQ(s.page.line, c.line);
        EXPECT_EQ(s.programs.openWatches(), 0u);
        // Exactly one call to hold and one to let go. Repeated calls would show here, and so would
        // a cancel that forgets to let the system sleep again.
        EXPECT_EQ(s.w.rt.keepAwakeCalls(), (Calls{true, false}));
        // Where the job still runs it is ended now. A watch that was only hidden and not dropped
        // would notice this and send its request during the 200 seconds below.
        if (!c.warned) s.endJob();
        EXPECT_EQ(run(s, 200, WatchKind::ProgramEnd, 0).powers, 0u);
        EXPECT_EQ(s.tooltip(), "Oravix 版本：V0401  单击显示主窗口、右击显示选项");
    }
}

// Awake while a moment will come by itself, for every kind, and let go on every
// path where none will any more.
TEST(KeepAwake, HeldWhileAMomentWillComeAndLetGoOnEveryPath) {
    // Arms a clock time in the minute after 12:00:00, so "20" is due twenty seconds on. "99" is no
    // second on a clock and is refused, which must not ask to stay awake at all.
    const auto clockAt = [](Driver& w, const char* second) {
        w.placeScheduleButtons(false);
        w.enterClockTarget("12", "0", second);
        w.click("定时图形按钮");
    };
    const auto countdown = [](Driver& w, const char* seconds) {
        w.showCountdownButtons();
        w.type("编辑框3", seconds);
        w.click("计时图形按钮");
    };
    const auto exit = [](Driver& w) {
        // Queued before the click on the exit button, since the confirmation opens within it. The
        // answer ends the program without sending a power request.
        w.rt.onModal([&w] { w.rt.click(window::PowerConfirmBox, "图形按钮3"); });  // 是: dropped
        w.rt.click(kMainWindow, "图形按钮1");
    };
    const struct {
        const char* name;
        std::function<void(Watching&)> act;
        // The exact sequence of calls, true to hold and false to let go, without repeats: a path
        // that asks twice or lets go twice fails as well.
        Calls calls;
        bool powered;
    } cases[] = {
        {"a clock time fires", [&](Watching& s) { clockAt(s.w, "20"); s.w.rt.advance(30000); }, {true, false}, true},
        {"a clock time changed",
         [&](Watching& s) {
             clockAt(s.w, "20");
             s.w.click("定时更改按钮");
         },
         {true, false}, false},
        {"a clock time seen too late",
         [&](Watching& s) {
             clockAt(s.w, "20");
             s.w.sleep(300000);
         },
         {true, false}, false},
        {"a refused clock time asks nothing", [&](Watching& s) { clockAt(s.w, "99"); }, {}, false},
        {"a countdown fires", [&](Watching& s) { countdown(s.w, "5"); s.w.rt.advance(10000); }, {true, false}, true},
        {"a countdown paused, continued and changed",
         [&](Watching& s) {
             countdown(s.w, "50");
             // The first click pauses the countdown and the second continues it. A paused one has
             // no moment that will come by itself, so the system is let go in between, which gives
             // the four calls expected.
             s.w.click("超级按钮4");
             s.w.click("超级按钮4");
             s.w.click("计时更改按钮");
         },
         {true, false, true, false}, false},
        {"a countdown and a clock time: held till the last goes",
         [&](Watching& s) {
             countdown(s.w, "50");
             clockAt(s.w, "20");
             // After 30 s the clock time at 20 is over, but the countdown of 50 s still has 20 to
             // run. The system stays held until that one goes too, so there is no call in between.
             s.w.rt.advance(30000);
             EXPECT_TRUE(s.w.rt.keepingAwake());
             s.w.rt.advance(30000);
         },
         {true, false}, true},
        {"a watch fires",
         [&](Watching& s) {
             s.arm(endOf("downloader.exe"));
             s.endJob();
             s.w.rt.advance(40000);
         },
         {true, false}, true},
        {"a watch replaced by another, then the program exits",
         [&](Watching& s) {
             s.arm(endOf("downloader.exe"));
             // The second order takes over without letting go, so only the exit that follows adds
             // the false to the list.
             s.arm(netQuiet());
             exit(s.w);
         },
         {true, false}, false},
        {"exit with a clock time armed",
         [&](Watching& s) {
             clockAt(s.w, "20");
             exit(s.w);
         },
         {true, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watching s;
        c.act(s);
        EXPECT_EQ(s.w.rt.keepAwakeCalls(), c.calls);
        EXPECT_FALSE(s.w.rt.keepingAwake());
        EXPECT_EQ(s.w.powerRequests().size(), c.powered ? 1u : 0u);
        EXPECT_EQ(s.programs.openWatches(), 0u);
    }
}

TEST(WorkWatch, TheDropDownListsProgramsByNumber) {
    Watching s;
    s.programs.start("svchost.exe");
    s.programs.start("render.exe", "渲染");
    Texts shown;
    for (const RunningProgram& p : s.w.engine.programsToWatch()) shown.push_back(programChoiceText(p));
    // Those with a window first, each with its number; none that may not be watched.
    s.programs.deny(s.programs.start("admin.exe", "管理员"));
    s.programs.start("Helper.exe");
    shown.clear();
    for (const RunningProgram& p : s.w.engine.programsToWatch()) shown.push_back(programChoiceText(p));
    // Numbers were given in steps of four, and 1012, the denied admin.exe, is left out although it
    // has a window. Programs without a window come last, in order of name and not of number:
    // Helper.exe (1016) stands before svchost.exe (1004).
    EXPECT_EQ(shown, (Texts{"downloader.exe (1000) 下载 - 45%", "render.exe (1008) 渲染", "Helper.exe (1016)",
                            "svchost.exe (1004)"}));

    // Digits alone are a process number, also with spaces around them. 99999999999 is more than 32
    // bits can hold, so it is taken as a file name. A number in brackets counts only at the very
    // end: "svchost.exe (812)" gives both parts, "setup (1).exe" stays a name.
    const struct {
        const char* typed;
        std::optional<std::uint32_t> pid;
        std::string file;
    } targets[] = {{"1234", 1234, ""}, {" 42 ", 42, ""}, {"downloader.exe", std::nullopt, "downloader.exe"},
                   {"99999999999", std::nullopt, "99999999999"}, {"7z", std::nullopt, "7z"},
                   // An entry of the list: its number, and its file to be checked.
                   {"notepad.exe (1234) 无标题 - 记事本", 1234, "notepad.exe"}, {"svchost.exe (812)", 812, "svchost.exe"},
                   {"setup (1).exe", std::nullopt, "setup (1).exe"}, {"My App (2) 1.exe", std::nullopt, "My App (2) 1.exe"},
                   {"a.exe (99999999999)", std::nullopt, "a.exe (99999999999)"}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.typed);
        WatchOrder o;
        // The order is new for each text, so a number left over from the one before cannot pass
        // for a result.
        readWatchTarget(t.typed, o);
        EXPECT_EQ(o.pid, t.pid);
        EXPECT_EQ(o.file, t.file);
    }
}

} // namespace
} // namespace oravix
