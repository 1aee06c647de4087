#pragma once
// The program: its windows, their handlers, and the life of the process.
#include <string_view>

#include "engine/engine.h"
#include "runtime/runtime.h"

namespace oravix {

// Name of the single-instance object, "我的程序" in GBK: other copies look it up by these bytes.
inline constexpr std::string_view kInstanceObjectName = "\xCE\xD2\xB5\xC4\xB3\xCC\xD0\xF2";

class App {
public:
    explicit App(Runtime& rt);

    // Process start to exit code.
    int run();

    // Start-up, single instance and exit.
    int checkAlreadyRunning(std::string_view name);
    void prepareMainWindow();
    void fillAlreadyRunningBox();
    void endSecondInstance();
    void exitProgram();
    void exitThroughHelperWindow();
    void finishExit();

    // Main window.
    void hideMainWindow();
    void hideDropDownPanels();
    void openDropDownPanel(std::string_view panel, std::string_view button);
    void hideDropDownPanel(std::string_view panel);
    // Hides the panels other than the one of the menu button the pointer is on.
    void hideOtherDropDownPanels(std::string_view ownPanel);
    void enableWindowDrag();
    void hideSplash();
    void advanceSplashCounter();
    void browseProgramFile();
    void browseMusicFile();

    Runtime& runtime() { return rt_; }
    Engine& engine() { return engine_; }

private:
    Runtime& rt_;
    Engine engine_;
};

} // namespace oravix
