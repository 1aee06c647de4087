#pragma once
// A forced power action closes programs without saving. What is armed is told
// three ways: the icon's tooltip says it all along, a balloon a minute ahead,
// and PowerWarningBox counts the last half minute down with a way out.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "runtime/runtime.h"
#include "shell/tray.h"
#include "ui/main_window.h"
#include "ui/power_warning_box.h"

namespace oravix {


// The icon's tooltip for what is armed, the program's own when nothing is.
inline std::string armedTooltip(const ArmedSummary& armed) { return armedTooltip(armed, kTrayTooltip); }

class PowerWarning final : public ArmedWatcher {
public:
    static constexpr std::int64_t kLeadMs = 60000;     // the balloon
    static constexpr std::int64_t kBoxLeadMs = 30000;  // the box

    PowerWarning(Runtime& rt, Engine& engine, MainWindow& mainWindow, Tray& tray);

    void armedChanged() override;
    void secondCounted() override { check(); }
    void powerRefused(const std::string& words) override;
    // What the engine wants the user to hear of: a task dropped, a task that failed.
    void tell(const std::string& text);
    // Whether the orders channel is this copy's: while another program holds its name,
    // scripts cannot reach the program, and the balloon and the tooltip say so.
    void channelHeld(bool held);

private:
    // A planned request, by its page and wall-clock second.
    struct Moment {
        PowerPage page;
        PowerCode code;
        std::int64_t second;
        // A countdown's moment is judged from its ticks, which may slip a little.
        bool same(const Moment& o) const { return page == o.page && code == o.code && second - o.second <= 1 && o.second - second <= 1; }
    };
    void check();
    void showTooltip();
    void balloon(const std::string& text);
    void postpone();
    void cancelBoxed();
    void dismissBox();

    Runtime& rt_;
    Engine& engine_;
    MainWindow& mainWindow_;
    Tray& tray_;
    PowerWarningBox box_;
    std::optional<Moment> warned_;     // by the balloon
    std::optional<Moment> boxed_;      // by the box while it is open
    std::optional<Moment> dismissed_;  // its box closed by the user
    bool channelLost_ = false;
    std::string refused_;  // the system's last refusal of a power request
};

} // namespace oravix
