#include "shell/tray.h"

#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {
namespace {

constexpr std::string_view kMenuName = "右键菜单";

// The skin's images, by caption: the cells of menu_strip.gif.
struct ItemImage {
    std::string_view caption;
    int cell;
};
constexpr ItemImage kMenuImages[] = {
    {"(&H).即时帮助", 16}, {"(&A).关于作者", 19}, {"(&Z).注销系统", 29}, {"(&U).关闭系统", 30}, {"(&R).重新启动", 28},
    {"(&F).系统等待", 25}, {"(&C).取消设置", 5},  {"(&O).打开程序", 2},  {"(&E).退出程序", 44},
};

} // namespace

Tray::Tray(Host& host) : host_(host), rt_(host.runtime()) {
    menu_.name = std::string(kMenuName);
    const auto item = [this](std::string_view caption, Handler h) {
        menu_.items.push_back(MenuItemDesc{std::string(caption), -1, std::move(h)});
    };
    const auto power = [this](PowerCode code) { return [this, code] { requestPowerActionNow(host_, code); }; };
    item("(&H).即时帮助", [this] { trayOpenHelp(); });
    item("(&A).关于作者", [this] { trayOpenAbout(); });
    item("-", nullptr);
    item("(&Z).注销系统", power(PowerCode::LogOff));
    item("(&U).关闭系统", power(PowerCode::Shutdown));
    item("(&R).重新启动", power(PowerCode::Restart));
    item("(&F).系统等待", power(PowerCode::Standby));
    item("-", nullptr);
    item("(&C).取消设置", [this] { cancelSchedules(); });
    item("(&O).打开程序", [this] { trayShowMainWindow(); });
    item("(&E).退出程序", [this] { host_.exitProgram(); });
}

void Tray::installTrayIcon() { rt_.setTrayIcon(kMainWindow, "program.ico", kTrayTooltip); }

void Tray::removeTrayIcon() { rt_.removeTrayIcon(kMainWindow); }

void Tray::setUpMenuSkin() {
    menu_.imageStrip = "menu_strip.gif";
    // The skin is told images by caption: they follow the captions the items carry now.
    for (const ItemImage& image : kMenuImages)
        for (MenuItemDesc& item : menu_.items)
            if (item.caption == image.caption) item.imageCell = image.cell;
    menu_.extraPicture = "menu_extra.gif";
    menu_.font = Font{"宋体", 12};
    menu_.gradient = {Color{255, 0, 0}, Color{0, 0, 0}};
}

void Tray::handleTrayEvent(int code) {
    if (code == 3) rt_.popUpMenu(kMainWindow, menu_);
    if (code == 1) {
        rt_.setVisible(kMainWindow, "", true);
        rt_.setGeometry(kMainWindow, "", Geometry::Left, 50);
        rt_.setGeometry(kMainWindow, "", Geometry::Top, 50);
    }
    if (code == 2) {
        rt_.setGeometry(kMainWindow, "", Geometry::Left, 50);
        rt_.setGeometry(kMainWindow, "", Geometry::Top, 50);
        rt_.setVisible(kMainWindow, "", true);
    }
}

// While a window opened from here is still open, the menu does not open a second one.
void Tray::trayOpenHelp() {
    if (!rt_.windowExists(window::HelpWindow)) openHelpWindow(host_);
}

void Tray::trayOpenAbout() {
    if (!rt_.windowExists(window::AboutAuthorWindow)) openAboutAuthorWindow(host_);
}

void Tray::trayShowMainWindow() {
    rt_.setGeometry(kMainWindow, "", Geometry::Left, 100);
    rt_.setGeometry(kMainWindow, "", Geometry::Top, 100);
    rt_.setVisible(kMainWindow, "", true);
}

// What the 更改 buttons do, for whatever is armed; nothing when nothing is.
void Tray::cancelSchedules() { host_.engine().cancelArmed(); }

} // namespace oravix
