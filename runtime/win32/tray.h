#pragma once
// Notification-area icons of the program's windows, kept by a hidden window of
// their own: it receives the icons' mouse actions, the taskbar's restart and
// DPI changes, and owns the pop-up menus.
#include <windows.h>

#include <list>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/desc.h"
#include "runtime/tray_identity.h"

namespace oravix::win32 {

class Backend;
class SkinnedMenu;

class NotificationArea {
public:
    explicit NotificationArea(Backend& b);
    NotificationArea(const NotificationArea&) = delete;
    NotificationArea& operator=(const NotificationArea&) = delete;
    ~NotificationArea();  // no icon outlives the program

    void set(std::string_view window, std::string_view asset, std::string_view tooltip);
    void remove(std::string_view window);
    void setTooltip(std::string_view window, std::string_view tooltip);
    void balloon(std::string_view window, std::string_view title, std::string_view text, Handler onClick);
    void popUp(std::string_view window, const MenuDesc& menu);

private:
    struct Icon {
        std::string window;
        std::string asset;
        std::wstring tooltip;
        UINT id = 0;
        bool offerGuid = false;                 // the program's icon; any other goes by its id
        std::optional<TrayIdentity> identity;  // what the shell took at the last add
        bool version4 = false;  // the shell sends NIN_SELECT and WM_CONTEXTMENU
        Handler balloonClick;
    };

    static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT message(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    Icon* find(std::string_view window);
    NOTIFYICONDATAW data(const Icon& icon, UINT flags) const;  // under the identity the shell took
    NOTIFYICONDATAW data(const Icon& icon, UINT flags, TrayIdentity as) const;
    HICON image(const Icon& icon) const;
    void show(Icon& icon);
    void callback(WPARAM wp, LPARAM lp);

    Backend& b_;
    HWND hwnd_ = nullptr;
    UINT taskbarCreated_ = 0;
    std::list<Icon> icons_;
    UINT nextId_ = 1;
    std::optional<POINT> anchor_;  // where the icon event that is being handled happened
    SkinnedMenu* menu_ = nullptr;  // the menu being tracked
};

} // namespace oravix::win32
