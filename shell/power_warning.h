#pragma once
// A forced power action closes programs without saving: a balloon at the
// notification-area icon says a minute ahead what will happen and when.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "runtime/runtime.h"
#include "ui/main_window.h"

namespace oravix {

// "将在 23:30:00 关闭系统。右击图标选择“取消设置”可取消。"
std::string powerWarningText(PowerCode code, const DateTime& at);

class PowerWarning final : public ArmedWatcher {
public:
    static constexpr std::int64_t kLeadMs = 60000;

    PowerWarning(Runtime& rt, Engine& engine, MainWindow& mainWindow)
        : rt_(rt), engine_(engine), mainWindow_(mainWindow) {}

    // Warns once for each planned request that has come within the lead time.
    void check();
    void armedChanged() override { check(); }
    void secondCounted() override { check(); }
    // What the engine wants the user to hear of: a task dropped, a task that failed.
    void tell(const std::string& text);

private:
    void balloon(const std::string& text);
    struct Warned {
        PowerCode code;
        std::int64_t second;  // of the request, in serial seconds
    };
    Runtime& rt_;
    Engine& engine_;
    MainWindow& mainWindow_;
    std::optional<Warned> warned_;
};

} // namespace oravix
