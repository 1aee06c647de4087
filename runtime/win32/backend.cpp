#include "runtime/win32/backend.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

#include "runtime/access_keys.h"
#include "runtime/edit_rules.h"
#include "runtime/win32/accessible.h"
#include "runtime/win32/contrast.h"
#include "runtime/win32/kind_rows.h"
#include "runtime/win32/text.h"
#include "runtime/win32/wakeup.h"
#include "runtime/win32/window_class.h"

namespace oravix::win32 {

std::wstring windowText(HWND h) {
    const int n = GetWindowTextLengthW(h);
    if (n <= 0) return {};
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), n + 1)));
    return s;
}

std::wstring windowTextOf(const WindowDesc& d) { return widen(d.caption.empty() ? d.title : d.caption); }

namespace {
// The page of its tab control a control is on (the first for a page out of range).
int pageOf(const Control& c) {
    const size_t n = c.parent ? std::max<size_t>(c.parent->desc.pages.size(), 1) : 1;
    return c.desc.page >= 0 && static_cast<size_t>(c.desc.page) < n ? c.desc.page : 0;
}
} // namespace

HBRUSH Control::brushFor(COLORREF c) {
    if (!brush || brushColor != c) {
        brush.reset(CreateSolidBrush(c));
        brushColor = c;
    }
    return brush.get();
}

Backend::Backend(HINSTANCE instance) : instance_(instance), assets_(instance) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    {
        WindowDc screen(nullptr);
        if (screen.get()) dpi_ = std::max(96, GetDeviceCaps(screen.get(), LOGPIXELSY));
    }
    registerControlClasses(instance_);
}

Backend::~Backend() {
    shuttingDown_ = true;
    // Copy: each destruction removes its window from the list.
    auto all = windows_;
    for (auto& w : all)
        if (w->hwnd) DestroyWindow(w->hwnd);
    windows_.clear();
    for (auto& [cls, brush] : classes_) UnregisterClassW(cls.c_str(), instance_);
    unregisterControlClasses(instance_);
}

int Backend::dpiAt(POINT pt) const {
    // GetDpiForMonitor lives in shcore.dll, which Windows 8.1 and later have.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpi = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        const FARPROC p = shcore ? GetProcAddress(shcore, "GetDpiForMonitor") : nullptr;
        return reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void (*)()>(p));
    }();
    UINT x = 0, y = 0;
    if (getDpi && SUCCEEDED(getDpi(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && y)
        return static_cast<int>(y);
    return dpi_;
}

HFONT Backend::font(const std::optional<Font>& f, int dpi) {
    std::wstring key = (f ? widen(f->face) + L'|' + std::to_wstring(f->heightPx) + (f->underline ? L"|u" : L"") : L"") +
                       L'@' + std::to_wstring(dpi);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    if (!f) {
        // The dialog font of Chinese Windows, 宋体 9 pt at the window's DPI: its half-width
        // spaces are what the texts' leading blanks were measured in (the title clears its icon).
        OwnedFont made(CreateFontW(-fontHeightAt(12, dpi), 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
        if (!made) {
            LOGFONTW lf{};
            GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
            lf.lfHeight = -fontHeightAt(12, dpi);
            made.reset(CreateFontIndirectW(&lf));
        }
        HFONT h = made ? made.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        if (made) fonts_.emplace(std::move(key), std::move(made));
        return h;
    }
    LOGFONTW lf{};
    lf.lfHeight = -fontHeightAt(f->heightPx, dpi);
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = f->underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    std::wstring face = widen(f->face);
    face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    OwnedFont made(CreateFontIndirectW(&lf));
    HFONT h = made ? made.get() : font(std::nullopt, dpi);
    if (made) fonts_.emplace(std::move(key), std::move(made));
    return h;
}

void Backend::fire(const Handler& h) {
    if (!h || shuttingDown_) return;
    Handler run = h;
    // An exception must not unwind through the system's window procedures.
    try {
        run();
    } catch (const std::exception& e) {
        OutputDebugStringW((L"Oravix: handler failed: " + widen(e.what()) + L"\n").c_str());
    } catch (...) {
        OutputDebugStringW(L"Oravix: handler failed\n");
    }
}

void Backend::registerWindowClass(const WindowDesc& desc, const std::wstring& cls) {
    if (classes_.count(cls)) return;
    const COLORREF bg = desc.background ? rgb(*desc.background) : GetSysColor(COLOR_BTNFACE);
    Brush brush(CreateSolidBrush(bg));
    if (registerClass({.name = cls.c_str(), .proc = topWindowProc, .instance = instance_, .background = brush.get(), .arrow = true}))
        classes_.emplace(cls, std::move(brush));
}

namespace {
// Readers from outside (accessibility tools, the tests' probe) find a window by its name.
void tagWithName(HWND h, GlobalAtom& atom, const std::string& name) {
    atom.reset(GlobalAddAtomW(widen(name).c_str()));
    SetPropW(h, kNameProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom.get())));
}

// A record for each control of the description, tied to the container it names.
void addRecords(Window& w) {
    for (const auto& cd : w.desc.controls) {
        auto c = std::make_unique<Control>();
        c->desc = cd;
        c->window = &w;
        w.byName.emplace(cd.name, c.get());
        w.controls.push_back(std::move(c));
    }
    for (auto& c : w.controls) {
        if (c->desc.parent.empty()) continue;
        auto it = w.byName.find(c->desc.parent);
        if (it != w.byName.end() && it->second != c.get()) c->parent = it->second;
        else OutputDebugStringW((L"Oravix: unknown parent " + widen(c->desc.parent) + L"\n").c_str());
    }
}

// Containers first, whatever the stacking order lists.
std::vector<size_t> creationOrder(const Window& w) {
    auto depth = [](const Control* c) {
        int d = 0;
        for (const Control* p = c->parent; p && d < 64; p = p->parent) ++d;
        return d;
    };
    std::vector<std::pair<int, size_t>> order;
    for (size_t i = 0; i < w.controls.size(); ++i) order.emplace_back(depth(w.controls[i].get()), i);
    std::stable_sort(order.begin(), order.end());
    std::vector<size_t> out;
    for (auto [d, i] : order) out.push_back(i);
    return out;
}

// What is out of sight is made later, when it is shown or once the window is on
// screen and the program idle: the first picture comes that much sooner. Out of
// sight: hidden, on a page not shown, outside the window (a drop-down panel waits
// below it), or inside any of these.
bool outOfSight(const Control& c, int width, int height) {
    if (!c.hasFace()) return false;
    for (const Control* x = &c; x; x = x->parent) {
        if (!x->desc.visible) return true;
        if (x->parent && x->parent->desc.kind == ControlKind::Tab && pageOf(*x) != x->parent->currentPage) return true;
        const Rect& r = x->desc.rect;
        if (!x->parent && (r.left >= width || r.top >= height || r.left + r.width <= 0 || r.top + r.height <= 0))
            return true;
    }
    return false;
}

bool outOfSight(const Window& w, const Control& c) { return outOfSight(c, w.desc.rect.width, w.desc.rect.height); }

// Wholly under a picture shown above it (the start-up picture): nothing of it can be
// seen until that picture goes, so it need not be there for the first paint.
bool underPicture(const Window& w, const Control& c) {
    int x = 0, y = 0, depth = 0;
    const Control* top = &c;
    for (const Control* p = c.parent; p && depth < 64; p = p->parent, ++depth) {
        x += p->desc.rect.left;
        y += p->desc.rect.top;
        top = p;
    }
    const Rect r{x + c.desc.rect.left, y + c.desc.rect.top, c.desc.rect.width, c.desc.rect.height};
    for (const auto& pic : w.controls) {
        if (pic.get() == top) return false;  // the rest lie below it in the stack
        if (pic->parent || pic->desc.kind != ControlKind::Picture || !pic->hwnd || !pic->desc.visible) continue;
        const Rect& p = pic->desc.rect;
        if (r.left >= p.left && r.top >= p.top && r.left + r.width <= p.left + p.width && r.top + r.height <= p.top + p.height)
            return true;
    }
    return false;
}
} // namespace

bool Backend::createTopWindow(Window& w) {
    const WindowDesc& desc = w.desc;
    const std::wstring cls = L"Oravix." + widen(desc.name);
    registerWindowClass(desc, cls);
    const DWORD style = WS_CLIPCHILDREN | (desc.borderless ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    // Placed at the system's DPI first; once the window knows its monitor, at that one's.
    w.dpi = dpi_;
    const Rect at = scaleWindowRect(desc.rect, w.dpi);
    // A floating window stays above the others and out of the taskbar, and a click does not activate it.
    const DWORD ex = desc.floating ? WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW : 0;
    // Every other window is the start-up window's dialog: owned by it, it gives the activation back to it.
    const HWND main = startupHwnd();
    const HWND owner = desc.floating ? nullptr : main;
    CreateWindowExW(ex, cls.c_str(), windowTextOf(desc).c_str(), style, at.left, at.top, at.width, at.height, owner,
                    nullptr, instance_, &w);
    if (!w.hwnd) return false;
    if (const int own = static_cast<int>(GetDpiForWindow(w.hwnd)); own > 0 && own != w.dpi) {
        w.dpi = own;
        const Rect size = scaleWindowRect(desc.rect, own);
        SetWindowPos(w.hwnd, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

std::shared_ptr<Window> Backend::build(const WindowDesc& desc, bool late) {
    auto w = std::make_shared<Window>();
    w->desc = desc;
    w->backend = this;
    windows_.push_back(w);
    if (!createTopWindow(*w)) {
        forget(*w);
        return w;
    }
    tagWithName(w->hwnd, w->nameAtom, desc.name);
    setWindowIcons(*w);

    addRecords(*w);
    // A late window is placed and sized by its created handler: what it shows is known after it.
    w->late = late;
    for (size_t i : creationOrder(*w)) {
        Control& c = *w->controls[i];
        // Ids above IDOK and IDCANCEL: Enter and Escape in a window must not pass for a click of a control.
        c.id = static_cast<int>(i) + kFirstControlId;
        c.deferred = outOfSight(*w, c) || (late && c.hasFace());
        if (c.deferred) w->deferred = true;
        else createControl(*w, c, c.desc.visible);
    }
    // Readers from outside can tell a window that is still to be completed.
    if (w->deferred) SetPropW(w->hwnd, kUnfinishedProp, reinterpret_cast<HANDLE>(1));
    for (auto& c : w->controls)
        if (c->hwnd) placeInStack(*w, *c);
    startTimers(*w);
    return w;
}

void Backend::startTimers(Window& w) {
    UINT_PTR nextTimer = 1;
    for (auto& c : w.controls) {
        if (c->desc.kind != ControlKind::Timer) continue;
        c->timerId = nextTimer++;
        w.timers.emplace(c->timerId, c.get());
        startTimer(*c);
    }
}

void Backend::realize(Control& c) {
    if (!c.deferred) return;
    if (c.parent && c.parent->deferred) return realize(*c.parent);
    // Made hidden with all it holds, then shown at once: never half a picture.
    createTree(*c.window, c, false);
    if (c.hwnd && c.desc.visible) ShowWindow(c.hwnd, SW_SHOWNA);
}

void Backend::createTree(Window& w, Control& c, bool shown) {
    c.deferred = false;
    createControl(w, c, shown);
    if (c.hwnd) placeInStack(w, c);
    for (auto& x : w.controls)
        if (x->deferred && x->parent == &c) createTree(w, *x, x->desc.visible);
}

// Stacking order among siblings: listed topmost first.
void Backend::placeInStack(Window& w, Control& c) {
    const HWND parent = parentHwnd(w, c);
    HWND after = HWND_TOP;
    for (auto& x : w.controls) {
        if (x.get() == &c) break;
        if (x->hwnd && parentHwnd(w, *x) == parent) after = x->hwnd;
    }
    // Most are in place already, as they were made: a move costs a trip to the server and its messages.
    const HWND above = GetWindow(c.hwnd, GW_HWNDPREV);
    if (after == HWND_TOP ? !above : above == after) return;
    SetWindowPos(c.hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Once nothing is queued (under Wine, a look that finds the queue empty also puts
// what was drawn on the screen), the controls every window left for later are made.
void Backend::whenIdle() {
    if (atFirstIdle_.empty() && std::none_of(windows_.begin(), windows_.end(), [](const auto& w) { return w->deferred; }))
        return;
    MSG m;
    if (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) return;
    idleSeen_ = true;
    for (auto jobs = std::move(atFirstIdle_); auto& job : jobs) job();
    atFirstIdle_.clear();
    for (auto& w : windows_)
        if (w->deferred) complete(*w);
}

void Backend::complete(Window& w) {
    w.deferred = false;
    w.covered = false;
    for (auto& c : w.controls) realize(*c);
    RemovePropW(w.hwnd, kUnfinishedProp);
}

// After a late window's created handler: made now is what the first paint shows,
// at the window's size and with the pictures as that handler left them.
void Backend::makeInSight(Window& w) {
    w.late = false;
    RECT wr{};
    GetWindowRect(w.hwnd, &wr);
    const int width = unscaleCoord(wr.right - wr.left, w.dpi), height = unscaleCoord(wr.bottom - wr.top, w.dpi);
    // The focus goes to a window at once: those that may take it are made whatever covers them.
    std::vector<const Control*> needed;
    for (const std::string& name : {w.desc.initialFocus, w.desc.defaultButton})
        if (const auto it = w.byName.find(name); it != w.byName.end())
            for (const Control* x = it->second; x; x = x->parent) needed.push_back(x);
    for (size_t i : creationOrder(w)) {
        Control& c = *w.controls[i];
        if (!c.deferred || (c.parent && c.parent->deferred) || outOfSight(c, width, height)) continue;
        if (std::find(needed.begin(), needed.end(), &c) == needed.end() && underPicture(w, c)) {
            w.covered = true;
            continue;
        }
        c.deferred = false;
        createControl(w, c, c.desc.visible);
    }
    for (auto& c : w.controls)
        if (c->hwnd) placeInStack(w, *c);
    w.deferred = std::any_of(w.controls.begin(), w.controls.end(), [](const auto& c) { return c->deferred; });
    if (!w.deferred) RemovePropW(w.hwnd, kUnfinishedProp);
}

void Backend::setWindowIcons(Window& w) {
    if (const Picture* icon = assets_.picture(w.desc.icon, w.dpi)) {
        const auto dpi = static_cast<UINT>(w.dpi);
        SendMessageW(w.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon->icon(GetSystemMetricsForDpi(SM_CXSMICON, dpi))));
        SendMessageW(w.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon->icon(GetSystemMetricsForDpi(SM_CXICON, dpi))));
    }
}

Rect Backend::deviceRect(const Control& c) const {
    int x = 0, y = 0, depth = 0;
    for (const Control* p = c.parent; p && depth < 64; p = p->parent, ++depth) {
        x += p->desc.rect.left;
        y += p->desc.rect.top;
    }
    return scaleRect(c.desc.rect, x, y, c.window->dpi);
}

void Backend::changeDpi(Window& w, int dpi, const RECT& suggested) {
    if (!w.hwnd || dpi <= 0) return;
    w.dpi = dpi;
    SetWindowPos(w.hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Each control is placed in its parent's client area, so the order does not matter.
    for (auto& c : w.controls) {
        c->font = font(c->desc.font, dpi);
        if (!c->hwnd) continue;
        const Rect r = deviceRect(*c);
        SetWindowPos(c->hwnd, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        SendMessageW(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c->font), FALSE);
        if (const auto rescaled = win32Kind(c->desc.kind).rescaled) rescaled(w, *c);
    }
    setWindowIcons(w);
    // Pictures are chosen by the window's DPI as they are drawn.
    RedrawWindow(w.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

HWND Backend::parentHwnd(Window& w, const Control& c) const {
    const Control* p = c.parent;
    while (p && !p->hwnd) p = p->parent;  // a faceless "container" adds nothing
    if (!p) return w.hwnd;
    if (p->desc.kind == ControlKind::Tab && !p->pages.empty()) return p->pages[static_cast<size_t>(pageOf(c))];
    return p->hwnd;
}

void Backend::createControl(Window& w, Control& c, bool shown) {
    const ControlDesc& d = c.desc;
    const Win32Kind& kind = win32Kind(d.kind);
    c.font = font(d.font, w.dpi);
    if (!kind.windowClass) {
        if (kind.made) kind.made(*this, w, c);
        return;
    }
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (shown ? WS_VISIBLE : 0) | (d.enabled ? 0 : WS_DISABLED) | kind.style |
                  (d.tabStop && traitsOf(d.kind).takesFocus ? WS_TABSTOP : 0);
    DWORD ex = kind.exStyle;
    if (kind.styleOf) kind.styleOf(d, style, ex);
    c.programWrite = true;
    const Rect at = deviceRect(c);
    c.hwnd = CreateWindowExW(ex, kind.windowClass, kind.textOnceMade ? L"" : widen(d.text).c_str(), style, at.left, at.top,
                             at.width, at.height, parentHwnd(w, c), reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                             instance_, &c);
    c.programWrite = false;
    if (!c.hwnd) return;
    ++w.layout;  // placed and perhaps shown before its procedure hears of it
    byHwnd_[c.hwnd] = &c;
    tagWithName(c.hwnd, c.nameAtom, d.name);
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
    if (kind.subclass) SetWindowSubclass(c.hwnd, kind.subclass, 1, reinterpret_cast<DWORD_PTR>(&c));
    if (kind.made) kind.made(*this, w, c);
}

// Pages cover the tab control above its strip of captions along the bottom edge.
void Backend::placePages(Control& tab) {
    RECT rc{};
    GetClientRect(tab.hwnd, &rc);
    const int h = std::max<int>(0, rc.bottom - tab.window->px(20));
    for (HWND p : tab.pages) SetWindowPos(p, nullptr, 0, 0, rc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Backend::setPage(Control& tab, int index) {
    if (index < 0 || static_cast<size_t>(index) >= tab.pages.size() || index == tab.currentPage) return;
    for (auto& c : tab.window->controls)
        if (c->deferred && c->parent == &tab && pageOf(*c) == index) realize(*c);
    SendMessageW(tab.hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowWindow(tab.pages[static_cast<size_t>(index)], SW_SHOWNA);
    ShowWindow(tab.pages[static_cast<size_t>(tab.currentPage)], SW_HIDE);
    tab.currentPage = index;
}

void Backend::finishCreation(Window& w) {
    auto keep = w.weak_from_this().lock();
    w.showPending = true;
    fire(w.desc.onCreated);
    if (w.hwnd && w.late) makeInSight(w);
    if (w.hwnd && w.showPending && w.desc.floating) {
        ShowWindow(w.hwnd, SW_SHOWNOACTIVATE);  // the focus stays where the user types
        UpdateWindow(w.hwnd);
        // Nothing moves the focus to it, so a screen reader hears of it this way.
        NotifyWinEvent(EVENT_SYSTEM_ALERT, w.hwnd, OBJID_CLIENT, CHILDID_SELF);
    } else if (w.hwnd && w.showPending) {
        w.showPending = false;
        ShowWindow(w.hwnd, SW_SHOW);
        UpdateWindow(w.hwnd);
        const auto first = w.byName.find(w.desc.initialFocus);
        if (Control* f = first != w.byName.end() ? first->second : defaultButton(w); f && f->hwnd) SetFocus(f->hwnd);
    }
    w.showPending = false;
}

void Backend::runModalLoop(Window& w) {
    for (auto& other : windows_)
        if (other.get() != &w && other->hwnd && !other->desc.floating && IsWindowEnabled(other->hwnd)) {
            EnableWindow(other->hwnd, FALSE);
            w.disabledByModal.push_back(other);
        }
    // Whatever way the loop ends; normally destroy() has done it already.
    struct Reenable {
        std::vector<std::weak_ptr<Window>> windows;
        ~Reenable() {
            for (auto& weak : windows)
                if (auto other = weak.lock(); other && other->hwnd && !IsWindowEnabled(other->hwnd))
                    EnableWindow(other->hwnd, TRUE);
        }
    } reenable{w.disabledByModal};

    const OwnLoop own;  // waits on the orders itself, also when opened from a system loop's guard
    MSG m;
    while (w.hwnd) {
        whenIdle();
        // A message the system could not deliver (Wine fails a huge WM_COPYDATA so)
        // is not taken, and is no request to end.
        if (!takeMessage(m)) continue;
        if (m.message == WM_QUIT) {
            // The outer loop must see the quit request too.
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        const SystemLoop maybe(mayEnterSystemLoop(m));
        dispatch(m);
    }
}

void Backend::destroy(Window& w) {
    if (!w.hwnd || w.destroying) return;
    auto keep = w.weak_from_this().lock();
    const bool active = GetActiveWindow() == w.hwnd;
    // Enabled while this one is still there: the system then hands the activation to the owner.
    for (auto& weak : w.disabledByModal)
        if (auto other = weak.lock(); other && other->hwnd) EnableWindow(other->hwnd, TRUE);
    w.disabledByModal.clear();
    const HWND owner = GetWindow(w.hwnd, GW_OWNER);
    DestroyWindow(w.hwnd);
    if (active && owner && IsWindow(owner) && IsWindowVisible(owner) && IsWindowEnabled(owner)) {
        if (GetActiveWindow() != owner) SetActiveWindow(owner);
        // Under Wine the X server's input focus can be left on the root once the dialog's
        // own X window is gone, and keys then reach nobody: set once more when that is over.
        PostMessageW(owner, kRefocusMessage, 0, 0);
    }
}

bool Backend::activated(Window& w, bool active) {
    const HWND focus = GetFocus();
    if (!active) {
        if (w.focusBeforeKey) w.lastFocus = w.focusBeforeKey;
        else if (focus && IsChild(w.hwnd, focus)) w.lastFocus = focus;
        return false;
    }
    if (!w.lastFocus) return false;
    HWND target = w.lastFocus;
    if (!(target && IsWindow(target) && IsChild(w.hwnd, target) && IsWindowVisible(target) && IsWindowEnabled(target))) {
        const auto stops = tabStops(w);
        target = stops.empty() ? nullptr : stops.front()->hwnd;
    }
    if (!target) return false;
    SetFocus(target);
    return true;
}

namespace {
bool withinReach(HWND h, HWND top);
} // namespace

void Backend::handOnFocus(Control& c) {
    const HWND focus = GetFocus();
    if (!c.hwnd || !focus || !(focus == c.hwnd || IsChild(c.hwnd, focus))) return;
    Window& w = *c.window;
    auto usable = [&](const Control* x) {
        return x->hwnd && x->hwnd != c.hwnd && !IsChild(c.hwnd, x->hwnd);
    };
    // A panel that closes with the keys in it gives them back to where they came from.
    const bool panel = std::any_of(w.controls.begin(), w.controls.end(),
                                   [&](const auto& o) { return o->desc.accPopup == c.desc.name; });
    if (const HWND back = panel ? std::exchange(w.focusBeforePanel, nullptr) : nullptr;
        back && IsWindow(back) && back != c.hwnd && !IsChild(c.hwnd, back) && IsChild(w.hwnd, back) &&
        withinReach(back, w.hwnd)) {
        SetFocus(back);
        return;
    }
    const std::vector<Control*> stops = tabStops(w);
    Control* heir = nullptr;
    if (auto it = w.byName.find(c.desc.focusHeir); it != w.byName.end() &&
        std::find(stops.begin(), stops.end(), it->second) != stops.end() && usable(it->second))
        heir = it->second;
    if (!heir) {
        // The next Tab stop after it, going round.
        const auto at = std::find_if(stops.begin(), stops.end(),
                                     [&](const Control* x) { return x == &c || IsChild(c.hwnd, x->hwnd); });
        const size_t n = stops.size(), from = at == stops.end() ? 0 : static_cast<size_t>(at - stops.begin());
        for (size_t i = 1; i <= n && !heir; ++i)
            if (usable(stops[(from + i) % n])) heir = stops[(from + i) % n];
    }
    // Nothing left to take it: the window itself keeps the keys.
    SetFocus(heir ? heir->hwnd : w.hwnd);
}

void Backend::runMainLoop() {
    MSG m;
    while (startupHwnd()) {
        whenIdle();
        if (!takeMessage(m)) continue;
        if (m.message == WM_QUIT) return;  // only a real WM_QUIT ends the program
        const SystemLoop maybe(mayEnterSystemLoop(m));
        dispatch(m);
    }
}

// Enter presses the window's default button (or the button that has the focus)
// and Escape its cancel button. A held key presses once: its repeats would
// otherwise go on to close the box that opens next.
bool Backend::dialogKey(const MSG& m, Window& w) {
    if (m.message == WM_KEYDOWN && radioArrow(m, w)) return true;
    if (m.message != WM_KEYDOWN || (m.wParam != VK_RETURN && m.wParam != VK_ESCAPE)) return false;
    const bool enter = m.wParam == VK_RETURN;
    const auto named = w.byName.find(enter ? w.desc.defaultButton : w.desc.cancelButton);
    if (named == w.byName.end()) return false;
    Control* target = named->second;
    if (Control* focus = fromHwnd(GetFocus()); enter && focus && focus->window == &w) {
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(focus->hwnd, GWL_STYLE));
        // A text the user writes keeps its line breaks.
        if (focus->desc.kind == ControlKind::Edit && (style & ES_MULTILINE) && !(style & ES_READONLY)) return false;
        if (traitsOf(focus->desc.kind).push) target = focus;
    }
    if (m.lParam & (1 << 30)) return true;
    if (target->hwnd && IsWindowVisible(target->hwnd) && IsWindowEnabled(target->hwnd)) {
        auto keep = w.weak_from_this().lock();
        fire(target->desc.onClick);
    }
    return true;
}

// The arrow keys move the choice within a group of radio buttons, as in a dialog box.
bool Backend::radioArrow(const MSG& m, Window& w) {
    const bool back = m.wParam == VK_UP || m.wParam == VK_LEFT;
    if (!back && m.wParam != VK_DOWN && m.wParam != VK_RIGHT) return false;
    Control* focus = fromHwnd(GetFocus());
    if (!focus || focus->window != &w || traitsOf(focus->desc.kind).choice != Choice::OneOfGroup) return false;
    std::vector<Control*> group;
    for (auto& c : w.controls)
        if (c->desc.kind == focus->desc.kind && c->parent == focus->parent && c->desc.page == focus->desc.page &&
            c->hwnd && IsWindowVisible(c->hwnd) && IsWindowEnabled(c->hwnd))
            group.push_back(c.get());
    const auto at = std::find(group.begin(), group.end(), focus);
    if (group.size() < 2 || at == group.end()) return true;
    const size_t i = static_cast<size_t>(at - group.begin());
    Control* next = group[(i + (back ? group.size() - 1 : 1)) % group.size()];
    SetFocus(next->hwnd);
    buttonClicked(*next);
    return true;
}

void Backend::dispatch(MSG& m) {
    // Keys and the pointer find every control there: what lay under a picture is made first.
    if (m.hwnd && ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
                   (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                   (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))) {
        const HWND top = GetAncestor(m.hwnd, GA_ROOT);
        for (const auto& w : windows_)
            if (w->hwnd == top && w->covered) {
                auto keep = w;
                complete(*keep);
                break;
            }
    }
    // Keys move between fields as in a dialog box: Tab, Shift+Tab, Space on a button.
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST && m.hwnd) {
        const HWND top = GetAncestor(m.hwnd, GA_ROOT);
        const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->hwnd == top; });
        if (it != windows_.end()) {
            auto keep = *it;
            if (m.message == WM_KEYDOWN && m.wParam == VK_TAB && !openPanel(*keep) &&
                !(SendMessageW(m.hwnd, WM_GETDLGCODE, m.wParam, reinterpret_cast<LPARAM>(&m)) &
                  (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
                moveFocus(*keep, GetKeyState(VK_SHIFT) < 0);
                return;
            }
            if (panelKey(m, *keep) || dialogKey(m, *keep) || accessKey(m, *keep) || IsDialogMessageW(top, &m)) return;
        }
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

Control* Backend::defaultButton(Window& w) {
    const auto it = w.byName.find(w.desc.defaultButton);
    return it != w.byName.end() && it->second->hwnd ? it->second : nullptr;
}

LRESULT Backend::defaultId(Window& w) {
    // A button that has the focus answers Enter itself, as in a dialog box.
    Control* d = fromHwnd(GetFocus());
    if (!(d && d->window == &w && traitsOf(d->desc.kind).push)) d = defaultButton(w);
    return d ? MAKELRESULT(GetDlgCtrlID(d->hwnd), DC_HASDEFID) : 0;
}

bool insideContainers(HWND h, HWND top, bool (*each)(HWND)) {
    RECT r{};
    GetWindowRect(h, &r);
    const POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    for (HWND p = h; p && p != top; p = GetParent(p)) {
        if (!each(p)) return false;
        const HWND parent = GetParent(p);
        RECT client{};
        GetClientRect(parent, &client);
        MapWindowPoints(parent, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
        if (!PtInRect(&client, mid)) return false;
    }
    return true;
}

namespace {
// Shown and enabled with all its containers, and its middle inside each of
// their client areas: the drop-down panels wait below the window's visible part.
bool withinReach(HWND h, HWND top) {
    return IsWindowVisible(h) && IsWindowEnabled(top) &&
           insideContainers(h, top, [](HWND p) { return IsWindowEnabled(p) != FALSE; });
}
} // namespace

// A marked letter presses the first control in reach that carries it, in the
// stacking order: an open drop-down panel lies over the menu bar, so its entries
// come before the menu bar's buttons. (The system's dialog keyboard would start
// from the focus and find whichever comes next.) Without Alt, a letter is text
// to a box that takes it. A letter that nothing in reach carries does nothing.
bool Backend::accessKey(const MSG& m, Window& w) {
    if (m.message != WM_SYSCHAR && m.message != WM_CHAR) return false;
    const std::string key(1, m.wParam < 0x80 ? static_cast<char>(m.wParam) : '\0');
    if (!accessLetter("&" + key)) return false;  // only letters and digits mark access keys
    if (m.message == WM_CHAR &&
        (SendMessageW(m.hwnd, WM_GETDLGCODE, m.wParam, reinterpret_cast<LPARAM>(&m)) &
         (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)))
        return false;
    for (auto& c : w.controls) {
        if (!c->hwnd || !traitsOf(c->desc.kind).takesAccessKey) continue;
        if (!sameAccessLetter(accessLetter(narrow(windowText(c->hwnd))), static_cast<unsigned>(m.wParam))) continue;
        if (!withinReach(c->hwnd, w.hwnd)) continue;
        if (m.lParam & (1 << 30)) return true;  // a held key presses once
        auto keep = w.weak_from_this().lock();
        Control* const open = openPanel(w);
        // The letter of the entry whose panel is open closes it, as a menu bar's does.
        if (open && c->desc.accPopup == open->desc.name) {
            closePanel(w, *open);
            return true;
        }
        // A press by its letter leaves the focus where the user was typing, also across
        // a dialog it opens (the button's click would take the focus to itself); from
        // inside an open panel, where the user was before it.
        HWND prior = GetFocus();
        if (open && prior && IsChild(open->hwnd, prior) && w.focusBeforePanel) prior = w.focusBeforePanel;
        const bool here = prior && IsChild(w.hwnd, prior);
        if (here) w.focusBeforeKey = prior;
        SendMessageW(c->hwnd, BM_CLICK, 0, 0);
        w.focusBeforeKey = nullptr;
        if (!w.hwnd || GetActiveWindow() != w.hwnd) return true;
        // A panel it opened takes the keys, its first entry the focus.
        if (Control* opened = openPanel(w); opened && opened != open && !c->desc.accPopup.empty()) {
            if (const auto entries = panelEntries(w, *opened); !entries.empty()) {
                w.focusBeforePanel = here ? prior : nullptr;
                focusInPanel(w, *entries.front());
                return true;
            }
        }
        if (here && IsWindow(prior) && IsWindowVisible(prior) && IsWindowEnabled(prior) && GetFocus() != prior)
            SetFocus(prior);
        return true;
    }
    // Nothing in reach carries it. The system's search would also find controls out
    // of view (the panels waiting below the window's visible part) and press them.
    return true;
}

std::vector<Control*> Backend::tabStops(Window& w) {
    std::vector<Control*> named, rest;
    for (const std::string& name : w.desc.tabOrder)
        if (auto it = w.byName.find(name); it != w.byName.end()) named.push_back(it->second);
    for (auto& c : w.controls)
        if (std::find(named.begin(), named.end(), c.get()) == named.end()) rest.push_back(c.get());
    auto unusable = [&](const Control* c) {
        return !(c->hwnd && c->desc.tabStop && traitsOf(c->desc.kind).takesFocus && withinReach(c->hwnd, w.hwnd));
    };
    std::erase_if(named, unusable);
    std::erase_if(rest, unusable);
    // The rest in reading order.
    auto place = [](const Control* c) {
        RECT r{};
        GetWindowRect(c->hwnd, &r);
        return std::pair{r.top, r.left};
    };
    std::stable_sort(rest.begin(), rest.end(), [&](const Control* a, const Control* b) { return place(a) < place(b); });
    named.insert(named.end(), rest.begin(), rest.end());
    return named;
}

void Backend::moveFocus(Window& w, bool backwards) {
    const std::vector<Control*> stops = tabStops(w);
    if (stops.empty()) return;
    const HWND focus = GetFocus();
    const auto at = std::find_if(stops.begin(), stops.end(),
                                 [&](const Control* c) { return c->hwnd == focus || IsChild(c->hwnd, focus); });
    const size_t n = stops.size();
    size_t next = backwards ? n - 1 : 0;
    if (at != stops.end()) next = (static_cast<size_t>(at - stops.begin()) + (backwards ? n - 1 : 1)) % n;
    if (!w.keyboardCues) {
        // From now on the focus shows, as it does in a dialog box once the keyboard is used.
        w.keyboardCues = true;
        SendMessageW(w.hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        if (Control* old = fromHwnd(focus)) InvalidateRect(old->hwnd, nullptr, FALSE);
    }
    const HWND target = stops[next]->hwnd;
    SetFocus(target);
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
}

bool Backend::pointerMoved(POINT p) {
    const bool moved = p.x != lastPointer_.x || p.y != lastPointer_.y;
    lastPointer_ = p;
    return moved;
}

Control* Backend::openPanel(Window& w) {
    for (auto& opener : w.controls) {
        if (opener->desc.accPopup.empty()) continue;
        const auto it = w.byName.find(opener->desc.accPopup);
        if (it != w.byName.end() && it->second->hwnd && withinReach(it->second->hwnd, w.hwnd)) return it->second;
    }
    return nullptr;
}

std::vector<Control*> Backend::panelEntries(Window& w, Control& panel) {
    std::vector<Control*> out = tabStops(w);
    std::erase_if(out, [&](const Control* c) { return !IsChild(panel.hwnd, c->hwnd); });
    return out;
}

void Backend::focusInPanel(Window& w, Control& entry) {
    if (!w.keyboardCues) {
        w.keyboardCues = true;
        SendMessageW(w.hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    }
    SetFocus(entry.hwnd);
}

void Backend::closePanel(Window& w, Control& panel) {
    panel.desc.visible = false;
    handOnFocus(panel);
    w.focusBeforePanel = nullptr;
    ShowWindow(panel.hwnd, SW_HIDE);
    for (auto& opener : w.controls)
        if (opener->hwnd && opener->desc.accPopup == panel.desc.name)
            NotifyWinEvent(EVENT_OBJECT_STATECHANGE, opener->hwnd, OBJID_CLIENT, CHILDID_SELF);
}

// While a panel is open the keys stay in it, as in a menu: Tab goes round its entries
// (from outside it, into it), so do the arrows within it, Enter and Space choose one,
// Escape closes it.
bool Backend::panelKey(const MSG& m, Window& w) {
    if (m.message != WM_KEYDOWN) return false;
    Control* panel = openPanel(w);
    if (!panel) return false;
    const HWND focus = GetFocus();
    const bool inside = focus && IsChild(panel->hwnd, focus);
    switch (m.wParam) {
    case VK_ESCAPE:
        if (!(m.lParam & (1 << 30))) closePanel(w, *panel);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
        // Typed where the user clicked after opening a panel with the pointer: the field's.
        if (!inside) return false;
        [[fallthrough]];
    case VK_TAB: {
        const auto entries = panelEntries(w, *panel);
        if (entries.empty()) return true;
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const Control* c) { return c->hwnd == focus; });
        const size_t n = entries.size();
        const bool back = m.wParam == VK_UP || (m.wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
        size_t next = back ? n - 1 : 0;
        if (m.wParam == VK_END) next = n - 1;
        else if (m.wParam != VK_HOME && at != entries.end())
            next = (static_cast<size_t>(at - entries.begin()) + (back ? n - 1 : 1)) % n;
        if (!inside && focus && IsChild(w.hwnd, focus)) w.focusBeforePanel = focus;
        focusInPanel(w, *entries[next]);
        return true;
    }
    case VK_RETURN:
    case VK_SPACE: {
        Control* entry = inside ? fromHwnd(focus) : nullptr;
        if (!entry) return false;
        if (m.lParam & (1 << 30)) return true;
        // Pressed as its letter presses it: a dialog it opens gives the focus back to
        // where the user was before the panel.
        auto keep = w.weak_from_this().lock();
        const HWND prior = w.focusBeforePanel;
        w.focusBeforeKey = prior;
        SendMessageW(entry->hwnd, BM_CLICK, 0, 0);
        w.focusBeforeKey = nullptr;
        if (w.hwnd && prior && IsWindow(prior) && GetActiveWindow() == w.hwnd && !openPanel(w) &&
            withinReach(prior, w.hwnd) && GetFocus() != prior)
            SetFocus(prior);
        return true;
    }
    default: return false;
    }
}

Window* Backend::window(std::string_view name) {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->hwnd && (*it)->desc.name == name) return it->get();
    return nullptr;
}

Window* Backend::windowOf(HWND top) {
    for (auto& w : windows_)
        if (w->hwnd == top) return w.get();
    return nullptr;
}

Control* Backend::control(std::string_view window, std::string_view name) {
    Window* w = this->window(window);
    if (!w) return nullptr;
    auto it = w->byName.find(name);
    return it == w->byName.end() ? nullptr : it->second;
}

Control* Backend::fromHwnd(HWND h) {
    auto it = byHwnd_.find(h);
    return it == byHwnd_.end() ? nullptr : it->second;
}

HWND Backend::startupHwnd() const {
    auto w = startup_.lock();
    return w ? w->hwnd : nullptr;
}

void Backend::forget(Window& w) {
    releaseHotKeys(w);
    announced_.forget(w.desc.name + '\n');
    if (w.hwnd) {
        RemovePropW(w.hwnd, kNameProp);
        RemovePropW(w.hwnd, kUnfinishedProp);
    }
    w.nameAtom.reset();
    w.hwnd = nullptr;
    std::erase_if(windows_, [&](const std::shared_ptr<Window>& p) { return p.get() == &w; });
}

void Backend::forget(Control& c) {
    ++c.window->layout;
    byHwnd_.erase(c.hwnd);
    RemovePropW(c.hwnd, kNameProp);
    c.nameAtom.reset();
    c.hwnd = nullptr;
    c.pages.clear();
}

void Backend::startDrag(Window& w) {
    if (!w.hwnd) return;
    // As if the press had landed on a caption: the system moves the window.
    ReleaseCapture();
    SendMessageW(w.hwnd, WM_NCLBUTTONDOWN, HTCAPTION, static_cast<LPARAM>(GetMessagePos()));
}

namespace {
// From now to just after the wall clock's second turns, a period on from the current second.
UINT delayToNextSecond(int period) {
    constexpr UINT kAfterTheTurn = 30;  // ms: the new second shows even on a coarse clock
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return static_cast<UINT>(period) - st.wMilliseconds + kAfterTheTurn;
}
} // namespace

namespace {
constexpr LONGLONG kSlack = 40;  // ms a system timer's next tick may be off its aim before it is set again

bool onSecondClock(const Control& c) { return c.desc.onTheSecond && c.desc.period == 1000; }

// Sets the system timer again if its next tick, `delay` from now, would be off the
// aim; it then repeats at the period. Returns the period it repeats at now.
UINT aim(HWND h, UINT_PTR id, UINT repeat, UINT delay, UINT period, bool force) {
    const LONGLONG off = static_cast<LONGLONG>(repeat) - static_cast<LONGLONG>(delay);
    if (!force && repeat == period && off <= kSlack && off >= -kSlack) return repeat;
    // Aimed at the due time; the tick after that is set back to the period.
    const UINT next = std::abs(static_cast<LONGLONG>(delay) - static_cast<LONGLONG>(period)) <= kSlack ? period : delay;
    SetTimer(h, id, next, nullptr);
    return next;
}
} // namespace

void Backend::startTimer(Control& c) {
    Window* w = c.window;
    if (!c.timerId || !w->hwnd || w->destroying) return;
    if (c.onSecondClock && !onSecondClock(c)) {
        c.onSecondClock = false;
        const bool others = std::any_of(w->timers.begin(), w->timers.end(),
                                        [](const auto& o) { return o.second->onSecondClock; });
        if (!others) KillTimer(w->hwnd, kSecondClockId), w->secondClockRepeat = 0;
    } else if (c.desc.period <= 0 || (onSecondClock(c) && c.repeat)) {
        KillTimer(w->hwnd, c.timerId);
        c.repeat = 0;
    }
    if (c.desc.period <= 0) return;
    const UINT delay = onSecondClock(c) ? delayToNextSecond(c.desc.period) : static_cast<UINT>(c.desc.period);
    c.nextDue = GetTickCount64() + delay;
    if (onSecondClock(c)) {
        // Its first tick is the second clock's next: both come as the second turns.
        c.onSecondClock = true;
        if (!w->secondClockRepeat) {
            w->secondClockRepeat = delay;
            SetTimer(w->hwnd, kSecondClockId, delay, nullptr);
        }
        return;
    }
    c.repeat = delay;
    SetTimer(w->hwnd, c.timerId, delay, nullptr);
}

void Backend::tick(Window& w, UINT_PTR id) {
    if (id == kSecondClockId) return tickSecondClock(w);
    if (id == kAnnounceTimerId) {
        KillTimer(w.hwnd, id);
        return announceDue();
    }
    auto it = w.timers.find(id);
    if (it == w.timers.end() || it->second->desc.period <= 0) return;
    Control& c = *it->second;
    // Plain WM_TIMER periods come a little late each time and the lateness adds
    // up (a 1000 ms timer can lose a second a minute on Windows). Aim each
    // tick at the previous one's due time plus the period instead; a tick that
    // is late anyway counts once, as WM_TIMER does. The system timer goes on
    // repeating at the period by itself: it is set again (a trip to the server)
    // only when its next tick would be off the aim by more than the slack.
    const ULONGLONG now = GetTickCount64();
    const auto period = static_cast<ULONGLONG>(c.desc.period);
    bool lost = false;  // a tick later than a whole period: where the system timer stands is unknown
    if (c.nextDue + period > now) c.nextDue += period;
    else c.nextDue = now + period, lost = true;
    c.repeat = aim(w.hwnd, c.timerId, c.repeat, static_cast<UINT>(c.nextDue - now), static_cast<UINT>(period), lost);
    fire(c.desc.onTick);
}

void Backend::tickSecondClock(Window& w) {
    if (!w.secondClockRepeat) return;
    const ULONGLONG now = GetTickCount64();
    const UINT delay = delayToNextSecond(1000);
    w.secondClockRepeat = aim(w.hwnd, kSecondClockId, w.secondClockRepeat, delay, 1000, false);
    // Those due now, in their order; one started by a handler of this tick waits for the next second.
    // The window's timers, in the controls' order (their ids are): not every control,
    // whose records, cold after a second's sleep, each cost a trip to memory.
    std::vector<Control*> due;
    for (const auto& [id, c] : w.timers)
        if (c->onSecondClock && c->nextDue < now + 500) due.push_back(c);
    auto keep = w.weak_from_this().lock();
    for (Control* c : due) {
        if (!w.hwnd || w.destroying) return;
        if (!c->onSecondClock) continue;  // stopped by a handler before it
        c->nextDue = now + delay;
        fire(c->desc.onTick);
    }
}

namespace {
std::string announceKey(const Window& w, const Control* c) { return w.desc.name + '\n' + (c ? c->desc.name : std::string()); }

// Wine raises no name change for a window's new text, as Windows does: told here on both.
// A clock line's containers stay put from one second to the next: whether it lies in
// view inside them is walked again only once the window's layout changed.
void raiseNameChange(Window& w, Control* c) {
    const HWND h = c ? c->hwnd : w.hwnd;
    if (!h || !IsWindow(h) || !IsWindowVisible(h)) return;
    if (h != w.hwnd) {
        if (c->inViewLayout != w.layout) {
            c->inViewFound = inView(h, w.hwnd);
            c->inViewLayout = w.layout;
        }
        if (!c->inViewFound) return;
    }
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, h, OBJID_CLIENT, CHILDID_SELF);
}
} // namespace

void Backend::announce(Window& w, Control* c) {
    if (!w.hwnd || (c && !c->hwnd)) return;
    const auto now = static_cast<std::int64_t>(GetTickCount64());
    if (announced_.ask(announceKey(w, c), now)) return raiseNameChange(w, c);
    const HWND clock = startupHwnd() ? startupHwnd() : w.hwnd;
    if (const auto next = announced_.nextDue())
        SetTimer(clock, kAnnounceTimerId, static_cast<UINT>(std::max<std::int64_t>(*next - now, 1)), nullptr);
}

void Backend::alerted(Window& w, Control* c) { announced_.restart(announceKey(w, c)); }

void Backend::announceDue() {
    const auto now = static_cast<std::int64_t>(GetTickCount64());
    for (const std::string& key : announced_.due(now)) {
        const auto cut = key.find('\n');
        Window* w = window(std::string_view(key).substr(0, cut));
        if (!w) continue;
        const std::string name = key.substr(cut + 1);
        if (name.empty()) {
            raiseNameChange(*w, nullptr);
        } else if (auto it = w->byName.find(name); it != w->byName.end()) {
            raiseNameChange(*w, it->second);
        }
    }
    if (const auto next = announced_.nextDue(); next && startupHwnd())
        SetTimer(startupHwnd(), kAnnounceTimerId, static_cast<UINT>(std::max<std::int64_t>(*next - now, 1)), nullptr);
}

bool Backend::holdHotKey(Control& c, HotKey key) {
    Window& w = *c.window;
    if (!w.hwnd || !key.key) return false;
    // An id of its own for each hold: a WM_HOTKEY of an earlier one, still queued, presses nothing.
    int id = lastHotKeyId_;
    do id = id % 0xBFFF + 1;
    while (std::any_of(hotKeys_.begin(), hotKeys_.end(), [&](const HeldKey& k) { return k.id == id; }));
    lastHotKeyId_ = id;
    const UINT mods = (key.ctrl ? MOD_CONTROL : 0) | (key.alt ? MOD_ALT : 0) | (key.shift ? MOD_SHIFT : 0);
    const UINT vk = static_cast<UINT>(static_cast<unsigned char>(key.key));
    // A held key presses once.
    if (!RegisterHotKey(w.hwnd, id, mods | MOD_NOREPEAT, vk) && !RegisterHotKey(w.hwnd, id, mods, vk)) return false;
    hotKeys_.push_back({&w, c.desc.name, key, id, static_cast<DWORD>(GetTickCount())});
    NotifyWinEvent(EVENT_OBJECT_ACCELERATORCHANGE, c.hwnd, OBJID_CLIENT, CHILDID_SELF);
    return true;
}

void Backend::releaseHotKeys(Window& w) {
    std::erase_if(hotKeys_, [&](const HeldKey& k) {
        if (k.window != &w) return false;
        if (w.hwnd) UnregisterHotKey(w.hwnd, k.id);
        return true;
    });
}

void Backend::hotKeyPressed(Window& w, WPARAM id, LPARAM keys) {
    const auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(),
                                 [&](const HeldKey& k) { return k.window == &w && static_cast<WPARAM>(k.id) == id; });
    if (it == hotKeys_.end()) return;
    const HotKey& k = it->key;
    const UINT mods = (k.ctrl ? MOD_CONTROL : 0) | (k.alt ? MOD_ALT : 0) | (k.shift ? MOD_SHIFT : 0);
    if ((LOWORD(keys) & (MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN)) != mods ||
        HIWORD(keys) != static_cast<unsigned char>(k.key))
        return;
    // Posted before the combination was ours.
    if (static_cast<LONG>(static_cast<DWORD>(GetMessageTime()) - it->since) < 0) return;
    const auto found = w.byName.find(it->control);
    if (found == w.byName.end()) return;
    Control& c = *found->second;
    if (!c.hwnd || !IsWindowVisible(c.hwnd) || !IsWindowEnabled(c.hwnd)) return;
    auto keep = w.weak_from_this().lock();
    // The focus stays where the user types: the press is the control's handler alone.
    fire(c.desc.onClick);
}

std::string Backend::hotKeyOf(const Control& c) const {
    for (const HeldKey& k : hotKeys_)
        if (k.window == c.window && k.control == c.desc.name) return hotKeyText(k.key);
    return {};
}

void Backend::releasePicture(std::string_view name) {
    if (name.empty()) return;
    for (const auto& w : windows_) {
        if (w->desc.icon == name) return;
        for (const auto& c : w->controls) {
            const ControlDesc& d = c->desc;
            if (d.icon == name || std::find(d.pictures.begin(), d.pictures.end(), name) != d.pictures.end()) return;
            if (d.picture == name && (d.kind != ControlKind::Picture || (c->hwnd && IsWindowVisible(c->hwnd)))) return;
        }
    }
    assets_.release(name);
}

void Backend::buttonClicked(Control& c) {
    auto keep = c.window->weak_from_this().lock();
    if (traitsOf(c.desc.kind).choice == Choice::OneOfGroup) {
        // One group per container (and tab page): the user's choice clears the others.
        for (auto& o : c.window->controls) {
            if (o.get() == &c || o->desc.kind != c.desc.kind || o->parent != c.parent) continue;
            if (c.parent && c.parent->desc.kind == ControlKind::Tab && o->desc.page != c.desc.page) continue;
            if (o->hwnd) SendMessageW(o->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
            else o->desc.checked = 0;  // not made yet: made unchecked
        }
        if (c.hwnd) SendMessageW(c.hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    fire(c.desc.onClick);
}

void Backend::editChanged(Control& c) {
    std::wstring now = windowText(c.hwnd);
    // Whatever way text came in (a paste, a drop, an input method), a
    // numbers-only box keeps only its digits: cleaned just after this
    // notification, and only clean content is reported.
    if (c.desc.numbersOnly && widen(acceptedInput(narrow(now), true, false, c.desc.maxLength, 0)) != now) {
        PostMessageW(c.hwnd, kCleanNumbersMessage, 0, 0);
        return;
    }
    // Some edit controls report a keystroke they refused (length limit).
    if (now == c.lastText) return;
    c.lastText = std::move(now);
    auto keep = c.window->weak_from_this().lock();
    fire(c.desc.onChanged);
}

bool Backend::notify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& out) {
    switch (msg) {
    case WM_COMMAND: {
        Control* c = lp ? fromHwnd(reinterpret_cast<HWND>(lp)) : nullptr;
        if (!c) return false;
        const auto command = win32Kind(c->desc.kind).command;
        if (!command) return false;
        out = 0;
        command(*this, *c, HIWORD(wp));
        return true;
    }
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const NMHDR*>(lp);
        Control* c = n ? fromHwnd(n->hwndFrom) : nullptr;
        const auto notified = c ? win32Kind(c->desc.kind).notified : nullptr;
        if (!notified) return false;
        out = notified(*c, *n);
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        Control* c = fromHwnd(reinterpret_cast<HWND>(lp));
        if (!c) return false;
        std::optional<COLORREF> bg;
        if (c->desc.background) bg = rgb(*c->desc.background);
        // Radio buttons and check boxes take the face of their container.
        if (!bg && traitsOf(c->desc.kind).choice != Choice::None) {
            const Control* p = c->parent;
            if (p && p->desc.background) bg = rgb(*p->desc.background);
            else if (!p && c->window->desc.background) bg = rgb(*c->window->desc.background);
        }
        HDC dc = reinterpret_cast<HDC>(wp);
        if (highContrast()) {
            // The system's colours: a field's face and text, or the window's.
            const bool field = msg == WM_CTLCOLOREDIT && !(GetWindowLongPtrW(c->hwnd, GWL_STYLE) & ES_READONLY);
            SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
            const COLORREF face = GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE);
            SetBkColor(dc, face);
            out = reinterpret_cast<LRESULT>(c->brushFor(face));
            return true;
        }
        if (!bg && !c->desc.textColor) return false;
        if (!bg) bg = GetSysColor(msg == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE);
        if (c->desc.textColor) SetTextColor(dc, rgb(*c->desc.textColor));
        SetBkColor(dc, *bg);
        out = reinterpret_cast<LRESULT>(c->brushFor(*bg));
        return true;
    }
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        Control* c = d && d->CtlType == ODT_BUTTON ? fromHwnd(d->hwndItem) : nullptr;
        if (!c) return false;
        drawOwnerButton(*c, *d);
        out = TRUE;
        return true;
    }
    default: return false;
    }
}

} // namespace oravix::win32
