#include "runtime/win32/tray.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "runtime/win32/backend.h"
#include "runtime/win32/menu.h"
#include "runtime/win32/text.h"
#include "runtime/win32/window_class.h"

namespace oravix::win32 {
namespace {

constexpr wchar_t kClass[] = L"OravixNotificationArea";
constexpr UINT kCallback = WM_APP + 1;
// The program's icon, for ever: the shell keeps the user's "show this icon" by it, across
// updates of the same path. Never change it.
constexpr GUID kIconGuid = {0xd525b044, 0x2809, 0x4678, {0x8d, 0x6b, 0xbc, 0x08, 0xf0, 0x29, 0x50, 0xf2}};

// Cuts text that does not fit and always ends it with a null: 200 characters going into the 128
// elements of szTip leave 127 and the terminator.
template <size_t N>
void copyText(wchar_t (&to)[N], const std::wstring& from) {
    const size_t n = std::min(from.size(), N - 1);
    std::copy_n(from.begin(), n, to);
    to[n] = L'\0';
}

} // namespace

NotificationArea::NotificationArea(Backend& b) : b_(b) {
    registerClass({.name = kClass, .proc = proc, .instance = b_.instance()});
    // Hidden, but a top-level window: the taskbar's restart is broadcast to those only. Shown
    // only while its menu is open (runtime/win32/menu.cpp), and then never in the taskbar.
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, b_.instance(), this);
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    // Explorer runs with less integrity than an elevated program.
    if (hwnd_ && taskbarCreated_) ChangeWindowMessageFilterEx(hwnd_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
}

// The icons go first, while hwnd_ is still valid, because the shell knows an icon by its window
// and id. The class can be unregistered only once its window is gone.
NotificationArea::~NotificationArea() {
    for (const Icon& icon : icons_) {
        NOTIFYICONDATAW d = data(icon, 0);
        Shell_NotifyIconW(NIM_DELETE, &d);
    }
    icons_.clear();
    if (hwnd_) DestroyWindow(hwnd_);
    UnregisterClassW(kClass, b_.instance());
}

LRESULT CALLBACK NotificationArea::proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = recordFromCreation<NotificationArea>(h, msg, lp);
    if (!self || !self->hwnd_) return DefWindowProcW(h, msg, wp, lp);
    return self->message(h, msg, wp, lp);
}

LRESULT NotificationArea::message(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The number is assigned at run time, so it cannot be a case label. A failed registration
    // leaves 0, which would otherwise match WM_NULL.
    if (taskbarCreated_ && msg == taskbarCreated_) {
        // Explorer started again and knows no icon: add them all back.
        for (Icon& icon : icons_) show(icon);
        return 0;
    }
    LRESULT out = 0;
    if (menu_ && menu_->message(msg, wp, lp, out)) return out;
    switch (msg) {
    case kCallback: callback(wp, lp); return 0;
    case WM_DPICHANGED:
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
        // The size the notification area asks for may have changed.
        for (const Icon& icon : icons_) {
            NOTIFYICONDATAW d = data(icon, NIF_ICON);
            Shell_NotifyIconW(NIM_MODIFY, &d);
        }
        break;
    case WM_NCDESTROY: hwnd_ = nullptr; break;
    default: break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

NotificationArea::Icon* NotificationArea::find(std::string_view window) {
    for (Icon& icon : icons_)
        if (icon.window == window) return &icon;
    return nullptr;
}

HICON NotificationArea::image(const Icon& icon) const {
    // The DPI of the monitor that holds the notification area, where this hidden window lies.
    UINT dpi = hwnd_ ? GetDpiForWindow(hwnd_) : 0;
    if (!dpi) dpi = 96;
    const Picture* picture = b_.assets().picture(icon.asset, static_cast<int>(dpi));
    if (!picture) return nullptr;
    // The size follows the same DPI as the picture: 16 pixels at 96, 24 at 144.
    return picture->icon(GetSystemMetricsForDpi(SM_CXSMICON, dpi));
}

NOTIFYICONDATAW NotificationArea::data(const Icon& icon, UINT flags) const {
    return data(icon, flags, icon.identity.value_or(TrayIdentity::WindowId));
}

NOTIFYICONDATAW NotificationArea::data(const Icon& icon, UINT flags, TrayIdentity as) const {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = hwnd_;
    d.uID = icon.id;  // also with the GUID: version 4 names the icon by it in its notices
    d.uFlags = flags;
    if (as == TrayIdentity::Guid) {
        d.uFlags |= NIF_GUID;
        d.guidItem = kIconGuid;
    }
    d.uCallbackMessage = kCallback;
    if (flags & NIF_ICON) d.hIcon = image(icon);
    if (flags & NIF_TIP) copyText(d.szTip, icon.tooltip);
    return d;
}

void NotificationArea::show(Icon& icon) {
    constexpr UINT all = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    auto call = [this, &icon](DWORD message) {
        return [this, &icon, message](TrayIdentity as) {
            NOTIFYICONDATAW d = data(icon, all, as);
            return Shell_NotifyIconW(message, &d) != FALSE;
        };
    };
    // A shell that still has it (no restart after all) refuses the add; one that has the GUID
    // from a copy of the program elsewhere refuses it: that copy's icon goes by its id.
    if (auto took = placeTrayIcon(icon.identity, icon.offerGuid, call(NIM_ADD), call(NIM_MODIFY))) icon.identity = took;
    NOTIFYICONDATAW d = data(icon, 0);
    d.uVersion = NOTIFYICON_VERSION_4;
    icon.version4 = Shell_NotifyIconW(NIM_SETVERSION, &d) != FALSE;
}

void NotificationArea::set(std::string_view window, std::string_view asset, std::string_view tooltip) {
    if (!hwnd_) return;
    Icon* icon = find(window);
    if (!icon) {
        icon = &icons_.emplace_back();
        // One icon at a time has the GUID: the first.
        icon->offerGuid = std::none_of(icons_.begin(), icons_.end(), [](const Icon& i) { return i.offerGuid; });
        icon->window = std::string(window);
        icon->id = nextId_++;
    }
    icon->asset = std::string(asset);
    icon->tooltip = widen(tooltip);
    show(*icon);
}

void NotificationArea::setTooltip(std::string_view window, std::string_view tooltip) {
    Icon* icon = find(window);
    if (!icon) return;
    icon->tooltip = widen(tooltip);  // also for an icon added again after a taskbar restart
    NOTIFYICONDATAW d = data(*icon, NIF_TIP | NIF_SHOWTIP);
    Shell_NotifyIconW(NIM_MODIFY, &d);
}

void NotificationArea::remove(std::string_view window) {
    for (auto it = icons_.begin(); it != icons_.end(); ++it) {
        if (it->window != window) continue;
        NOTIFYICONDATAW d = data(*it, 0);
        Shell_NotifyIconW(NIM_DELETE, &d);
        icons_.erase(it);
        // set keeps one icon per window, so the search can end here, before the loop would advance
        // the erased iterator.
        return;
    }
}

void NotificationArea::balloon(std::string_view window, std::string_view title, std::string_view text,
                               Handler onClick) {
    Icon* icon = find(window);
    if (!icon) return;
    NOTIFYICONDATAW d = data(*icon, NIF_INFO);
    copyText(d.szInfoTitle, widen(title));
    copyText(d.szInfo, widen(text));
    d.dwInfoFlags = NIIF_WARNING;
    d.uTimeout = 10000;
    // A newer balloon replaces the handler of the one before it; only the latest can be fired.
    icon->balloonClick = std::move(onClick);
    Shell_NotifyIconW(NIM_MODIFY, &d);
}

void NotificationArea::callback(WPARAM wp, LPARAM lp) {
    // Version 4 puts the action and the icon's id in lp and the place in wp;
    // before it, the id came in wp and the mouse message in lp.
    const Icon* icon = nullptr;
    UINT action = 0;
    POINT at{};
    for (const Icon& i : icons_) {
        if (i.version4 && HIWORD(lp) == i.id) {
            icon = &i;
            action = LOWORD(lp);
            // The coordinates are signed: on a monitor left of the primary one, a low word of
            // 0xFF38 means x = -200.
            at = {GET_X_LPARAM(wp), GET_Y_LPARAM(wp)};
            break;
        }
        if (!i.version4 && wp == i.id) {
            icon = &i;
            action = static_cast<UINT>(lp);
            GetCursorPos(&at);
            break;
        }
    }
    if (!icon) return;

    int code = 0;  // the program's codes: 1 left click, 2 left double click, 3 right click
    // A version 4 shell sends both the raw button message and its own NIN_SELECT or WM_CONTEXTMENU
    // for one click. Only one of each pair gets a code, otherwise the click would count twice.
    switch (action) {
    case NIN_SELECT:
    case NIN_KEYSELECT: code = icon->version4 ? 1 : 0; break;
    case WM_LBUTTONUP: code = icon->version4 ? 0 : 1; break;
    case WM_LBUTTONDBLCLK: code = 2; break;
    case WM_CONTEXTMENU: code = icon->version4 ? 3 : 0; break;
    case WM_RBUTTONUP: code = icon->version4 ? 0 : 3; break;
    case NIN_BALLOONUSERCLICK: b_.fire(icon->balloonClick); return;
    default: break;
    }
    const auto event = trayEventOfCode(code);
    if (!event) return;
    Window* w = b_.window(icon->window);
    if (!w || !w->desc.onTrayEvent) return;
    // The handler may destroy its own window, so the window and a copy of the handler are held
    // until the call is over.
    auto keep = w->weak_from_this().lock();
    const std::function<void(TrayEvent)> handler = w->desc.onTrayEvent;
    anchor_ = at;
    b_.fire([&handler, event] { handler(*event); });
    anchor_.reset();
}

void NotificationArea::popUp(std::string_view window, const MenuDesc& desc) {
    // One menu at a time; a second right click while one is open does nothing.
    if (menu_ || !hwnd_ || !b_.window(window)) return;
    POINT at{};
    // Copied before tracking starts, since another icon event arriving while the menu is open
    // would overwrite or clear anchor_.
    if (anchor_) at = *anchor_;
    else GetCursorPos(&at);
    int chosen = -1;
    {
        SkinnedMenu menu(b_, desc);
        menu_ = &menu;
        chosen = menu.track(hwnd_, at);
        menu_ = nullptr;
    }
    // Runs after the menu is destroyed and menu_ is cleared, so the chosen item's handler can open
    // another menu. A result of -1 fires nothing.
    if (chosen >= 0 && static_cast<size_t>(chosen) < desc.items.size()) b_.fire(desc.items[chosen].onChosen);
}

} // namespace oravix::win32
