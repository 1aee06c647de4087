#include "shell/power_warning.h"

#include "engine/power_rows.h"
#include "engine/timetext.h"
#include "ui/dialog_frame.h"
#include "ui/names.h"

namespace oravix {

PowerWarning::PowerWarning(Runtime& rt, Engine& engine, MainWindow& mainWindow, Tray& tray)
    : rt_(rt), engine_(engine), mainWindow_(mainWindow), tray_(tray),
      box_(rt, {[this] { cancelBoxed(); }, [this] { postpone(); }, [this] { dismissBox(); }}) {}

void PowerWarning::armedChanged() {
    refused_.clear();  // a new arming or a drop: the refusal before it is old news
    showTooltip();
    check();
}

// After the firing's own change: the tooltip keeps the words until the next.
void PowerWarning::powerRefused(const std::string& words) {
    refused_ = words;
    showTooltip();
}

void PowerWarning::showTooltip() {
    std::string text = armedTooltip(engine_.armedSummary());
    if (!refused_.empty()) text += "\n" + refused_;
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
    const std::int64_t seconds = std::max<std::int64_t>((inMs + 999) / 1000, 1);
    box_.show(powerRow(due->code).warningTitle, powerCountText(due->code, seconds), seconds);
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
