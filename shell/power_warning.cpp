#include "shell/power_warning.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "ui/names.h"

namespace oravix {
namespace {

constexpr std::array<const char*, 4> kActions{"关闭系统", "重新启动", "注销系统", "进入待机状态"};

} // namespace

std::string powerWarningText(PowerCode code, const DateTime& at) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", at.hour, at.minute, at.second);
    const char* action = kActions[static_cast<std::size_t>(code) - 1];
    return std::string("将在 ") + clock + " " + action + "。右击图标选择“取消设置”可取消。";
}

void PowerWarning::check() {
    if (!rt_.windowExists(kMainWindow)) return;
    const auto planned = engine_.plannedPower(kLeadMs);
    if (!planned) {
        warned_.reset();
        return;
    }
    const DateTime now = rt_.now();
    const std::int64_t atMs = toWallMs(now) + planned->inMs;
    const std::int64_t second = floorDiv(atMs, 1000);
    // A countdown's moment is judged from its ticks, which may slip a little.
    if (warned_ && warned_->code == planned->code && std::llabs(warned_->second - second) <= 1) {
        warned_->second = second;
        return;
    }
    warned_ = Warned{planned->code, second};
    balloon(powerWarningText(planned->code, fromSerialSeconds(second)));
}

void PowerWarning::tell(const std::string& text) { balloon(text); }

// A click on the balloon shows MainWindow.
void PowerWarning::balloon(const std::string& text) {
    rt_.showTrayBalloon(kMainWindow, "Oravix", text, [this] {
        if (rt_.windowExists(kMainWindow)) mainWindow_.showMainWindow(ShowFrom::Balloon);
    });
}

} // namespace oravix
