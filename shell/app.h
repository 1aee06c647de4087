#pragma once
// The process: start-up, the single-instance guard, exit, and the engine.
#include <string_view>

#include "engine/engine.h"
#include "runtime/runtime.h"
#include "shell/command_line.h"
#include "shell/power_warning.h"
#include "shell/tray.h"
#include "ui/host.h"
#include "ui/main_window.h"

namespace oravix {

// Name of the single-instance object, "我的程序" in GBK: other copies look it up by these bytes.
inline constexpr std::string_view kInstanceObjectName = "\xCE\xD2\xB5\xC4\xB3\xCC\xD0\xF2";

class App final : public Host {
public:
    explicit App(Runtime& rt);

    // Process start to exit code: 0, or for a start with orders the OrderAnswer.
    int run();

    int checkAlreadyRunning(std::string_view name);

    // Orders handed over by another copy, straight from the runtime; the encoded answer.
    std::string takeOrders(std::string_view text);

    // Host.
    Runtime& runtime() override { return rt_; }
    Engine& engine() override { return engine_; }
    void exitProgram() override;
    void finishExit() override;
    bool anotherInstanceRuns() override;
    void endSecondInstance() override;

    Tray& tray() { return tray_; }

private:
    // MainWindow's created handler, set by run(): the start-up work.
    void prepareMainWindow();
    // A start with orders: to the running copy, started first when none runs.
    int handOver();
    bool copyRuns();
    Answer carryOut(const Orders& orders);
    // On the starting console, else in the program's own box.
    void report(const std::string& text);

    Runtime& rt_;
    Orders orders_;                        // of this start
    std::optional<int> instanceAtStart_;   // the guard's answer, taken early for a start with orders
    Engine engine_;
    MainWindow mainWindow_{*this};
    Tray tray_{*this, mainWindow_};
    PowerWarning warning_{rt_, engine_, mainWindow_, tray_};
};

} // namespace oravix
