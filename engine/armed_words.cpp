#include "engine/armed_words.h"

#include "engine/power_rows.h"
#include "engine/timetext.h"

namespace oravix {
namespace {

constexpr std::string_view kLine = " 剩余时间：";

std::string actionOf(std::optional<PowerCode> code) {
    return code ? std::string(powerRow(*code).action) : "执行任务";
}

std::string rateText(const std::optional<std::int64_t>& rate) { return rate ? std::to_string(*rate) : "--"; }

// "0:19": a count in minutes and seconds, shorter than "0分19秒" and still moving each second.
std::string clockCount(std::int64_t seconds) {
    const std::int64_t s = seconds % 60;
    return joinTexts(std::to_string(seconds / 60), s < 10 ? ":0" : ":", std::to_string(s));
}

} // namespace

std::string armedWords(const ArmedSummary& armed) {
    std::string text;
    if (armed.clock) text = clockText(armed.clock->atMs) + " " + actionOf(armed.clock->power);
    std::string rest;
    if (armed.countdown)
        rest = "倒计时 " + clockText(armed.countdown->atMs) + " " +
               (armed.countdown->power ? actionOf(armed.countdown->power) : "结束");
    else if (armed.countdownPaused)
        rest = "已暂停的倒计时";
    if (armed.watch) rest += (rest.empty() ? "" : "，") + watchWords(*armed.watch);
    if (rest.empty()) return text;
    return text.empty() ? rest : text + "，" + rest;
}

std::string cancelledText(const ArmedSummary& dropped) {
    const std::string words = armedWords(dropped);
    if (words.empty()) return words;
    return (dropped.clock ? "已取消 " : "已取消") + words;
}

std::string armedTooltip(const ArmedSummary& armed, std::string_view idle) {
    const auto& clock = armed.clock;
    const auto& countdown = armed.countdown;
    // A watch seen done has its moment and takes its turn by it; one still waiting comes after.
    if (const auto& w = armed.watch; w && w->atMs && !(clock && clock->atMs <= *w->atMs) &&
                                     !(countdown && countdown->atMs <= *w->atMs))
        return watchTooltip(*w);
    // Of two, the one that comes first.
    if (clock && !(countdown && countdown->atMs < clock->atMs)) {
        if (!clock->power) return "Oravix  " + clockText(clock->atMs) + " 执行任务";
        return "Oravix  将在 " + clockText(clock->atMs) + " " + actionOf(clock->power);
    }
    if (countdown) return "Oravix  倒计时：将在 " + clockText(countdown->atMs) + " " + (countdown->power ? actionOf(countdown->power) : "结束");
    if (armed.watch) return watchTooltip(*armed.watch);
    if (armed.countdownPaused) return "Oravix  倒计时已暂停";
    return std::string(idle);
}

std::string watchWords(const WatchSummary& w) {
    const std::string minutes = std::to_string(w.minutes) + "分";
    switch (w.kind) {
    case WatchKind::ProgramEnd: return joinTexts("等 ", w.file, " 结束后", actionOf(w.power));
    case WatchKind::ProgramQuiet: return joinTexts("等 ", w.file, " 空闲 ", minutes, "后", actionOf(w.power));
    case WatchKind::NetworkQuiet: return joinTexts("等网络空闲 ", minutes, "后", actionOf(w.power));
    case WatchKind::FilesQuiet: return joinTexts("等 ", w.file, " ", minutes, "无变化后", actionOf(w.power));
    }
    return {};
}

std::string watchTooltip(const WatchSummary& w) {
    if (w.atMs) return joinTexts("Oravix  将在 ", clockText(*w.atMs), " ", actionOf(w.power));
    std::string tip = "Oravix  " + watchWords(w);
    // Whole minutes: the icon's text is rewritten once a minute, not each second.
    const std::string minutes = std::to_string(w.quietSeconds / 60) + "分";
    if (w.kind == WatchKind::FilesQuiet) tip += "，已 " + minutes + "无变化";
    else if (w.kind != WatchKind::ProgramEnd) tip += "，已空闲 " + minutes;
    return tip;
}

std::string watchLine(const WatchLine& w, const std::function<bool(std::string_view)>& fits) {
    std::string before = " ", after;
    std::string shortAfter;  // the count as "0:19/1:00"
    if (w.kind == WatchKind::FilesQuiet) {
        const std::int64_t quiet = w.quietSeconds;
        const std::string limit = joinTexts("/", std::to_string(w.minutes), "分");
        switch (w.pathState) {
        case PathState::Gone: before = " 找不到 "; break;
        case PathState::Unreadable: before = " 无法读取 "; break;
        case PathState::Partial: after = " 中有未完成的下载"; break;
        case PathState::Fine:
            after = joinTexts(" 已 ", minutesSecondsText(quiet), "无变化", limit);
            shortAfter = joinTexts(" 已 ", clockCount(quiet), "无变化/", clockCount(std::int64_t{w.minutes} * 60));
            break;
        }
    } else if (w.ended) after = " 已结束";
    else if (w.kind == WatchKind::ProgramEnd && w.othersRunning)
        after = joinTexts(" 已结束，还有 ", std::to_string(w.othersRunning), " 个子程序在运行");
    else if (w.kind == WatchKind::ProgramEnd) before = " 等待 ", after = " 结束";
    else {
        const std::int64_t quiet = w.quietSeconds;
        const std::string limit = joinTexts("/", std::to_string(w.minutes), "分");
        const std::string rate = w.kind == WatchKind::ProgramQuiet
                                     ? joinTexts(" 占用 ", rateText(w.rate), "%")
                                     : joinTexts(" 网络 ", rateText(w.rate), " KB/s");
        after = joinTexts(rate, "，已空闲 ", minutesSecondsText(quiet), limit);
        shortAfter = joinTexts(rate, "，已空闲 ", clockCount(quiet), "/", clockCount(std::int64_t{w.minutes} * 60));
        if (w.kind == WatchKind::NetworkQuiet) {
            if (!fits || fits(after)) return after;
            return shortAfter;
        }
    }
    const auto shown = [&](std::string_view name, std::string_view tail) { return joinTexts(before, name, tail); };
    std::string line = shown(w.name, after);
    if (!fits || fits(line)) return line;
    const std::string_view bare = withoutExe(w.name);
    if (fits(line = shown(bare, after))) return line;
    if (!shortAfter.empty()) {
        after = shortAfter;
        if (fits(line = shown(bare, after))) return line;
    }
    // The name's end gives way, a whole character at a time.
    for (std::size_t end = bare.size(); end > 1;) {
        do --end;
        while (end > 1 && (static_cast<unsigned char>(bare[end]) & 0xC0) == 0x80);
        if (fits(line = shown(joinTexts(bare.substr(0, end), "…"), after))) return line;
    }
    return line;
}

std::string minutesSecondsText(std::int64_t seconds) {
    return joinTexts(std::to_string(seconds / 60), "分", std::to_string(seconds % 60), "秒");
}

std::string powerWarningText(PowerCode code, const DateTime& at) {
    return "将在 " + clockText(toWallMs(at)) + " " + actionOf(code) + "。右击图标选择“取消设置”可取消。";
}

std::string powerCountText(PowerCode code, std::int64_t seconds) {
    return "将在 " + std::to_string(seconds) + " 秒后" + std::string(powerRow(code).shortAction);
}

std::string missedNotice(std::int64_t momentMs) { return joinTexts("已错过 ", clockText(momentMs), "，已取消"); }

std::string clockLine(std::int64_t secondsLeft) {
    return joinTexts(kLine, numberToText(static_cast<std::int32_t>(secondsLeft / 3600)), "时",
                     numberToText(static_cast<std::int32_t>(secondsLeft % 3600 / 60)), "分",
                     numberToText(static_cast<std::int32_t>(secondsLeft % 60)), "秒");
}

std::string countdownLine(std::int32_t remaining) {
    return joinTexts(kLine, numberToText(wholePart(remaining / 3600.0)), "时",
                     numberToText(wholePart(remainderOf(remaining, 3600) / 60)), "分",
                     numberToText(truncateToInt(remainderOf(remaining, 60))), "秒后执行");
}

std::string cancelledLine() { return joinTexts(kLine, "已取消"); }

std::string changedLine() { return joinTexts(kLine, "已更改"); }

std::string missedLine(std::int64_t momentMs) { return joinTexts(kLine, missedNotice(momentMs)); }

std::string watchCancelledLine() { return " 已取消"; }

std::string watchDoneLine(PowerCode code, std::int64_t momentMs) {
    return joinTexts(" 已完成，将在 ", clockText(momentMs), " ", actionOf(code));
}

std::string watchChangedLine() { return " 已更改"; }

std::string watchMissedLine(std::int64_t momentMs) { return " " + missedNotice(momentMs); }

} // namespace oravix
