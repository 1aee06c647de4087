#pragma once
// MainWindow's notification-area icon and its pop-up menu 右键菜单.
#include "runtime/runtime.h"
#include "ui/host.h"
#include "ui/main_window.h"

namespace oravix {

inline constexpr std::string_view kTrayTooltip = "Oravix 版本：V0401  单击显示主窗口、右击显示选项";

class Tray {
public:
    Tray(Host& host, MainWindow& mainWindow);
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Steps 7 and 8 of the start-up.
    void installTrayIcon();
    void setUpMenuSkin();
    // MainWindow is about to go: no dead icon is left behind.
    void removeTrayIcon();
    void handleTrayEvent(TrayEvent event);
    // Written only when the text changes.
    void showTooltip(std::string_view text);

    const MenuDesc& menu() const { return menu_; }

private:
    void trayOpenHelp();
    void trayOpenAbout();

    Host& host_;
    MainWindow& mainWindow_;
    Runtime& rt_;
    MenuDesc menu_;
    std::string tooltip_{kTrayTooltip};
};

} // namespace oravix
