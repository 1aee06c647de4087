#pragma once
// MainWindow: its description and the handlers of its frame, menu bar and pages.
#include <string_view>

#include "runtime/desc.h"
#include "ui/host.h"

namespace oravix {

class MainWindow {
public:
    explicit MainWindow(Host& host);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The handlers hold on to this object: it must outlive the window.
    WindowDesc describe();

    Host& host() { return host_; }
    Engine& engine() { return host_.engine(); }

    void hideMainWindow();
    void hideDropDownPanels();
    void openDropDownPanel(std::string_view panel, std::string_view button);
    void hideDropDownPanel(std::string_view panel);
    // Hides the panels other than the one of the menu button the pointer is on.
    void hideOtherDropDownPanels(std::string_view ownPanel);
    void exitThroughHelperWindow();
    void enableWindowDrag();
    // A press on the third page's margin ends the program, unless something is armed.
    void pressPageMargin();
    void hideSplash();
    void advanceSplashCounter();
    void browseProgramFile();
    void browseMusicFile();
    // The command panel's power entries: the action now, after one question.
    void powerActionNow(int code);

private:
    void browseInto(std::string_view field, std::string_view dialog);

    Host& host_;
    Runtime& rt_;
};

} // namespace oravix
