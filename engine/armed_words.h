#pragma once
// The words that tell what is armed, each made from values alone: the icon's
// tooltip, the warning's balloon and box, what a cancel dropped, and the pages' lines.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/work_watch.h"
#include "runtime/runtime.h"

namespace oravix {

// What is armed, for the words that tell it: each schedule's moment on the
// wall clock and its power choice (none: only the third page's tasks).
struct ArmedSummary {
    struct Armed {
        std::int64_t atMs = 0;
        std::optional<PowerCode> power;
    };
    std::optional<Armed> clock;
    std::optional<Armed> countdown;  // running
    bool countdownPaused = false;
    std::optional<WatchSummary> watch = std::nullopt;  // its initialiser lets a list of the first three leave it out
};

// "23:30:00 关闭系统，倒计时 23:40:00 关闭系统"; empty when nothing is armed.
std::string armedWords(const ArmedSummary& armed);
// What a cancel dropped, "已取消 23:30:00 关闭系统"; empty when nothing was waiting.
std::string cancelledText(const ArmedSummary& dropped);
// The icon's tooltip for what is armed; `idle` when nothing is.
std::string armedTooltip(const ArmedSummary& armed, std::string_view idle);

// "等 downloader.exe 结束后关闭系统"
std::string watchWords(const WatchSummary& watch);
// "Oravix  等 render.exe 空闲 5分后关闭系统，已空闲 2分"; once done, its moment.
std::string watchTooltip(const WatchSummary& watch);
// What the fourth page's line tells of an armed watch.
struct WatchLine {
    WatchKind kind = WatchKind::ProgramEnd;
    std::string_view name;  // the program file, unused for the network
    bool ended = false;     // the program and all it started ended: its moment is coming
    std::size_t othersRunning = 0;  // the program ended, and this many it started run on
    PathState pathState = PathState::Fine;  // files that stop changing
    int minutes = 0;
    std::int64_t quietSeconds = 0;     // the quiet kinds: counted so far
    std::optional<std::int64_t> rate;  // of the last second, in the limit's units
};
// " 等待 downloader.exe 结束", " setup.exe 已结束，还有 2 个子程序在运行",
// " render.exe 占用 2%，已空闲 2分10秒/5分", as it
// fits where it is shown: without ".exe", then the count as "2:10/5:00",
// then the name cut short.
std::string watchLine(const WatchLine& line, const std::function<bool(std::string_view)>& fits = nullptr);
// "2分10秒": a quiet count.
std::string minutesSecondsText(std::int64_t seconds);

// "将在 23:30:00 关闭系统。右击图标选择“取消设置”可取消。"
std::string powerWarningText(PowerCode code, const DateTime& at);
// "将在 30 秒后关闭系统": PowerWarningBox's count.
std::string powerCountText(PowerCode code, std::int64_t seconds);

// "已错过 23:30:00，已取消": a schedule whose moment was seen too late (a
// sleep, a stall, the clock set past it) was dropped instead of fired.
std::string missedNotice(std::int64_t momentMs);

// The pages' remaining-time lines.
// " 剩余时间：0时44分50秒": the clock time's, from the whole seconds left.
std::string clockLine(std::int64_t secondsLeft);
// " 剩余时间：0时0分5秒后执行": the countdown's, from the seconds it shows.
std::string countdownLine(std::int32_t remaining);
// " 剩余时间：已取消"
std::string cancelledLine();
// " 剩余时间：已更改": stopped by its change button.
std::string changedLine();
// " 剩余时间：已错过 23:30:00，已取消"
std::string missedLine(std::int64_t momentMs);
// " 已完成，将在 17:01:21 关闭系统": the line through the warning's half minute.
std::string watchDoneLine(PowerCode code, std::int64_t momentMs);
// " 已更改": the line once 更改 dropped the watch.
std::string watchChangedLine();
// The watch's line once dropped: " 已取消", or " 已错过 23:30:00，已取消".
std::string watchCancelledLine();
std::string watchMissedLine(std::int64_t momentMs);

} // namespace oravix
