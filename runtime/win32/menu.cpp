#include "runtime/win32/menu.h"

#include <algorithm>
#include <cwctype>

#include "runtime/win32/backend.h"
#include "runtime/win32/contrast.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/text.h"
#include "runtime/win32/wakeup.h"

namespace oravix::win32 {
namespace {

// 96-DPI pixels.
constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 7;
constexpr int kBand = 26;      // the gradient column that carries the images
constexpr int kCell = 16;      // image cells of the strip
constexpr int kTextGap = 8;
constexpr int kRightPad = 24;
constexpr int kMinWidth = 128;
constexpr int kTile = 18;      // the extra picture, tiled under the captions

// A void function of the shape Unique asks for; DestroyMenu itself returns a BOOL.
void destroyMenu(HMENU m) { DestroyMenu(m); }
using OwnedMenu = Unique<HMENU, destroyMenu>;

bool isSeparator(const MenuItemDesc& item) { return item.caption == "-"; }

COLORREF mix(Color a, Color b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // y - x is computed as int, so a falling channel works too; 0.5 rounds to nearest. From 100 to
    // 200 at 0.25 gives 125.
    const auto part = [t](std::uint8_t x, std::uint8_t y) { return static_cast<BYTE>(x + (y - x) * t + 0.5); };
    return RGB(part(a.r, b.r), part(a.g, b.g), part(a.b, b.b));
}

void gradient(HDC dc, const RECT& r, COLORREF from, COLORREF to, ULONG mode) {
    const auto vertex = [](LONG x, LONG y, COLORREF c) {
        // Vertex colours are 16 bits a channel, so the byte goes in the high half: 0x80 becomes
        // 0x8000.
        return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(c) << 8), static_cast<COLOR16>(GetGValue(c) << 8),
                         static_cast<COLOR16>(GetBValue(c) << 8), 0};
    };
    TRIVERTEX v[2] = {vertex(r.left, r.top, from), vertex(r.right, r.bottom, to)};
    // Indexes into v: the top left and bottom right corners. mode decides which way the colour
    // runs.
    GRADIENT_RECT g{0, 1};
    GradientFill(dc, v, 2, &g, 1, mode);
}

// An opaque, empty text output paints the rectangle in the background colour, with no brush to
// create and delete.
void fill(HDC dc, const RECT& r, COLORREF c) {
    const COLORREF old = SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// Draws within r only.
class Clip {
public:
    // SaveDC comes first, so that RestoreDC brings back the earlier clip region. Everything else
    // set on the DC within the scope is undone with it.
    Clip(HDC dc, const RECT& r) : dc_(dc), saved_(SaveDC(dc)) { IntersectClipRect(dc, r.left, r.top, r.right, r.bottom); }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    ~Clip() { RestoreDC(dc_, saved_); }

private:
    HDC dc_;
    int saved_;
};

// Under Wine the owner's request for the X input focus can lose to the click on Wine's own
// tray window (another process) that opened the menu: the keys then stay there. The
// request is made again a few times while the menu is open.
constexpr UINT_PTR kRefocusTimer = 0x3E7;
int refocusLeft = 0;

void CALLBACK refocus(HWND owner, UINT, UINT_PTR id, DWORD) {
    if (--refocusLeft <= 0) KillTimer(owner, id);
    SetFocus(nullptr);
    SetFocus(owner);
}

} // namespace

SkinnedMenu::SkinnedMenu(Backend& b, const MenuDesc& desc) : b_(b), desc_(desc) {}

// Used both for tops_ and for the size reported to the system, which keeps the band's gradient in
// step with the items.
int SkinnedMenu::height(size_t item) const {
    return px(isSeparator(desc_.items[item]) ? kSeparatorHeight : kItemHeight);
}

int SkinnedMenu::track(HWND owner, POINT pt) {
    // Measured and drawn at the DPI of the monitor it opens on.
    dpi_ = b_.dpiAt(pt);
    tops_.clear();
    total_ = 0;
    for (size_t i = 0; i < desc_.items.size(); ++i) {
        tops_.push_back(total_);
        total_ += height(i);
    }
    OwnedMenu menu(CreatePopupMenu());
    if (!menu) return -1;
    for (size_t i = 0; i < desc_.items.size(); ++i) {
        const bool separator = isSeparator(desc_.items[i]);
        // The item data is the item's index; commands count from 1, 0 meaning none. Drawn
        // by the program, an item still carries its caption, which readers read.
        std::wstring caption = widen(menuItemText(desc_.items[i].caption));
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | (separator ? 0 : MIIM_STRING);
        item.fType = MFT_OWNERDRAW | (separator ? MFT_SEPARATOR : 0);
        item.wID = separator ? 0 : static_cast<UINT>(i + 1);
        item.dwItemData = i;
        item.dwTypeData = separator ? nullptr : caption.data();
        InsertMenuItemW(menu.get(), static_cast<UINT>(i), TRUE, &item);
    }
    Brush face(CreateSolidBrush(highContrast() ? GetSysColor(COLOR_MENU) : RGB(kFace.r, kFace.g, kFace.b)));
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_STYLE | MIM_BACKGROUND;
    info.dwStyle = MNS_NOCHECK;
    info.hbrBack = face.get();
    SetMenuInfo(menu.get(), &info);

    // Open away from the screen's nearest edges, as a notification-area menu does.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT& area = mi.rcWork;
    const UINT align = (pt.x > (area.left + area.right) / 2 ? TPM_RIGHTALIGN : TPM_LEFTALIGN) |
                       (pt.y > (area.top + area.bottom) / 2 ? TPM_BOTTOMALIGN : TPM_TOPALIGN);

    // The notification-area idiom: without the foreground the menu would not
    // close on a click elsewhere, and without the null message a second one
    // would close at once.
    // Keys reach the menu through its owner's focus, which a hidden owner lacks under Wine
    // (its X window is not mapped): Down and Escape would go nowhere. Such an owner is
    // shown while the menu is open, one pixel that the menu covers.
    const bool lent = !IsWindowVisible(owner);
    if (lent)
        SetWindowPos(owner, HWND_TOPMOST, pt.x - ((align & TPM_RIGHTALIGN) ? 1 : 0),
                     pt.y - ((align & TPM_BOTTOMALIGN) ? 1 : 0), 1, 1, SWP_SHOWWINDOW);
    SetForegroundWindow(owner);
    refocusLeft = 10;
    SetTimer(owner, kRefocusTimer, 50, refocus);
    const SystemLoop loop;
    const UINT chosen = TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | align, pt.x, pt.y,
                                         owner, nullptr);
    KillTimer(owner, kRefocusTimer);
    PostMessageW(owner, WM_NULL, 0, 0);
    if (lent) SetWindowPos(owner, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return chosen ? static_cast<int>(chosen) - 1 : -1;
}

// True means handled, with out as the window procedure's result. The CtlType checks leave other
// owner-drawn controls to the caller.
bool SkinnedMenu::message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& out) {
    switch (msg) {
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (!m || m->CtlType != ODT_MENU) return false;
        measure(*m);
        out = TRUE;
        return true;
    }
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (!d || d->CtlType != ODT_MENU) return false;
        draw(*d);
        out = TRUE;
        return true;
    }
    case WM_MENUCHAR:
        // Owner-drawn items: the system cannot see their access keys.
        out = accessKey(static_cast<wchar_t>(LOWORD(wp)));
        return true;
    default: return false;
    }
}

void SkinnedMenu::measure(MEASUREITEMSTRUCT& m) {
    const size_t i = m.itemData;
    if (i >= desc_.items.size()) return;
    m.itemHeight = static_cast<UINT>(height(i));
    int textWidth = 0;
    if (!isSeparator(desc_.items[i])) {
        // No DC comes with a measure request, so the screen's is used. The font is selected after
        // it and thus deselected before the DC is released.
        WindowDc screen(nullptr);
        Selection font(screen.get(), b_.font(desc_.font, dpi_));
        const std::wstring caption = widen(desc_.items[i].caption);
        RECT r{0, 0, 0, 0};
        DrawTextW(screen.get(), caption.c_str(), static_cast<int>(caption.size()), &r, DT_SINGLELINE | DT_CALCRECT);
        textWidth = r.right - r.left;
    }
    // At 96 DPI the fixed parts take 26 + 8 + 24 = 58: a caption of 100 gives 158, one of 40 gives
    // 98 and is raised to 128.
    m.itemWidth = static_cast<UINT>(std::max(px(kBand + kTextGap + kRightPad) + textWidth, px(kMinWidth)));
}

void SkinnedMenu::draw(const DRAWITEMSTRUCT& d) {
    const size_t i = d.itemData;
    if (i >= desc_.items.size()) return;
    const MenuItemDesc& item = desc_.items[i];
    const RECT& rc = d.rcItem;
    BufferedDc buffer(d.hDC, rc);
    HDC dc = buffer.get();
    const Color start = desc_.gradient[0], end = desc_.gradient[1];
    // In high contrast the system's menu colours, the band and the tile left out.
    const bool contrast = highContrast();

    // The band: one gradient from the top of the column to its bottom, item by item.
    const RECT band{rc.left, rc.top, rc.left + px(kBand), rc.bottom};
    const double total = std::max(total_, 1);
    if (contrast)
        fill(dc, band, GetSysColor(COLOR_MENU));
    else
        gradient(dc, band, mix(start, end, tops_[i] / total), mix(start, end, (tops_[i] + (rc.bottom - rc.top)) / total),
                 GRADIENT_FILL_RECT_V);

    const RECT face{band.right, rc.top, rc.right, rc.bottom};
    const bool selected = (d.itemState & ODS_SELECTED) && !isSeparator(item);
    if (contrast) {
        fill(dc, selected ? rc : face, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    } else if (selected) {
        gradient(dc, face, mix(start, end, 0.0), mix(start, end, 1.0), GRADIENT_FILL_RECT_H);
    } else if (const Picture* tile = b_.assets().picture(desc_.extraPicture, dpi_)) {
        Clip clip(dc, face);
        const int step = px(kTile);
        for (int y = face.top; y < face.bottom; y += step)
            for (int x = face.left; x < face.right; x += step) tile->drawFit(dc, {x, y, x + step, y + step}, scale());
    } else {
        fill(dc, face, RGB(kFace.r, kFace.g, kFace.b));
    }

    if (isSeparator(item)) {
        const int y = (rc.top + rc.bottom) / 2;
        fill(dc, {face.left + px(4), y - 1, face.right - px(4), y}, contrast ? GetSysColor(COLOR_MENUTEXT) : RGB(128, 128, 128));
        if (!contrast) fill(dc, {face.left + px(4), y, face.right - px(4), y + 1}, RGB(255, 255, 255));
        return;
    }

    if (item.imageCell >= 0) {
        if (const Picture* strip = b_.assets().picture(desc_.imageStrip, dpi_)) {
            const int s = px(kCell);
            const int x = band.left + (band.right - band.left - s) / 2, y = rc.top + (rc.bottom - rc.top - s) / 2;
            // A thin light frame keeps the dark cell apart from the dark end of the band.
            const RECT frame{x - 1, y - 1, x + s + 1, y + s + 1};
            fill(dc, frame, selected ? RGB(255, 255, 255) : RGB(160, 160, 160));
            Clip clip(dc, {x, y, x + s, y + s});
            const int offset = static_cast<int>(item.imageCell * kCell * scale() + 0.5);
            strip->drawFit(dc, {x - offset, y, x - offset + s, y + s}, scale());
        }
    }

    const std::wstring caption = widen(item.caption);
    RECT text{face.left + px(kTextGap), rc.top, face.right, rc.bottom};
    Selection font(dc, b_.font(desc_.font, dpi_));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, contrast ? GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT)
                              : selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | ((d.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
}

LRESULT SkinnedMenu::accessKey(wchar_t key) const {
    const auto upper = [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); };
    for (size_t i = 0; i < desc_.items.size(); ++i) {
        const std::wstring caption = widen(desc_.items[i].caption);
        const size_t amp = caption.find(L'&');
        // For "E&xit" the letter after the & is x, which matches X as well. The first match wins,
        // and a trailing & counts for nothing. The index serves as the menu position because track
        // appends the items in order, separators included.
        if (amp != std::wstring::npos && amp + 1 < caption.size() && upper(caption[amp + 1]) == upper(key))
            return MAKELRESULT(i, MNC_EXECUTE);
    }
    return MAKELRESULT(0, MNC_IGNORE);
}

} // namespace oravix::win32
