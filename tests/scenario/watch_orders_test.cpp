// Orders for a job's end from a script: /after, /idle and /net after a power word,
// handed to the running copy (or to one started apart), judged on both sides.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tests/headless/driver.h"
#include "ui/names.h"

namespace oravix::test {
namespace {



// The programs of every case's machine.
struct Machine {
    // Shared, because the running copy and the second copy are both built on this same system:
    // that is how an order finds its receiver and how both sides see the same programs. The
    // members below depend on their order. The reference needs the system, and the starts need the
    // reference, so moving one up would use something not yet initialised.
    std::shared_ptr<HeadlessSystem> system = std::make_shared<HeadlessSystem>();
    HeadlessPrograms& programs = system->programs;
    // The numbers are kept for cases that name a program by PID. They have to come out the same in
    // one Machine as in the next, so the programs must start in a fixed order.
    std::uint32_t downloader = programs.start("downloader.exe", "下载 - 45%");
    std::uint32_t render = programs.start("render.exe", "渲染");
    std::uint32_t chinese = programs.start("下载器.exe", "下载器");
    // The body runs after the members above are initialised, so these programs come last and leave
    // the kept numbers alone. Their own numbers are dropped, as the cases reach them by name only.
    Machine() {
        programs.start("twin.exe", "一");
        programs.start("twin.exe", "二");
        // Denied programs are found but cannot be watched, which gives a refusal with other words
        // than for a program that is not running.
        programs.deny(programs.start("admin.exe", "管理员"));
    }
};

// What the running copy's fourth page shows of an armed order.
struct Shown {
    // The name of the radio button that must be checked for this kind of watch. The power below is
    // a radio button's name too, from the set of this page.
    const char* kind;
    const char* power;
    // What the order gave, unresolved: "downloader" stays without its .exe and a PID stays digits,
    // while the status line names the file that was found. It is empty for the network.
    std::string target;
    // The three limits are checked for every armed case, also where the kind does not use them. A
    // limit the order does not give reads as its default: 5 minutes, 5 percent, 50 KB/s.
    const char* minutes;
    const char* cpu;
    const char* kbps;
    // The whole status line, with its leading blank. Rates read "--" because no time passes
    // between arming and the check, so nothing has been measured yet.
    std::string line;
};

// Each case runs the complete exchange: a first copy is running, a second is started with the
// arguments, and then the sender's exit code and console are compared with what the first copy
// armed and shows.
TEST(WatchOrders, EachFormFromASecondCopy) {
    const std::string usage = usageLine();
    // This machine only lends its numbers. The PID case puts its render number in the arguments,
    // and the order then runs on another Machine, where it fits only because both start the same
    // programs in the same order.
    const Machine ids;  // the numbers the machines below give their programs
    const struct Case {
        const char* name;
        Args args;
        int exitCode;
        // Empty on success. An order that cannot be read prints the usage, while one that reads
        // well but cannot be met prints its own reason, such as a program not found or a limit out
        // of range.
        Texts console;
        std::optional<Shown> shown;  // nothing: nothing armed
    } cases[] = {
        {"after a name", {"/shutdown", "/after", "downloader.exe"}, 0, {},
         Shown{"程序结束单选框", "关机2", "downloader.exe", "5", "5", "50", " 等待 downloader.exe 结束"}},
        {"after a name without .exe, any case, dashes", {"-RESTART", "-After", "downloader"}, 0, {},
         Shown{"程序结束单选框", "重启2", "downloader", "5", "5", "50", " 等待 downloader.exe 结束"}},
        {"after a PID", {"/logoff", "/after", std::to_string(ids.render)}, 0, {},
         Shown{"程序结束单选框", "注销2", std::to_string(ids.render), "5", "5", "50", " 等待 render.exe 结束"}},
        {"after a name in Chinese", {"/shutdown", "/after", "下载器.exe"}, 0, {},
         Shown{"程序结束单选框", "关机2", "下载器.exe", "5", "5", "50", " 等待 下载器.exe 结束"}},
        {"idle with the defaults", {"/standby", "/idle", "render.exe"}, 0, {},
         Shown{"程序空闲单选框", "待机2", "render.exe", "5", "5", "50", " render 占用 --%，已空闲 0分0秒/5分"}},
        {"idle with minutes and a share", {"/shutdown", "/idle", "render.exe", "10", "/cpu", "3"}, 0, {},
         Shown{"程序空闲单选框", "关机2", "render.exe", "10", "3", "50", " render 占用 --%，已空闲 0分0秒/10分"}},
        {"idle with the share first", {"/shutdown", "/idle", "render.exe", "/CPU", "3", "10"}, 0, {},
         Shown{"程序空闲单选框", "关机2", "render.exe", "10", "3", "50", " render 占用 --%，已空闲 0分0秒/10分"}},
        {"the network with the defaults", {"/shutdown", "/net"}, 0, {},
         Shown{"下载完成单选框", "关机2", "", "5", "5", "50", " 网络 -- KB/s，已空闲 0分0秒/5分"}},
        {"the network with minutes and a rate", {"/restart", "/net", "1", "/kbps", "20"}, 0, {},
         Shown{"下载完成单选框", "重启2", "", "1", "5", "20", " 网络 -- KB/s，已空闲 0分0秒/1分"}},
        {"not running", {"/shutdown", "/after", "missing.exe"}, 1, {"找不到正在运行的 missing.exe"}, std::nullopt},
        {"no such PID", {"/shutdown", "/after", "99999"}, 1, {"找不到进程号为 99999 的程序"}, std::nullopt},
        {"two of that name", {"/shutdown", "/after", "twin.exe"}, 1,
         {"有 2 个 twin.exe 正在运行，请用进程号（PID）选择其中一个"}, std::nullopt},
        {"not ours to watch", {"/shutdown", "/idle", "admin.exe"}, 1,
         {"无法监视 admin.exe：它属于其他用户或以管理员身份运行"}, std::nullopt},
        {"no minutes", {"/shutdown", "/idle", "render.exe", "0"}, 1, {"空闲时间应为 1 到 1440 分钟"}, std::nullopt},
        {"a share over a core", {"/shutdown", "/idle", "render.exe", "/cpu", "101"}, 1, {"CPU 占用应为 1 到 100%"},
         std::nullopt},
        {"no rate", {"/shutdown", "/net", "/kbps", "0"}, 1, {"网速应为 1 到 1000000 KB/s"}, std::nullopt},
        {"no reads and writes", {"/shutdown", "/idle", "render.exe", "/io", "0"}, 1, {"读写应为 1 到 1000000 KB/s"},
         std::nullopt},
        {"the limit of reads and writes twice", {"/shutdown", "/idle", "render.exe", "/io", "5", "/io", "6"}, 1, {usage},
         std::nullopt},
        {"the network with reads and writes", {"/shutdown", "/net", "/io", "5"}, 1, {usage}, std::nullopt},
        {"a folder not there", {"/shutdown", "/files", "D:\\没有"}, 1, {"找不到 D:\\没有"}, std::nullopt},
        {"files without a path", {"/shutdown", "/files"}, 1, {usage}, std::nullopt},
        {"files with a limit", {"/shutdown", "/files", "D:\\下载", "/kbps", "5"}, 1, {usage}, std::nullopt},
        {"after nothing", {"/shutdown", "/after"}, 1, {usage}, std::nullopt},
        {"a switch for a name", {"/shutdown", "/after", "/hide"}, 1, {usage}, std::nullopt},
        {"a share with no number", {"/shutdown", "/idle", "render.exe", "/cpu"}, 1, {usage}, std::nullopt},
        {"the other kind's limit", {"/shutdown", "/net", "/cpu", "5"}, 1, {usage}, std::nullopt},
        {"minutes twice", {"/shutdown", "/idle", "render.exe", "1", "2"}, 1, {usage}, std::nullopt},
        {"minutes after /after", {"/shutdown", "/after", "render.exe", "5"}, 1, {usage}, std::nullopt},
        {"an unknown kind", {"/shutdown", "/soon"}, 1, {usage}, std::nullopt},
        {"a watch and a clock time", {"/shutdown", "/net", "/restart", "10:30"}, 1, {usage}, std::nullopt},
        {"a watch and a cancel", {"/shutdown", "/net", "/cancel"}, 1, {usage}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, so a watch or an open handle from the case before cannot
        // count in this one.
        Machine m;
        Driver first(m.system);
        ASSERT_EQ(first.start(), 0);
        first.rt.clearRequests();
        // The exchange is over once this is constructed: the exit code and the console can be read
        // at once, without advancing the clock.
        SecondCopy second(m.system, c.args);
        EXPECT_EQ(second.exitCode, c.exitCode);
        EXPECT_EQ(consoleLines(second.p.rt), c.console);
        EXPECT_EQ(first.app.engine().watchArmed(), c.shown.has_value());
        if (c.shown) {
            HeadlessRuntime& rt = first.rt;
            // Pages count from 0, so 3 is the fourth. The order itself must bring it forward, as
            // nothing was clicked in the first copy.
            EXPECT_EQ(rt.page(kMain, "选择夹1"), 3);
            EXPECT_TRUE(rt.visible(kMain, "完成更改按钮"));
            EXPECT_FALSE(rt.visible(kMain, "定时更改按钮"));
            EXPECT_EQ(rt.checked(kMain, c.shown->kind), 1);
            EXPECT_EQ(rt.checked(kMain, c.shown->power), 1);
            EXPECT_EQ(rt.text(kMain, "程序列表框"), c.shown->target);
            EXPECT_EQ(rt.text(kMain, "空闲分钟编辑框"), c.shown->minutes);
            EXPECT_EQ(rt.text(kMain, "占用编辑框"), c.shown->cpu);
            EXPECT_EQ(rt.text(kMain, "网速编辑框"), c.shown->kbps);
            EXPECT_EQ(rt.text(kMain, "等待状态标签"), c.shown->line);
            // An armed watch locks its choices, so the page cannot come to differ from what is
            // being waited for.
            EXPECT_FALSE(rt.enabled(kMain, "程序列表框"));
        }
        // Handles are counted over the whole machine, for both copies. An armed program watch
        // holds one, the network and a refusal none. The second copy still exists here, so a
        // handle left from its own check would make it 2. The string_view makes this a comparison
        // of characters, not of pointers.
        EXPECT_EQ(m.programs.openWatches(), c.shown && c.shown->kind != std::string_view("下载完成单选框") ? 1u : 0u)
            << "the sender's trial let its handle go";
    }
}

// Oravix ends only when it is told to: a watch on itself would never fire. It is
// refused by its number and by its name, whatever its file is called, also where
// another program has that name too; another copy of it may still be watched.
TEST(WatchOrders, OravixRefusesToWatchItself) {
    const struct {
        const char* name;
        const char* file;  // the running copy's
        // A function, because the numbers exist only once the case's programs have started.
        // Without another of the name, other is 0, and those cases do not use it.
        std::function<Args(std::uint32_t self, std::uint32_t other)> args;
        bool otherOfThatName;  // another oravix.exe runs, with a window
        // Also decides the answer expected from the running copy: 0 goes with Done and no words, 1
        // with Refused and the words about itself.
        int exitCode;
    } cases[] = {
        {"after its PID", "oravix.exe", [](auto self, auto) { return Args{"/shutdown", "/after", std::to_string(self)}; }, false, 1},
        {"idle by its PID", "oravix.exe",
         [](auto self, auto) { return Args{"/shutdown", "/idle", std::to_string(self), "1"}; }, false, 1},
        {"after its name", "oravix.exe", [](auto, auto) { return Args{"/restart", "/after", "oravix.exe"}; }, false, 1},
        {"idle by its name, another case, no .exe", "oravix.exe",
         [](auto, auto) { return Args{"/shutdown", "/idle", "ORAVIX"}; }, false, 1},
        {"its name, renamed", "定时关机.exe", [](auto, auto) { return Args{"/shutdown", "/after", "定时关机"}; }, false, 1},
        {"its name, another of that name running", "oravix.exe",
         [](auto, auto) { return Args{"/shutdown", "/after", "oravix.exe"}; }, true, 1},
        {"the other one by its PID", "oravix.exe",
         [](auto, auto other) { return Args{"/shutdown", "/after", std::to_string(other)}; }, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        Driver first(m.system);
        // The copy must know its number before it starts, and the same number must stand in the
        // program list under the case's file name. That entry is what lets a name, even a renamed
        // one, be recognised as its own.
        first.rt.setProcessId(m.programs.start(c.file, "Oravix"));
        const std::uint32_t other = c.otherOfThatName ? m.programs.start("oravix.exe", "别的") : 0;
        ASSERT_EQ(first.start(), 0);
        const Args args = c.args(first.rt.processId(), other);
        const Texts words = c.exitCode == 0 ? Texts{} : Texts{"不能监视 Oravix 自己"};
        // The running copy judges what reaches it by its own number, whoever sent it.
        const Answer answer = *decodeAnswer(first.app.takeOrders(encodeOrders(args)));
        const Answer expected = c.exitCode == 0 ? Answer{OrderAnswer::Done, ""} : Answer{OrderAnswer::Refused, words.front()};
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(first.app.engine().watchArmed(), c.exitCode == 0);
        // Letting the accepted watch go closes its handle, so the count below must be 0 after an
        // acceptance as well as after a refusal.
        if (c.exitCode == 0) first.app.engine().changeWatch();
        EXPECT_EQ(m.programs.openWatches(), 0u);
        // From a console: the words there, and the exit code. (With another of the name, a
        // real sender is itself a match and refuses before asking; the headless one is not listed.)
        if (c.otherOfThatName) continue;
        // Only refusals get this far: the one accepted case has another program of the name and
        // has already left the loop.
        SecondCopy second(m.system, args);
        EXPECT_EQ(second.exitCode, c.exitCode);
        EXPECT_EQ(consoleLines(second.p.rt), words);
        EXPECT_EQ(first.app.engine().watchArmed(), c.exitCode == 0);
    }
}

// The line between the copies carries the watch whole, names in any script as hex.
TEST(WatchOrders, EncodedAndDecodedTheSame) {
    // In hex a byte takes two digits, so this name becomes 192 digits and the mark before them,
    // 193 of the 256 characters a line may have. The verb, the switches and the numbers must fit
    // in the remaining 63.
    const std::string longest(96, '\xE6');  // the longest name, every byte past ASCII
    const struct {
        Args args;
        // A program is given by number or by name: with a PID the file is empty, and with a file
        // there is no PID. 4294967295 is the largest that still reads as a number. The name "~x"
        // begins with the mark for hex and must come back as a name. Members left off the end take
        // the struct's own defaults.
        WatchOrder watch;
    } cases[] = {
        {{"/shutdown", "/after", "downloader.exe"},
         {WatchKind::ProgramEnd, PowerCode::Shutdown, std::nullopt, "downloader.exe", 5, 5, 50}},
        {{"/restart", "/after", "4294967295"}, {WatchKind::ProgramEnd, PowerCode::Restart, 4294967295u, "", 5, 5, 50}},
        {{"/logoff", "/idle", "渲染 器.exe", "1440", "/cpu", "100"},
         {WatchKind::ProgramQuiet, PowerCode::LogOff, std::nullopt, "渲染 器.exe", 1440, 100, 50}},
        {{"/standby", "/net", "1", "/kbps", "1000000"},
         {WatchKind::NetworkQuiet, PowerCode::Standby, std::nullopt, "", 1, 5, 1000000}},
        {{"/standby", "/idle", "~x", "/cpu", "3"}, {WatchKind::ProgramQuiet, PowerCode::Standby, std::nullopt, "~x", 5, 3, 50}},
        // Its reads and writes, before or after the CPU's limit.
        {{"/shutdown", "/idle", "copier.exe", "2", "/io", "20", "/cpu", "3"},
         {WatchKind::ProgramQuiet, PowerCode::Shutdown, std::nullopt, "copier.exe", 2, 3, 50, 20}},
        {{"/shutdown", "/idle", "copier.exe", "-IO", "1000000"},
         {WatchKind::ProgramQuiet, PowerCode::Shutdown, std::nullopt, "copier.exe", 5, 5, 50, 1000000}},
        {{"/restart", "/files", std::string(112, '\xE4'), "1440"},
         {WatchKind::FilesQuiet, PowerCode::Restart, std::nullopt, "", 1440, 5, 50, 100, std::string(112, '\xE4')}},
        {{"/shutdown", "/files", "D:\\下载", "30"},
         {WatchKind::FilesQuiet, PowerCode::Shutdown, std::nullopt, "", 30, 5, 50, 100, "D:\\下载"}},
        // The longest a start may give: hiding, however often asked, goes once.
        {{"-SHUTDOWN", "/hide", "-idle", longest, "0001440", "/hide", "-cpu", "0000100", "/HIDE"},
         {WatchKind::ProgramQuiet, PowerCode::Shutdown, std::nullopt, longest, 1440, 100, 50}},
    };
    for (const auto& c : cases) {
        const std::string line = encodeOrders(c.args);
        SCOPED_TRACE(line);
        for (unsigned char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "printable ASCII only";
        // The longest name and the long path among the cases press against this limit. Anything
        // added to the encoding has to leave room for them.
        EXPECT_LE(line.size(), 256u);
        const auto decoded = decodeOrders(line);
        const auto* back = std::get_if<Orders>(&decoded);
        // The pointer is null when the line decodes to something other than orders, so it is
        // tested first. After this the get below cannot throw. A failure here ends the whole test,
        // not just the case.
        ASSERT_TRUE(back && std::holds_alternative<WatchOrder>(back->order));
        const WatchOrder& w = std::get<WatchOrder>(back->order);
        EXPECT_EQ(w.kind, c.watch.kind);
        EXPECT_EQ(w.power, c.watch.power);
        EXPECT_EQ(w.pid, c.watch.pid);
        EXPECT_EQ(w.file, c.watch.file);
        EXPECT_EQ(w.minutes, c.watch.minutes);
        EXPECT_EQ(w.cpuPercent, c.watch.cpuPercent);
        EXPECT_EQ(w.kbps, c.watch.kbps);
        // Where a case gives no limit for reads and writes, this compares the default the decoder
        // fills in with the default of the struct.
        EXPECT_EQ(w.ioKbps, c.watch.ioKbps);
        EXPECT_EQ(w.path, c.watch.path);
    }
}

// The bytes may come from anywhere: the receiving copy reads them again and arms
// by its own rules; a refusal leaves what was armed.
TEST(WatchOrders, TheReceivingCopyChecksWhatArrives) {
    const std::string usage = usageLine();
    const std::string downloader = "~646f776e6c6f616465722e657865";  // "downloader.exe"
    const struct {
        const char* name;
        // Handed to the running copy as it stands, without the encoder, so it can have forms the
        // encoder would not produce, such as two blanks or an odd count of hex digits.
        std::string payload;
        // A line that cannot be read is answered with the usage, one that can be read but not met
        // with its reason. 4294967296 is one past the largest PID and is taken for a name, so its
        // refusal speaks of a program not running, not of a process number.
        Answer answer;
    } cases[] = {
        {"a program's end", "/shutdown /after " + downloader, {OrderAnswer::Done, ""}},
        {"the network", "/restart /net", {OrderAnswer::Done, ""}},
        {"a program gone since", "/shutdown /after ~6d697373696e672e657865",
         {OrderAnswer::Refused, "找不到正在运行的 missing.exe"}},
        {"minutes out of range", "/shutdown /idle " + downloader + " 0", {OrderAnswer::Refused, "空闲时间应为 1 到 1440 分钟"}},
        {"a program with nothing to name it", "/shutdown /after", {OrderAnswer::Refused, usage}},
        {"the network with a program", "/shutdown /net " + downloader, {OrderAnswer::Refused, usage}},
        {"a fourth kind", "/shutdown /soon", {OrderAnswer::Refused, usage}},
        {"an unknown action", "/poweroff /after " + downloader, {OrderAnswer::Refused, usage}},
        // Past 32 bits it is no number: never read as a smaller one.
        {"a PID past 32 bits", "/shutdown /after 4294967296", {OrderAnswer::Refused, "找不到正在运行的 4294967296"}},
        {"odd hex", "/shutdown /after ~646", {OrderAnswer::Refused, usage}},
        {"not hex", "/shutdown /after ~zz", {OrderAnswer::Refused, usage}},
        {"a line break in the name", "/shutdown /after ~610a62", {OrderAnswer::Refused, usage}},
        {"too short", "/shutdown /idle", {OrderAnswer::Refused, usage}},
        {"two watches", "/shutdown /net /shutdown /net", {OrderAnswer::Refused, usage}},
        {"a watch and a countdown", "/shutdown /net /shutdown +5", {OrderAnswer::Refused, usage}},
        {"two blanks", "/shutdown  /net", {OrderAnswer::Refused, usage}},
        {"the usage", "/?", {OrderAnswer::Refused, usage}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        Driver first(m.system);
        ASSERT_EQ(first.start(), 0);
        // Armed before the payload arrives and not due during the test, as the clock is not
        // advanced. It shows whether an order, accepted or refused, disturbs a schedule.
        armClockTime(first.rt, "11", "00", "00");
        EXPECT_EQ(decodeAnswer(first.app.takeOrders(c.payload)), c.answer);
        EXPECT_EQ(first.app.engine().watchArmed(), c.answer.code == OrderAnswer::Done);
        // Expected after Done too: a new watch stands beside the clock time and does not replace
        // it.
        EXPECT_EQ(first.app.engine().state().scheduleArmed, 1) << "another kind stays armed";
    }
}

// With none running, a watch order starts a copy apart, hidden, that waits for the
// job; a refused one starts nothing.
TEST(WatchOrders, WithNoCopyRunningAWatchGoesToACopyStartedApart) {
    Machine m;
    // Held by pointer, so a started copy keeps its address when the vector grows, and stays alive
    // after the script's copy has finished.
    std::vector<std::unique_ptr<Driver>> started;
    // Stands in for launching a process. The arguments must be set before the start, since the new
    // copy arms from them as it starts, and the result tells the sender whether that start
    // succeeded.
    m.system->startCopy = [&](const Args& args) {
        started.push_back(std::make_unique<Driver>(m.system));
        started.back()->rt.setArguments(args);
        return started.back()->start() == 0;
    };
    // The sender looks for the program itself before it starts anything, so a wrong name fails in
    // the script and leaves no copy behind.
    EXPECT_EQ(SecondCopy(m.system, {"/shutdown", "/after", "missing.exe"}).exitCode, 1);
    EXPECT_TRUE(started.empty());
    SecondCopy script(m.system, {"/shutdown", "/after", "downloader.exe"});
    EXPECT_EQ(script.exitCode, 0);
    // Must hold before the first element is used below. It also rules out a second copy for the
    // same order.
    ASSERT_EQ(started.size(), 1u);
    HeadlessRuntime& rt = started[0]->rt;
    EXPECT_FALSE(rt.visible(kMain, ""));
    EXPECT_EQ(rt.trayIcon(kMain)->tooltip, "Oravix  等 downloader.exe 结束后关闭系统");
    // The machine must not go to sleep while the job is still running, or the end would not be
    // seen.
    EXPECT_TRUE(rt.keepingAwake());
    // The end is noticed within a second and opens the warning, which waits 30 seconds before the
    // request goes out. The hold on sleep is released once the request is made.
    m.programs.end(m.downloader);
    rt.advance(1000);
    EXPECT_TRUE(rt.windowExists(window::PowerWarningBox));
    rt.advance(30000);
    EXPECT_EQ(rt.requests().back(), "power 1 force");
    EXPECT_FALSE(rt.keepingAwake());
}

} // namespace
} // namespace oravix::test
