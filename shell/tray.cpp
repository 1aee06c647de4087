#include "shell/tray.h"

#include <string>

#include "engine/power_rows.h"
#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr std::string_view kMenuName = "右键菜单";

} // namespace

Tray::Tray(Host& host, MainWindow& mainWindow) : host_(host), mainWindow_(mainWindow), rt_(host.runtime()) {
    const auto power = [this](PowerCode code) { return [this, code] { requestPowerActionNow(host_, code); }; };
    // Top to bottom: caption, cell of menu_strip.gif, action.
    menu_.name = std::string(kMenuName);
    menu_.items = {
        {"(&H).即时帮助", 16, [this] { trayOpenHelp(); }},
        {"(&A).关于作者", 19, [this] { trayOpenAbout(); }},
        {"-", -1, nullptr},
    };
    // The power entries in the menus' order, as the command panel lists them.
    for (const PowerRow* row : kPowerMenu)
        menu_.items.push_back({"(&" + std::string(1, row->accessKey) + ")." + std::string(row->trayText), row->trayCell,
                               power(row->code)});
    menu_.items.insert(menu_.items.end(), {
        {"-", -1, nullptr},
        // What the 更改 buttons do, for whatever is armed; nothing when nothing is.
        {"(&C).取消设置", 5, [this] { host_.engine().cancelArmed(); }},
        {"(&O).打开程序", 2, [this] { mainWindow_.showMainWindow(ShowFrom::Menu); }},
        {"(&E).退出程序", 44, [this] { host_.exitProgram(); }},
    });
}

void Tray::installTrayIcon() { rt_.setTrayIcon(kMainWindow, "program.ico", tooltip_); }

void Tray::removeTrayIcon() { rt_.removeTrayIcon(kMainWindow); }

void Tray::showTooltip(std::string_view text) {
    if (text == tooltip_) return;
    tooltip_ = std::string(text);
    if (rt_.windowExists(kMainWindow)) rt_.setTrayTooltip(kMainWindow, tooltip_);
}

// The items carry their cells from the start; the strip they index comes with the skin.
void Tray::setUpMenuSkin() {
    menu_.imageStrip = "menu_strip.gif";
    menu_.extraPicture = "menu_extra.gif";
    menu_.font = Font{"宋体", 12};
    menu_.gradient = {Color{255, 0, 0}, Color{0, 0, 0}};
}

void Tray::handleTrayEvent(TrayEvent event) {
    switch (event) {
    case TrayEvent::RightClick: rt_.popUpMenu(kMainWindow, menu_); break;
    case TrayEvent::LeftClick: mainWindow_.showMainWindow(ShowFrom::IconClick); break;
    case TrayEvent::LeftDoubleClick: mainWindow_.showMainWindow(ShowFrom::IconDoubleClick); break;
    }
}

// While a window opened from here is still open, the menu does not open a second one.
void Tray::trayOpenHelp() {
    if (!rt_.windowExists(window::HelpWindow)) openHelpWindow(host_);
}

void Tray::trayOpenAbout() {
    if (!rt_.windowExists(window::AboutAuthorWindow)) openAboutAuthorWindow(host_);
}

} // namespace oravix
