#include "shell/power_warning.h"

#include "engine/power_rows.h"
#include "engine/timetext.h"
#include "ui/dialog_frame.h"
#include "ui/names.h"

namespace oravix {
namespace {

std::string actionOf(std::optional<PowerCode> code) {
    return code ? std::string(powerRow(*code).action) : "执行任务";
}

} // namespace

std::string powerWarningText(PowerCode code, const DateTime& at) {
    return "将在 " + clockText(toWallMs(at)) + " " + actionOf(code) + "。右击图标选择“取消设置”可取消。";
}

std::string powerCountText(PowerCode code, std::int64_t seconds) {
    return "将在 " + std::to_string(seconds) + " 秒后" + std::string(powerRow(code).shortAction);
}

std::string armedTooltip(const ArmedSummary& armed) {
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
    return std::string(kTrayTooltip);
}

std::string cancelledText(const ArmedSummary& dropped) {
    const std::string words = armedWords(dropped);
    if (words.empty()) return words;
    return (dropped.clock ? "已取消 " : "已取消") + words;
}

PowerWarning::PowerWarning(Runtime& rt, Engine& engine, MainWindow& mainWindow, Tray& tray)
    : rt_(rt), engine_(engine), mainWindow_(mainWindow), tray_(tray),
      box_(rt, {[this] { cancelBoxed(); }, [this] { postpone(); }, [this] { dismissBox(); }}) {}

void PowerWarning::armedChanged() {
    showTooltip();
    check();
}

void PowerWarning::showTooltip() {
    std::string text = armedTooltip(engine_.armedSummary());
    if (channelLost_) text += "\n命令行暂不可用：通道被另一个程序占用";
    tray_.showTooltip(text);
}

void PowerWarning::channelHeld(bool held) {
    if (channelLost_ == !held) return;
    channelLost_ = !held;
    showTooltip();
    balloon(held ? "命令通道已恢复，命令行可以使用了。"
                 : "另一个程序占用了 Oravix 的命令通道，命令行暂时无法使用。Oravix 会继续尝试。");
}

// Warns once a moment in the balloon, and opens the box for it, as the moment comes near.
void PowerWarning::check() {
    const auto planned = rt_.windowExists(kMainWindow) ? engine_.plannedPower(kLeadMs) : std::nullopt;
    std::optional<Moment> due;
    std::int64_t inMs = 0;
    if (planned) {
        inMs = planned->inMs;
        due = Moment{planned->page, planned->code, floorDiv(toWallMs(rt_.now()) + inMs, 1000)};
    }

    if (!due) {
        warned_.reset();
    } else if (warned_ && warned_->same(*due)) {
        warned_->second = due->second;
    } else {
        warned_ = due;
        balloon(powerWarningText(due->code, fromSerialSeconds(due->second)));
    }

    const bool near = due && inMs <= kBoxLeadMs;
    if (boxed_ && !(near && boxed_->same(*due))) {
        box_.close();  // fired, dropped or moved
        boxed_.reset();
    }
    if (!near) return;
    if (dismissed_ && dismissed_->same(*due)) {
        dismissed_ = due;  // follows a countdown's slipping ticks, as the others do
        return;
    }
    dismissed_.reset();
    boxed_ = due;
    box_.show(powerCountText(due->code, std::max<std::int64_t>((inMs + 999) / 1000, 1)));
}

void PowerWarning::postpone() {
    if (!boxed_) return;
    // A moved moment closes the box; a refusal is said in it.
    if (const auto refusal = engine_.postpone(boxed_->page)) box_.showNote(refusalWords(*refusal));
}

// Only the schedule the box warns of: another armed one stays.
void PowerWarning::cancelBoxed() {
    if (boxed_) engine_.cancel(boxed_->page);
}

void PowerWarning::dismissBox() {
    dismissed_ = boxed_;
    boxed_.reset();
    closeDialog(rt_, window::PowerWarningBox);
}

void PowerWarning::tell(const std::string& text) { balloon(text); }

// A click on the balloon shows MainWindow.
void PowerWarning::balloon(const std::string& text) {
    rt_.showTrayBalloon(kMainWindow, "Oravix", text, [this] {
        if (rt_.windowExists(kMainWindow)) mainWindow_.showMainWindow(ShowFrom::Balloon);
    });
}

} // namespace oravix
