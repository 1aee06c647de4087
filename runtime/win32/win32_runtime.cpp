// The runtime on Win32: window and control properties and building and running
// windows here, through the backend; the notification area, orders between
// copies and the services are parts of their own, which this only hands on to.
#include "runtime/win32/win32_runtime.h"

#include <commctrl.h>

#include <algorithm>

#include "runtime/win32/accessible.h"
#include "runtime/win32/backend.h"
#include "runtime/win32/copies.h"
#include "runtime/win32/kind_rows.h"
#include "runtime/win32/orders_channel.h"
#include "runtime/win32/text.h"
#include "runtime/win32/tray.h"

namespace oravix {

using win32::Control;
using win32::narrow;
using win32::widen;
using win32::Window;

namespace {

// An unknown name is a bug that the headless tests catch loudly; the real
// program reads it as nothing and carries on.
void unknown(std::string_view window, std::string_view control) {
    OutputDebugStringW((L"Oravix: no control " + widen(window) + L"." + widen(control) + L"\n").c_str());
}

// A panel shown, hidden or moved into view or out of it: the entries that open it are
// expanded while it is in view and collapsed once it is not, and readers hear so.
void tellOpeners(const Control& panel) {
    for (auto& opener : panel.window->controls)
        if (opener->hwnd && !opener->desc.accPopup.empty() && opener->desc.accPopup == panel.desc.name)
            NotifyWinEvent(EVENT_OBJECT_STATECHANGE, opener->hwnd, OBJID_CLIENT, CHILDID_SELF);
}

bool hasStyle(HWND h, DWORD style) { return (static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & style) != 0; }

bool isChoice(const Control& c) { return traitsOf(c.desc.kind).choice != Choice::None; }

// Device pixels of a window (screen) or control (its parent's client area).
RECT placeOf(HWND h, bool topLevel) {
    RECT r{};
    GetWindowRect(h, &r);
    if (!topLevel) MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int pick(const Rect& r, Geometry g) {
    switch (g) {
    case Geometry::Left: return r.left;
    case Geometry::Top: return r.top;
    case Geometry::Width: return r.width;
    case Geometry::Height: return r.height;
    }
    return 0;
}

void put(Rect& r, Geometry g, int v) {
    switch (g) {
    case Geometry::Left: r.left = v; break;
    case Geometry::Top: r.top = v; break;
    case Geometry::Width: r.width = v; break;
    case Geometry::Height: r.height = v; break;
    }
}

} // namespace

Win32Runtime::Win32Runtime(HINSTANCE instance) : b_(std::make_unique<win32::Backend>(instance)) {}
Win32Runtime::~Win32Runtime() = default;

// ---- properties --------------------------------------------------------------

std::string Win32Runtime::text(std::string_view window, std::string_view control) {
    if (control.empty()) {
        // The program's own caption, not the title shown in its place.
        Window* w = b_->window(window);
        return w ? w->desc.caption : std::string();
    }
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control), std::string();
    if (c->desc.kind == ControlKind::FileDialog && !c->fileName.empty()) return narrow(c->fileName.data());
    return c->hwnd ? narrow(win32::windowText(c->hwnd)) : c->desc.text;
}

void Win32Runtime::setText(std::string_view window, std::string_view control, std::string_view text) {
    if (control.empty()) {
        if (Window* w = b_->window(window)) {
            w->desc.caption = text;
            SetWindowTextW(w->hwnd, win32::windowTextOf(w->desc).c_str());
        }
        return;
    }
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control);
    // A label or button given the text it shows already is left alone: no repaint,
    // no trip to the server. An edit box is always written, as it resets its caret.
    if (c->hwnd && !traitsOf(c->desc.kind).typed && c->desc.text == text) return;
    c->desc.text = text;
    const std::wstring t = widen(text);
    if (c->desc.kind == ControlKind::FileDialog && !c->fileName.empty()) {
        const size_t n = std::min(t.size(), c->fileName.size() - 1);
        std::fill(c->fileName.begin(), c->fileName.end(), L'\0');
        std::copy_n(t.begin(), n, c->fileName.begin());
    }
    if (!c->hwnd) return;
    // A clock line on a hidden page or in a hidden window is written each second
    // for nobody: it reaches the window when it is painted or read.
    if (c->desc.kind == ControlKind::Label && !IsWindowVisible(c->hwnd)) {
        c->textPending = true;
        return;
    }
    c->textPending = false;
    // Only the user's typing counts as a change of content.
    c->programWrite = true;
    win32::setControlText(*c, t);
    c->programWrite = false;
    if (c->desc.kind == ControlKind::Edit) c->lastText = win32::windowText(c->hwnd);
}

bool Win32Runtime::enabled(std::string_view window, std::string_view control) {
    if (control.empty()) {
        Window* w = b_->window(window);
        return w && IsWindowEnabled(w->hwnd);
    }
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control), false;
    return c->hwnd ? IsWindowEnabled(c->hwnd) != FALSE : c->desc.enabled;
}

void Win32Runtime::setEnabled(std::string_view window, std::string_view control, bool on) {
    if (control.empty()) {
        if (Window* w = b_->window(window)) EnableWindow(w->hwnd, on);
        return;
    }
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control);
    c->desc.enabled = on;
    if (c->hwnd && (IsWindowEnabled(c->hwnd) != FALSE) != on) {
        if (!on) b_->handOnFocus(*c);  // a disabled control would take the keys with it
        EnableWindow(c->hwnd, on);
    }
}

bool Win32Runtime::visible(std::string_view window, std::string_view control) {
    if (control.empty()) {
        Window* w = b_->window(window);
        return w && (w->showPending || hasStyle(w->hwnd, WS_VISIBLE));
    }
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control), false;
    return c->hwnd ? hasStyle(c->hwnd, WS_VISIBLE) : c->desc.visible;
}

void Win32Runtime::setVisible(std::string_view window, std::string_view control, bool on) {
    if (control.empty()) {
        Window* w = b_->window(window);
        if (!w) return;
        if (w->showPending) w->showPending = on;  // still being created: shown when that ends
        else ShowWindow(w->hwnd, on ? SW_SHOW : SW_HIDE);
        return;
    }
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control);
    b_->pictureChanging(*c);
    c->desc.visible = on;
    if (on) b_->realize(*c);  // left out of sight so far: made now, shown
    if (!c->hwnd || hasStyle(c->hwnd, WS_VISIBLE) == on) return;
    // Keys must not go on to a control out of sight: the next one in view takes them.
    if (!on) b_->handOnFocus(*c);
    ShowWindow(c->hwnd, on ? SW_SHOWNA : SW_HIDE);
    tellOpeners(*c);
    // A hidden picture needs no pixels: decoded again if it is shown again.
    if (!on && c->desc.kind == ControlKind::Picture) b_->releasePicture(c->desc.picture);
}

int Win32Runtime::checked(std::string_view window, std::string_view control) {
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control), 0;
    if (c->hwnd && isChoice(*c)) return static_cast<int>(SendMessageW(c->hwnd, BM_GETCHECK, 0, 0));
    return c->desc.checked;
}

void Win32Runtime::setChecked(std::string_view window, std::string_view control, int state) {
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control);
    c->desc.checked = state;
    // A radio button set by the program leaves its group alone.
    if (c->hwnd && isChoice(*c) && SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) != state)
        SendMessageW(c->hwnd, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

int Win32Runtime::period(std::string_view window, std::string_view timer) {
    Control* c = b_->control(window, timer);
    if (!c) return unknown(window, timer), 0;
    return c->desc.period;
}

void Win32Runtime::setPeriod(std::string_view window, std::string_view timer, int ms) {
    Control* c = b_->control(window, timer);
    if (!c) return unknown(window, timer);
    c->desc.period = std::max(ms, 0);
    b_->startTimer(*c);
}

std::optional<std::int64_t> Win32Runtime::nextTickIn(std::string_view window, std::string_view timer) {
    Control* c = b_->control(window, timer);
    if (!c) return unknown(window, timer), std::nullopt;
    if (c->desc.period <= 0 || !c->timerId) return std::nullopt;
    const ULONGLONG now = GetTickCount64();
    return static_cast<std::int64_t>(c->nextDue > now ? c->nextDue - now : 0);
}

int Win32Runtime::page(std::string_view window, std::string_view tab) {
    Control* c = b_->control(window, tab);
    if (!c) return unknown(window, tab), 0;
    return c->desc.kind == ControlKind::Tab ? c->currentPage : 0;
}

void Win32Runtime::setPage(std::string_view window, std::string_view tab, int index) {
    Control* c = b_->control(window, tab);
    if (!c) return unknown(window, tab);
    if (c->desc.kind == ControlKind::Tab && c->hwnd) b_->setPage(*c, index);
}

std::vector<std::string> Win32Runtime::items(std::string_view window, std::string_view dropDown) {
    Control* c = b_->control(window, dropDown);
    if (!c) return unknown(window, dropDown), std::vector<std::string>();
    return c->desc.items;
}

void Win32Runtime::setItems(std::string_view window, std::string_view dropDown, const std::vector<std::string>& items) {
    Control* c = b_->control(window, dropDown);
    if (!c) return unknown(window, dropDown);
    if (c->desc.kind != ControlKind::DropDown || c->desc.items == items) return;
    c->desc.items = items;
    win32::fillDropDown(*c);
}

int Win32Runtime::position(std::string_view window, std::string_view progress) {
    Control* c = b_->control(window, progress);
    if (!c) return unknown(window, progress), 0;
    if (c->hwnd && c->desc.kind == ControlKind::Progress) return static_cast<int>(SendMessageW(c->hwnd, PBM_GETPOS, 0, 0));
    return c->desc.position;
}

void Win32Runtime::setPosition(std::string_view window, std::string_view progress, int value) {
    Control* c = b_->control(window, progress);
    if (!c) return unknown(window, progress);
    // A progress bar keeps its position within its range.
    c->desc.position = std::clamp(value, 0, std::max(c->desc.maximum, 0));
    if (c->hwnd && c->desc.kind == ControlKind::Progress && SendMessageW(c->hwnd, PBM_GETPOS, 0, 0) != c->desc.position)
        SendMessageW(c->hwnd, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

int Win32Runtime::geometry(std::string_view window, std::string_view control, Geometry g) {
    if (!control.empty()) {
        // A control's 96-dpi place is what the program gave it; its device pixels follow from it.
        Control* c = b_->control(window, control);
        if (!c) return unknown(window, control), 0;
        return pick(c->desc.rect, g);
    }
    Window* w = b_->window(window);
    if (!w) return 0;
    const RECT r = placeOf(w->hwnd, true);
    return unscaleCoord(pick(Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}, g), w->dpi);
}

bool Win32Runtime::textFits(std::string_view window, std::string_view control, std::string_view text) {
    // Measured in the font it is drawn in, at the window's DPI, made or not.
    Window* w = b_->window(window);
    Control* c = b_->control(window, control);
    if (!w || !c) return unknown(window, control), true;
    const HFONT font = b_->font(c->desc.font, w->dpi);
    const LONG room = scaleCoord(c->desc.rect.width, w->dpi) - scaleCoord(4, w->dpi);
    // The backend's fonts are kept for good: a handle stands for one font.
    const auto known = std::find_if(measured_.begin(), measured_.end(),
                                    [&](const Measured& m) { return m.font == font && m.text == text; });
    if (known != measured_.end()) return known->width <= room;
    HDC dc = GetDC(nullptr);
    if (!dc) return true;
    const HGDIOBJ old = SelectObject(dc, font);
    const std::wstring wide = widen(text);
    SIZE size{};
    const bool measured = GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size) != FALSE;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (!measured) return true;
    // A few: a line may be tried long, then short.
    constexpr size_t kKept = 4;
    if (measured_.size() == kKept) measured_.erase(measured_.begin());
    measured_.push_back({font, std::string(text), size.cx});
    return size.cx <= room;
}

void Win32Runtime::setGeometry(std::string_view window, std::string_view control, Geometry g, int value) {
    if (!control.empty()) {
        Control* c = b_->control(window, control);
        if (!c) return unknown(window, control);
        // A control already there is left alone.
        if (pick(c->desc.rect, g) == value && c->hwnd) return;
        b_->pictureChanging(*c);
        put(c->desc.rect, g, value);
        b_->realize(*c);  // moved, perhaps into sight
        if (!c->hwnd) return;
        // Placed by the one rounding rule, as when it was built.
        const Rect at = b_->deviceRect(*c);
        SetWindowPos(c->hwnd, nullptr, at.left, at.top, std::max(at.width, 0), std::max(at.height, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (c->desc.kind == ControlKind::Tab) b_->placePages(*c);
        tellOpeners(*c);
        return;
    }
    Window* w = b_->window(window);
    if (!w) return;
    const RECT r = placeOf(w->hwnd, true);
    Rect now{r.left, r.top, r.right - r.left, r.bottom - r.top};
    // Only the written side moves; the others keep their device pixels exactly.
    put(now, g, w->px(value));
    const UINT keep = (g == Geometry::Left || g == Geometry::Top) ? SWP_NOSIZE : SWP_NOMOVE;
    SetWindowPos(w->hwnd, nullptr, now.left, now.top, std::max(now.width, 0), std::max(now.height, 0),
                 keep | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- windows -----------------------------------------------------------------

void Win32Runtime::loadStartupWindow(const WindowDesc& desc) {
    auto w = b_->build(desc, true);
    b_->setStartup(w);
    if (w->hwnd) b_->finishCreation(*w);
}

void Win32Runtime::loadModal(const WindowDesc& desc) {
    auto w = b_->build(desc);
    if (!w->hwnd) return;
    b_->finishCreation(*w);
    // Other windows stay usable and keep ticking; this call returns when the
    // window is gone, also when its created handler destroyed it already.
    b_->runModalLoop(*w);
}

void Win32Runtime::openWindow(const WindowDesc& desc) {
    auto w = b_->build(desc);
    if (w->hwnd) b_->finishCreation(*w);
}

void Win32Runtime::destroyWindow(std::string_view window) {
    Window* w = b_->window(window);
    if (!w || !w->hwnd || w->destroying) return;
    // Asked whether it may close first, as on a close request; the answer does not stop it.
    auto keep = w->shared_from_this();
    b_->fire(w->desc.onCloseQuery);
    b_->destroy(*w);
}

bool Win32Runtime::windowExists(std::string_view window) { return b_->window(window) != nullptr; }

void Win32Runtime::enableDrag(std::string_view window) {
    if (Window* w = b_->window(window)) w->drag = true;
}

NativeHandle Win32Runtime::nativeHandle(std::string_view window) {
    Window* w = b_->window(window);
    return w ? reinterpret_cast<NativeHandle>(w->hwnd) : 0;
}

Rect Win32Runtime::workAreaNear(int left, int top) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HMONITOR m = MonitorFromPoint(POINT{b_->px(left), b_->px(top)}, MONITOR_DEFAULTTONEAREST);
    if (!m || !GetMonitorInfoW(m, &mi)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &mi.rcWork, 0);
    const RECT& r = mi.rcWork;
    return {b_->dip(r.left), b_->dip(r.top), b_->dip(r.right - r.left), b_->dip(r.bottom - r.top)};
}

void Win32Runtime::runMessageLoop() { b_->runMainLoop(); }

void Win32Runtime::exitProcess(int code) { ExitProcess(static_cast<UINT>(code)); }

// ---- readers and session keys ------------------------------------------------

void Win32Runtime::announce(std::string_view window, std::string_view control) {
    Window* w = b_->window(window);
    if (!w) return;
    if (control.empty()) return b_->announce(*w, nullptr);
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control);
    b_->announce(*w, c);
}

void Win32Runtime::alert(std::string_view window, std::string_view control) {
    Window* w = b_->window(window);
    if (!w || !w->hwnd) return;
    HWND h = w->hwnd;
    Control* c = nullptr;
    if (!control.empty()) {
        c = b_->control(window, control);
        if (!c) return unknown(window, control);
        h = c->hwnd;
    }
    // Also for a control out of view: its name changes were counted all the same.
    b_->alerted(*w, c);
    if (!h || (c && !win32::inView(h, w->hwnd)) || !IsWindowVisible(h)) return;
    NotifyWinEvent(EVENT_SYSTEM_ALERT, h, OBJID_CLIENT, CHILDID_SELF);
}

bool Win32Runtime::holdHotKey(std::string_view window, std::string_view control, HotKey key) {
    Control* c = b_->control(window, control);
    if (!c) return unknown(window, control), false;
    return b_->holdHotKey(*c, key);
}

void Win32Runtime::releaseHotKeys(std::string_view window) {
    if (Window* w = b_->window(window)) b_->releaseHotKeys(*w);
}

// ---- the notification area -------------------------------------------------

win32::NotificationArea& Win32Runtime::notificationArea() {
    addWaitingTrayIcon();
    if (!tray_) tray_ = std::make_unique<win32::NotificationArea>(*b_);
    return *tray_;
}

void Win32Runtime::addWaitingTrayIcon() {
    if (!waitingIcon_) return;
    const WaitingIcon icon = std::move(*waitingIcon_);
    waitingIcon_.reset();
    notificationArea().set(icon.window, icon.icon, icon.tooltip);
}

void Win32Runtime::setTrayIcon(std::string_view window, std::string_view icon, std::string_view tooltip) {
    // The shell's answer takes tens of milliseconds: the window shows first. Anything else
    // asked of the icon meanwhile adds it at once.
    if (!b_->idleSeen() && (!waitingIcon_ || waitingIcon_->window == window)) {
        if (!waitingIcon_) b_->whenFirstIdle([this] { addWaitingTrayIcon(); });
        waitingIcon_ = WaitingIcon{std::string(window), std::string(icon), std::string(tooltip)};
        return;
    }
    notificationArea().set(window, icon, tooltip);
}

void Win32Runtime::removeTrayIcon(std::string_view window) {
    if (waitingIcon_ && waitingIcon_->window == window) return waitingIcon_.reset();
    if (tray_) tray_->remove(window);
}

void Win32Runtime::setTrayTooltip(std::string_view window, std::string_view tooltip) {
    if (waitingIcon_ && waitingIcon_->window == window) {
        waitingIcon_->tooltip = std::string(tooltip);  // added with it
        return;
    }
    if (tray_) tray_->setTooltip(window, tooltip);
}

void Win32Runtime::showTrayBalloon(std::string_view window, std::string_view title, std::string_view text,
                                   Handler onClick) {
    addWaitingTrayIcon();
    if (tray_) tray_->balloon(window, title, text, std::move(onClick));
}

void Win32Runtime::popUpMenu(std::string_view window, const MenuDesc& menu) { notificationArea().popUp(window, menu); }

// ---- orders between copies ---------------------------------------------------

std::vector<std::string> Win32Runtime::arguments() { return win32::commandLineArguments(); }

void Win32Runtime::acceptOrders(std::function<std::string(std::string_view)> handler, std::function<void(bool)> held) {
    orders_.reset();
    if (!handler) return;
    // Through the same guard as every other event: nothing unwinds into the system.
    orders_ = std::make_unique<win32::OrdersServer>(
        [this, handler](std::string_view text) {
            std::string answer;
            b_->fire([&] { answer = handler(text); });
            return answer;
        },
        [this, held](bool ours) {
            if (held) b_->fire([&] { held(ours); });
        });
}

CopyReply Win32Runtime::sendToRunningCopy(std::string_view text, int timeoutMs, std::string_view instanceObject) {
    return win32::sendOrders(text, timeoutMs, instanceObject);
}

bool Win32Runtime::startDetachedCopy(const std::vector<std::string>& args) { return win32::startDetachedCopy(args); }

bool Win32Runtime::printToParentConsole(std::string_view text) { return win32::printToParentConsole(text); }

} // namespace oravix
