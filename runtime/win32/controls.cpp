// One window procedure per kind of control. Self-drawn kinds have their own
// classes; system controls (edit, buttons, progress, tab) are subclassed.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "runtime/edit_rules.h"
#include "runtime/win32/accessible.h"
#include "runtime/win32/backend.h"
#include "runtime/win32/contrast.h"
#include "runtime/win32/kind_rows.h"
#include "runtime/win32/text.h"
#include "runtime/win32/window_class.h"

namespace oravix::win32 {
namespace {

// ---- painting helpers -------------------------------------------------------

void fill(HDC dc, const RECT& r, COLORREF c) {
    const COLORREF old = SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void frame(HDC dc, const RECT& r, COLORREF c) {
    fill(dc, {r.left, r.top, r.right, r.top + 1}, c);
    fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, c);
    fill(dc, {r.left, r.top, r.left + 1, r.bottom}, c);
    fill(dc, {r.right - 1, r.top, r.right, r.bottom}, c);
}

int borderWidth(Border b) {
    switch (b) {
    case Border::None: return 0;
    case Border::Single:
    case Border::ThinSunken: return 1;
    case Border::Sunken:
    case Border::Raised: break;
    }
    return 2;
}

// Draws the border and shrinks r to the area inside it. A control too thin to
// hold its border (a 1-pixel separator line) shows its own colour instead:
// drawn, the edge's light side would cover its dark one.
void drawBorder(HDC dc, RECT& r, Border b) {
    const int w = borderWidth(b);
    if (r.right - r.left < 2 * w || r.bottom - r.top < 2 * w) return;
    switch (b) {
    case Border::None: return;
    case Border::Single:
        frame(dc, r, RGB(0, 0, 0));
        InflateRect(&r, -1, -1);
        return;
    case Border::ThinSunken: DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST); return;
    case Border::Sunken: DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST); return;
    case Border::Raised: DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST); return;
    }
}

void gradient(HDC dc, const RECT& r, const std::array<Color, 3>& g) {
    auto v = [](LONG x, LONG y, Color c) {
        return TRIVERTEX{x, y, static_cast<COLOR16>(c.r << 8), static_cast<COLOR16>(c.g << 8),
                         static_cast<COLOR16>(c.b << 8), 0};
    };
    const LONG mid = r.left + (r.right - r.left) / 2;
    TRIVERTEX vs[4] = {v(r.left, r.top, g[0]), v(mid, r.bottom, g[1]), v(mid, r.top, g[1]), v(r.right, r.bottom, g[2])};
    GRADIENT_RECT rs[2] = {{0, 1}, {2, 3}};
    GradientFill(dc, vs, 4, rs, 2, GRADIENT_FILL_RECT_H);
}

// Whatever the container paints beneath a control, for controls that let it show.
void paintBeneath(HWND h, HDC dc) {
    HWND parent = GetParent(h);
    POINT o{0, 0};
    MapWindowPoints(h, parent, &o, 1);
    POINT old{};
    OffsetViewportOrgEx(dc, -o.x, -o.y, &old);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

COLORREF textColor(const Control& c, bool enabled) {
    if (!enabled) return GetSysColor(COLOR_GRAYTEXT);
    // In high contrast every text takes the system's colour, the unit labels' too.
    return shade(c.desc.gradient ? Part::TitleText : Part::Text, c.desc.textColor ? rgb(*c.desc.textColor) : RGB(0, 0, 0));
}

COLORREF faceOr(const std::optional<Color>& c, COLORREF fallback) { return shade(Part::Face, c ? rgb(*c) : fallback); }

// A picture's own face: the title strip's behind the title icon, else the window's.
COLORREF pictureFace(const Control& c) {
    const COLORREF designed = rgb(*c.desc.background);
    if (!highContrast()) return designed;
    for (const auto& s : c.window->controls)
        if (s->desc.gradient && s->parent == c.parent && rgb((*s->desc.gradient)[0]) == designed)
            return shade(Part::TitleFace, designed);
    return shade(Part::Face, designed);
}

// ---- self-drawn kinds -------------------------------------------------------

// Where a left-aligned text must start so that no sibling lying over its first
// line (a title icon) hides its first glyphs. The leading blanks that clear the
// icon in 宋体 are narrower in many faces that stand in for it.
LONG clearOfCovers(Control& c, HDC dc, const std::wstring& text, LONG left, LONG lineTop, LONG lineBottom) {
    const size_t blanks = text.find_first_not_of(L" \u3000");
    SIZE lead{};
    if (blanks > 0) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(std::min(blanks, text.size())), &lead);
    // A clock line is painted each second over the same siblings: the walk over every
    // earlier control is done again only once one of them was made, moved, shown or
    // hidden. Shown, the label's containers are, so each sibling's own style tells
    // whether it shows; painted out of sight, the walk is done as it is asked.
    Control::ClearStart& known = c.clearStart;
    const bool shown = IsWindowVisible(c.hwnd) != FALSE;
    const int dpi = c.window->dpi;
    if (shown && known.layout == c.window->layout && known.dpi == dpi && known.lead == lead.cx && known.left == left &&
        known.lineTop == lineTop && known.lineBottom == lineBottom)
        return known.start;
    RECT mine{};
    GetWindowRect(c.hwnd, &mine);
    const LONG top = mine.top + lineTop, bottom = mine.top + lineBottom;
    LONG glyphs = mine.left + left + lead.cx;  // screen x of the first glyph
    const LONG natural = glyphs;
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& s : c.window->controls) {
            if (s.get() == &c) break;  // the rest lie beneath the label
            if (s->parent != c.parent || !s->hwnd || !IsWindowVisible(s->hwnd)) continue;
            RECT r{};
            GetWindowRect(s->hwnd, &r);
            if (r.top < bottom && r.bottom > top && r.left <= glyphs && r.right > glyphs) {
                glyphs = r.right + c.window->px(4);
                moved = true;
            }
        }
    }
    const LONG start = left + (glyphs - natural);
    if (shown) known = {c.window->layout, dpi, lead.cx, left, lineTop, lineBottom, start};
    return start;
}

void paintLabel(Control& c, HDC dc, const RECT& rc) {
    const ControlDesc& d = c.desc;
    if (d.gradient && highContrast()) fill(dc, rc, shade(Part::TitleFace, 0));
    else if (d.gradient) gradient(dc, rc, *d.gradient);
    else if (d.transparent) paintBeneath(c.hwnd, dc);
    else fill(dc, rc, faceOr(d.background, GetSysColor(COLOR_BTNFACE)));
    RECT r = rc;
    drawBorder(dc, r, d.border);
    const std::wstring text = windowText(c.hwnd);
    if (text.empty()) return;
    // Left selected: the DC is the label's own (the backend's fonts outlive it) or a
    // buffer about to go; each selection costs Wine a look at the X resources.
    if (GetCurrentObject(dc, OBJ_FONT) != c.font) SelectObject(dc, c.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor(c, IsWindowEnabled(c.hwnd)));
    UINT flags = DT_NOPREFIX | (d.centered ? DT_CENTER : DT_LEFT);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // A label with room for one line keeps its text on that line, clipped
    // where too narrow: wrapping would drop the last characters out of sight.
    bool oneLine = r.bottom - r.top < 2 * tm.tmHeight;
    if (!oneLine) {
        // One line fits: centre it vertically; otherwise wrap from the top.
        RECT calc = r;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc, flags | DT_WORDBREAK | DT_CALCRECT);
        oneLine = text.find(L'\n') == std::wstring::npos && calc.bottom - calc.top <= tm.tmHeight;
    }
    flags |= oneLine ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK | DT_EDITCONTROL;
    if (!d.centered) {
        const LONG lineTop = oneLine ? (r.top + r.bottom - tm.tmHeight) / 2 : r.top;
        r.left = clearOfCovers(c, dc, text, r.left, lineTop, lineTop + tm.tmHeight);
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

void paintShape(Control& c, HDC dc, const RECT& rc) {
    fill(dc, rc, faceOr(c.desc.background, RGB(255, 255, 255)));
    frame(dc, rc, shade(Part::Outline, c.desc.outline ? rgb(*c.desc.outline) : RGB(0, 0, 0)));
}

void paintGroupBox(Control& c, HDC dc, const RECT& rc) {
    const COLORREF face = faceOr(c.desc.background, GetSysColor(COLOR_BTNFACE));
    fill(dc, rc, face);
    Selection font(dc, c.font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    RECT box = rc;
    box.top += tm.tmHeight / 2;
    DrawEdge(dc, &box, EDGE_ETCHED, BF_RECT);
    const std::wstring text = windowText(c.hwnd);
    if (text.empty()) return;
    const Window& w = *c.window;
    RECT tr{rc.left + w.px(8), rc.top, rc.right - w.px(8), rc.top + tm.tmHeight};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_CALCRECT);
    RECT pad{tr.left - 2, tr.top, tr.right + 2, tr.bottom};
    fill(dc, pad, face);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor(c, IsWindowEnabled(c.hwnd)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE);
}

void paintPicture(Control& c, HDC dc, const RECT& rc) {
    // Without a colour of its own the container shows around the picture.
    if (c.desc.background) fill(dc, rc, pictureFace(c));
    else paintBeneath(c.hwnd, dc);
    RECT r = rc;
    drawBorder(dc, r, c.desc.border);
    Backend& b = *c.window->backend;
    if (const Picture* p = b.assets().picture(c.desc.picture, c.window->dpi)) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        p->drawFit(dc, r, c.window->scale());
        RestoreDC(dc, saved);
    }
}

// ---- message handling shared by every control ---------------------------------

std::shared_ptr<Window> hold(Control& c) { return c.window->weak_from_this().lock(); }

// A control or page moved, sized, shown or hidden (or its style changed, WS_VISIBLE with it).
void countLayout(Window& w, UINT msg) {
    if (msg == WM_WINDOWPOSCHANGED || msg == WM_SHOWWINDOW || msg == WM_STYLECHANGED) ++w.layout;
}

// Mouse events every control reports. After a handler the control may be gone
// (its window destroyed): `c` stays readable while `keep` holds the window
// record, but its HWND is then null and nothing else is touched.
template <typename Next>
LRESULT controlMessage(Control& c, HWND h, UINT msg, WPARAM wp, LPARAM lp, Next next) {
    Backend& b = *c.window->backend;
    countLayout(*c.window, msg);
    switch (msg) {
    case WM_MOUSEMOVE:
        if (POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; ClientToScreen(h, &p) && b.pointerMoved(p) && c.desc.onMouseMove) {
            auto keep = hold(c);
            b.fire(c.desc.onMouseMove);
            if (!c.hwnd) return 0;
        }
        return next(msg, wp, lp);
    case WM_LBUTTONDOWN: {
        auto keep = hold(c);
        if (c.desc.onLeftDown) {
            b.fire(c.desc.onLeftDown);
            // A press that hid or closed what was pressed is done with. Left to the
            // default handling, a button would capture the mouse and take the focus
            // for a release that goes to whatever now lies beneath: the capture
            // would then steal the next press, wherever it lands.
            if (!c.hwnd || !IsWindowVisible(h)) return 0;
        }
        const LRESULT r = next(msg, wp, lp);
        if (!c.hwnd) return r;
        if (traitsOf(c.desc.kind).selfDrawn && c.desc.onClick) {
            SetCapture(h);
            c.pressed = true;
        } else if (traitsOf(c.desc.kind).passive && c.window->drag) {
            b.startDrag(*c.window);
        }
        return r;
    }
    case WM_LBUTTONUP:
        if (c.pressed) {
            c.pressed = false;
            ReleaseCapture();
            RECT rc{};
            GetClientRect(h, &rc);
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (PtInRect(&rc, pt)) {
                auto keep = hold(c);
                b.fire(c.desc.onClick);
                if (!c.hwnd) return 0;
            }
        }
        return next(msg, wp, lp);
    case WM_CAPTURECHANGED:
        c.pressed = false;
        return next(msg, wp, lp);
    case WM_GETOBJECT: {
        LRESULT out = 0;
        return answerGetObject(b, h, wp, lp, out) ? out : next(msg, wp, lp);
    }
    case WM_NCDESTROY:
        b.forget(c);
        return next(msg, wp, lp);
    default: return next(msg, wp, lp);
    }
}

// Ties the record passed at creation to its window; null before that.
template <class Record>
Record* recordOf(HWND h, UINT msg, LPARAM lp) {
    auto* r = recordFromCreation<Record>(h, msg, lp);
    if (msg == WM_NCCREATE && r) r->hwnd = h;
    return r;
}

// An opaque label covers its whole face in one pass, so it paints straight to its
// window: no buffer, and a new text is drawn at once, as the system's static
// control does, without a trip through the message queue.
bool paintsInPlace(const Control& c) {
    return c.desc.kind == ControlKind::Label && !c.desc.transparent && !c.desc.gradient;
}

template <void (*Paint)(Control&, HDC, const RECT&)>
LRESULT CALLBACK selfDrawnProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* c = recordOf<Control>(h, msg, lp);
    if (!c) return DefWindowProcW(h, msg, wp, lp);
    LRESULT out = 0;
    // Any of these may hold other controls.
    if (c->window->backend->notify(msg, wp, lp, out)) return out;
    if (c->textPending && (msg == WM_PAINT || msg == WM_PRINTCLIENT || msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH)) {
        c->textPending = false;
        DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(c->desc.text).c_str()));
    }
    return controlMessage(*c, h, msg, wp, lp, [&](UINT m, WPARAM w, LPARAM l) -> LRESULT {
        switch (m) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PaintDc pd(h);
            RECT rc{};
            GetClientRect(h, &rc);
            if (paintsInPlace(*c)) {
                Paint(*c, pd.get(), rc);
                return 0;
            }
            BufferedDc buf(pd.get(), rc);
            Paint(*c, buf.get(), rc);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT rc{};
            GetClientRect(h, &rc);
            const auto dc = reinterpret_cast<HDC>(w);
            const int saved = SaveDC(dc);
            Paint(*c, dc, rc);
            RestoreDC(dc, saved);
            return 0;
        }
        case WM_SETTEXT:
        case WM_ENABLE: {
            const LRESULT r = DefWindowProcW(h, m, w, l);
            if (m == WM_SETTEXT && paintsInPlace(*c) && IsWindowVisible(h)) {
                RECT rc{};
                GetClientRect(h, &rc);
                WindowDc dc(h);
                if (dc.get()) Paint(*c, dc.get(), rc);
            } else {
                InvalidateRect(h, nullptr, FALSE);
            }
            return r;
        }
        case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
        case WM_SETFONT: return 0;
        case WM_NCDESTROY: detachRecord(h); break;
        default: break;
        }
        return DefWindowProcW(h, m, w, l);
    });
}

// A tab page: a plain face that holds the page's controls.
LRESULT CALLBACK pageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* tab = recordFromCreation<Control>(h, msg, lp);  // the tab control's record: the page has none
    if (!tab) return DefWindowProcW(h, msg, wp, lp);
    Backend& b = *tab->window->backend;
    countLayout(*tab->window, msg);
    LRESULT out = 0;
    if (b.notify(msg, wp, lp, out)) return out;
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PaintDc pd(h);
        fill(pd.get(), pd.area(), faceOr(tab->desc.background, GetSysColor(COLOR_BTNFACE)));
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT rc{};
        GetClientRect(h, &rc);
        fill(reinterpret_cast<HDC>(wp), rc, faceOr(tab->desc.background, GetSysColor(COLOR_BTNFACE)));
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (tab->window->drag) b.startDrag(*tab->window);
        return 0;
    case WM_NCDESTROY: detachRecord(h); break;
    default: break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

// ---- subclassed system controls -----------------------------------------------

// Numbers-only boxes: a paste brings in only its digits, within the limit.
void pasteDigits(Control& c, HWND h) {
    std::wstring clip;
    if (OpenClipboard(h)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
                clip = p;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    DWORD start = 0, end = 0;
    SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring now = windowText(h);
    const size_t kept = now.size() - std::min<size_t>(now.size(), end > start ? end - start : 0);
    const std::wstring in = widen(acceptedInput(narrow(clip), true, false, c.desc.maxLength, kept));
    if (!in.empty()) SendMessageW(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(in.c_str()));
}

// ---- long texts in read-only boxes ---------------------------------------------

// Wine's edit control wraps a paragraph by measuring all of its rest once per line:
// 30 000 characters take seconds. Beyond this length a read-only box wraps with one
// measurement per paragraph and draws only the lines in view.
constexpr size_t kLongText = 2000;

bool holdsLongText(const Control& c, const std::wstring& text) {
    return c.desc.kind == ControlKind::Edit && c.desc.multiLine && c.desc.readOnly && text.size() > kLongText;
}

RECT textArea(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    const DWORD margins = static_cast<DWORD>(SendMessageW(h, EM_GETMARGINS, 0, 0));
    r.left += LOWORD(margins);
    r.right -= HIWORD(margins);
    return r;
}

int lineHeight(Control& c, HDC dc) {
    Selection font(dc, c.font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return std::max<int>(1, tm.tmHeight);
}

int linesInView(Control& c) {
    WindowDc dc(c.hwnd);
    const RECT r = textArea(c.hwnd);
    return std::max<int>(1, (r.bottom - r.top) / lineHeight(c, dc.get()));
}

// Breaks each paragraph where the next character would pass the right edge: after
// the last blank of the line if it has one, else between any two characters.
void wrapLongText(Control& c) {
    auto& lt = *c.longText;
    lt.lines.clear();
    const RECT area = textArea(c.hwnd);
    const int width = std::max<int>(1, area.right - area.left);
    WindowDc dc(c.hwnd);
    Selection font(dc.get(), c.font);
    std::vector<int> ends;
    const std::wstring& t = lt.text;
    for (size_t start = 0; start <= t.size();) {
        size_t end = t.find(L'\n', start);
        if (end == std::wstring::npos) end = t.size();
        const size_t next = end + 1;
        if (end > start && t[end - 1] == L'\r' && end < t.size()) --end;
        const int n = static_cast<int>(end - start);
        ends.assign(static_cast<size_t>(n), 0);
        int fit = 0;
        SIZE size{};
        if (n > 0) GetTextExtentExPointW(dc.get(), t.data() + start, n, INT_MAX, &fit, ends.data(), &size);
        size_t from = 0;  // within the paragraph
        do {
            const int base = from ? ends[from - 1] : 0;
            size_t to = from;
            while (to < static_cast<size_t>(n) && ends[to] - base <= width) ++to;
            if (to == from && to < static_cast<size_t>(n)) ++to;  // one glyph wider than the box
            if (to < static_cast<size_t>(n) && t[start + to] != L' ') {
                // Within the line only: a text without blanks is no slower to wrap.
                size_t blank = to;
                while (blank > from + 1 && t[start + blank - 1] != L' ' && t[start + blank - 1] != L'\t') --blank;
                if (blank > from + 1) to = blank;
            }
            lt.lines.emplace_back(start + from, to - from);
            from = to;
        } while (from < static_cast<size_t>(n));
        if (next > t.size()) break;
        start = next;
    }
}

void showLongTextScroll(Control& c) {
    auto& lt = *c.longText;
    const int view = linesInView(c);
    const int last = std::max<int>(0, static_cast<int>(lt.lines.size()) - view);
    lt.top = std::clamp(lt.top, 0, last);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                  static_cast<int>(lt.lines.size()) - 1, static_cast<UINT>(view), lt.top, 0};
    SetScrollInfo(c.hwnd, SB_VERT, &si, TRUE);
}

void scrollLongText(Control& c, int top) {
    auto& lt = *c.longText;
    const int last = std::max<int>(0, static_cast<int>(lt.lines.size()) - linesInView(c));
    top = std::clamp(top, 0, last);
    if (top == lt.top) return;
    lt.top = top;
    SetScrollPos(c.hwnd, SB_VERT, top, TRUE);
    InvalidateRect(c.hwnd, nullptr, FALSE);
}

void layOutLongText(Control& c) {
    // A text that does not fit gets a scroll bar, and wraps within what it leaves.
    const bool bar = (GetWindowLongPtrW(c.hwnd, GWL_STYLE) & WS_VSCROLL) != 0;
    wrapLongText(c);
    if (!bar && static_cast<int>(c.longText->lines.size()) > linesInView(c)) {
        ShowScrollBar(c.hwnd, SB_VERT, TRUE);
        wrapLongText(c);
    }
    showLongTextScroll(c);
}

void paintLongText(Control& c, HDC dc, const RECT& client) {
    // The colours the box would ask its container for.
    HBRUSH face = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(c.hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c.hwnd)));
    FillRect(dc, &client, face ? face : GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    Selection font(dc, c.font);
    const int step = lineHeight(c, dc);
    const RECT area = textArea(c.hwnd);
    const auto& lt = *c.longText;
    int y = area.top;
    for (size_t i = static_cast<size_t>(lt.top); i < lt.lines.size() && y < area.bottom; ++i, y += step) {
        const auto [from, n] = lt.lines[i];
        ExtTextOutW(dc, area.left, y, ETO_CLIPPED, &area, lt.text.data() + from, static_cast<UINT>(n), nullptr);
    }
}

// The messages a box in long-text mode answers itself; false: the edit's own.
bool longTextMessage(Control& c, HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& out) {
    auto& lt = *c.longText;
    out = 0;
    switch (msg) {
    case WM_GETTEXTLENGTH: out = static_cast<LRESULT>(lt.text.size()); return true;
    case WM_GETTEXT: {
        if (wp == 0 || !lp) return true;
        const size_t n = std::min<size_t>(lt.text.size(), wp - 1);
        auto* buf = reinterpret_cast<wchar_t*>(lp);
        std::copy_n(lt.text.data(), n, buf);
        buf[n] = L'\0';
        out = static_cast<LRESULT>(n);
        return true;
    }
    case EM_GETLINECOUNT: out = static_cast<LRESULT>(lt.lines.size()); return true;
    case EM_GETFIRSTVISIBLELINE: out = lt.top; return true;
    case WM_ERASEBKGND: out = 1; return true;
    case WM_PAINT: {
        PaintDc pd(h);
        RECT rc{};
        GetClientRect(h, &rc);
        BufferedDc buf(pd.get(), rc);
        paintLongText(c, buf.get(), rc);
        return true;
    }
    case WM_PRINTCLIENT: {
        RECT rc{};
        GetClientRect(h, &rc);
        paintLongText(c, reinterpret_cast<HDC>(wp), rc);
        return true;
    }
    case WM_SIZE: layOutLongText(c); InvalidateRect(h, nullptr, FALSE); return true;
    case WM_SETFOCUS:
        // No caret: the edit control's own text is empty, so it would stand at the top left.
        out = DefSubclassProc(h, msg, wp, lp);
        HideCaret(h);
        return true;
    case WM_MOUSEWHEEL:
        scrollLongText(c, lt.top - GET_WHEEL_DELTA_WPARAM(wp) * 3 / WHEEL_DELTA);
        return true;
    case WM_VSCROLL: {
        const int page = linesInView(c);
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(h, SB_VERT, &si);
        switch (LOWORD(wp)) {
        case SB_LINEUP: scrollLongText(c, lt.top - 1); break;
        case SB_LINEDOWN: scrollLongText(c, lt.top + 1); break;
        case SB_PAGEUP: scrollLongText(c, lt.top - page); break;
        case SB_PAGEDOWN: scrollLongText(c, lt.top + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scrollLongText(c, si.nTrackPos); break;
        case SB_TOP: scrollLongText(c, 0); break;
        case SB_BOTTOM: scrollLongText(c, INT_MAX / 2); break;
        default: break;
        }
        return true;
    }
    case WM_KEYDOWN: {
        const int page = linesInView(c);
        switch (wp) {
        case VK_UP: scrollLongText(c, lt.top - 1); return true;
        case VK_DOWN: scrollLongText(c, lt.top + 1); return true;
        case VK_PRIOR: scrollLongText(c, lt.top - page); return true;
        case VK_NEXT: scrollLongText(c, lt.top + page); return true;
        case VK_HOME: scrollLongText(c, 0); return true;
        case VK_END: scrollLongText(c, INT_MAX / 2); return true;
        default: return false;
        }
    }
    case WM_COPY:
        // The whole text: the box shows no selection of its own.
        if (OpenClipboard(h)) {
            EmptyClipboard();
            if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (lt.text.size() + 1) * sizeof(wchar_t))) {
                if (auto* p = static_cast<wchar_t*>(GlobalLock(mem))) {
                    std::copy_n(lt.text.c_str(), lt.text.size() + 1, p);
                    GlobalUnlock(mem);
                    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
                } else {
                    GlobalFree(mem);
                }
            }
            CloseClipboard();
        }
        return true;
    default: return false;
    }
}

bool mayChangeText(UINT msg) {
    switch (msg) {
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_KEYDOWN:
    case WM_SETTEXT:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL: return true;
    default: return false;
    }
}

} // namespace

// ---- the procedures and faces the kinds' rows name (kinds.cpp) -------------------

// Radio buttons and check boxes: a quick second click is a click, not a
// double click that the button would only report as such.
LRESULT CALLBACK systemControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
    Control& c = *reinterpret_cast<Control*>(ref);
    const bool choice = traitsOf(c.desc.kind).choice != Choice::None;
    if (choice && msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
    return controlMessage(c, h, msg, wp, lp, [&](UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NCDESTROY) RemoveWindowSubclass(h, systemControlProc, id);
        return DefSubclassProc(h, m, w, l);
    });
}

// Edit boxes. The numbers-only style alone lets pasted, dropped and composed
// text through, and other scripts' digits even when typed.
LRESULT CALLBACK editControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
    Control& c = *reinterpret_cast<Control*>(ref);
    if (msg == WM_DESTROY && !c.longText && GetWindowTextLengthW(h) > 0) {
        // Wine's edit control keeps a table of word breaks (a byte a character) once it
        // has wrapped a line, and frees it when its text changes but not when it goes:
        // emptied first (already out of sight), a box opened again and again leaks nothing.
        c.programWrite = true;
        DefSubclassProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        c.programWrite = false;
    }
    if (c.longText) {
        LRESULT out = 0;
        if (longTextMessage(c, h, msg, wp, lp, out)) return out;
    }
    if (c.desc.numbersOnly) {
        switch (msg) {
        case WM_PASTE: pasteDigits(c, h); return 0;
        case WM_CHAR:
            // Control characters (Backspace, Ctrl+V ...) still work.
            if (wp >= 0x20 && wp != 0x7F && (wp < L'0' || wp > L'9')) return 0;
            break;
        case kCleanNumbersMessage: {
            const std::wstring now = windowText(h);
            const std::wstring clean = widen(acceptedInput(narrow(now), true, false, c.desc.maxLength, 0));
            if (clean != now) {
                c.programWrite = true;
                SetWindowTextW(h, clean.c_str());
                c.programWrite = false;
                SendMessageW(h, EM_SETSEL, clean.size(), clean.size());
            }
            c.window->backend->editChanged(c);
            return 0;
        }
        default: break;
        }
    }
    if (msg == WM_GETDLGCODE) {
        // Tab and Shift+Tab leave a multi-line box as they leave any field; Ctrl+Tab types a tab.
        LRESULT code = DefSubclassProc(h, msg, wp, lp);
        const auto* m = reinterpret_cast<const MSG*>(lp);
        if (m && m->message == WM_KEYDOWN && m->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0)
            code &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
        return code;
    }
    auto keep = hold(c);
    const LRESULT r = controlMessage(c, h, msg, wp, lp, [&](UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NCDESTROY) RemoveWindowSubclass(h, editControlProc, id);
        return DefSubclassProc(h, m, w, l);
    });
    // However the text changed (typed, posted or sent by another program, pasted,
    // undone), the handler hears of it once the control is done with the message
    // and the text is final; a change already told through EN_CHANGE is not told again.
    if (c.hwnd && !c.programWrite && !c.longText && mayChangeText(msg)) c.window->backend->editChanged(c);
    return r;
}

LRESULT CALLBACK dropDownLineProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
    Control& c = *reinterpret_cast<Control*>(ref);
    LRESULT out = 0;
    if (msg == WM_GETOBJECT && c.hwnd && answerGetObject(*c.window->backend, c.hwnd, wp, lp, out)) return out;
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, dropDownLineProc, id);
    return DefSubclassProc(h, msg, wp, lp);
}

// Owner-drawn buttons: tracks the pointer for the hover look.
LRESULT CALLBACK ownerButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
    Control& c = *reinterpret_cast<Control*>(ref);
    if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
    return controlMessage(c, h, msg, wp, lp, [&](UINT m, WPARAM w, LPARAM l) -> LRESULT {
        switch (m) {
        case WM_MOUSEMOVE:
            if (!c.hover) {
                c.hover = true;
                TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
                TrackMouseEvent(&t);
                InvalidateRect(h, nullptr, FALSE);
            }
            break;
        case WM_MOUSELEAVE:
            c.hover = false;
            InvalidateRect(h, nullptr, FALSE);
            break;
        case WM_SHOWWINDOW:
            if (!w) c.hover = false;
            break;
        case WM_ERASEBKGND: return 1;
        case WM_SETTEXT: {
            const LRESULT r = DefSubclassProc(h, m, w, l);
            InvalidateRect(h, nullptr, FALSE);
            return r;
        }
        case WM_NCDESTROY: RemoveWindowSubclass(h, ownerButtonProc, id); break;
        default: break;
        }
        return DefSubclassProc(h, m, w, l);
    });
}

void drawPictureButton(Control& c, HDC dc, const RECT& rc, bool pressed, bool enabled) {
    paintBeneath(c.hwnd, dc);
    const auto& pics = c.desc.pictures;
    const size_t i = pressed ? 2 : (c.hover && enabled) ? 1 : 0;
    Backend& b = *c.window->backend;
    if (const Picture* p = b.assets().picture(pics[i].empty() ? pics[0] : pics[i], c.window->dpi))
        p->drawFit(dc, rc, c.window->scale());
}

void drawSuperButton(Control& c, HDC dc, const RECT& rc, bool pressed, bool enabled) {
    Backend& b = *c.window->backend;
    const bool hover = c.hover && enabled;
    const bool hot = (pressed || hover) && highContrast();
    fill(dc, rc, hot ? shade(Part::Hot, 0) : shade(Part::Face, rgb(c.desc.stateColors[pressed ? 2 : hover ? 1 : 0])));
    RECT edge = rc;
    if (pressed) DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    else if (hover) DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    RECT tr = rc;
    const Window& w = *c.window;
    const Picture* icon = b.assets().picture(c.desc.icon, w.dpi);
    if (!c.desc.icon.empty()) {
        const int s = w.px(18);
        const RECT box{rc.left + w.px(3), rc.top + (rc.bottom - rc.top - s) / 2, rc.left + w.px(3) + s,
                       rc.top + (rc.bottom - rc.top - s) / 2 + s};
        if (icon) icon->drawFit(dc, box, w.scale());
        tr.left = box.right + w.px(4);
    }
    if (pressed) OffsetRect(&tr, 1, 1);
    const std::wstring text = windowText(c.hwnd);
    Selection font(dc, c.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, hot && enabled ? shade(Part::HotText, 0) : textColor(c, enabled));
    // "&" marks the access letter, drawn underlined.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr,
              DT_SINGLELINE | DT_VCENTER | (c.desc.icon.empty() ? DT_CENTER : DT_LEFT));
}

void drawPushButton(Control& c, HDC dc, const RECT& rc, bool pressed, bool enabled) {
    fill(dc, rc, faceOr(c.desc.background, GetSysColor(COLOR_BTNFACE)));
    RECT r = rc;
    DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    const std::wstring text = windowText(c.hwnd);
    if (text.empty()) return;
    Selection font(dc, c.font);
    SetBkMode(dc, TRANSPARENT);
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    if (!enabled) {
        RECT lit = r;
        OffsetRect(&lit, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &lit, flags);
    }
    SetTextColor(dc, textColor(c, enabled));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

void drawOwnerButton(Control& c, const DRAWITEMSTRUCT& d) {
    if (!c.hwnd) return;
    BufferedDc buf(d.hDC, d.rcItem);
    const bool pressed = (d.itemState & ODS_SELECTED) != 0;
    const bool enabled = (d.itemState & ODS_DISABLED) == 0;
    if (const auto draw = win32Kind(c.desc.kind).draw) draw(c, buf.get(), d.rcItem, pressed, enabled);
    // The platform's focus rectangle, once the keyboard is in use (Wine reports keyboard
    // cues as always on). Pressed pictures carry a dotted frame of their own.
    if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT) && c.window->keyboardCues && !pressed) {
        RECT f = d.rcItem;
        const int inset = c.window->px(3);
        InflateRect(&f, -inset, -inset);
        if (f.right > f.left && f.bottom > f.top) DrawFocusRect(buf.get(), &f);
    }
}

void setControlText(Control& c, const std::wstring& text) {
    if (holdsLongText(c, text)) {
        // The edit control itself holds nothing, so it wraps nothing.
        if (!c.longText) {
            SetWindowTextW(c.hwnd, L"");
            c.longText = std::make_unique<Control::LongText>();
        }
        c.longText->text = text;
        c.longText->top = 0;
        layOutLongText(c);
        InvalidateRect(c.hwnd, nullptr, FALSE);
        return;
    }
    if (c.longText) {
        c.longText.reset();
        if (!c.desc.vScroll) ShowScrollBar(c.hwnd, SB_VERT, FALSE);
        InvalidateRect(c.hwnd, nullptr, TRUE);
    }
    SetWindowTextW(c.hwnd, text.c_str());
}

// Taken from another program's window: under Wine that one (Wine's own tray, activated
// as a box whose owner is hidden closed) can take the X input focus back after this one
// asked for it, and the keys then go there. Asked again a few times; not when it comes
// from a window of ours, as a reader hears each time.
void askFocusAgain(Window& w, HWND h) {
    w.refocusLeft = 6;
    SetTimer(h, kRefocusTimerId, 100, nullptr);
}

void focusAgain(HWND h) {
    // Not while a button is held: the press would lose its capture with the focus.
    if (GetActiveWindow() != h || GetCapture() || GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0) return;
    const HWND focus = GetFocus();
    SetFocus(h);
    if (focus && focus != h && IsChild(h, focus)) SetFocus(focus);
}

// The window's face where the class brush would not do: in high contrast the system's.
LRESULT paintFace(HWND h, UINT msg, HDC dc) {
    RECT rc{};
    GetClientRect(h, &rc);
    if (highContrast()) fill(dc, rc, GetSysColor(COLOR_BTNFACE));
    else FillRect(dc, &rc, reinterpret_cast<HBRUSH>(GetClassLongPtrW(h, GCLP_HBRBACKGROUND)));
    return msg == WM_ERASEBKGND ? 1 : 0;
}

LRESULT CALLBACK topWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* w = recordOf<Window>(h, msg, lp);
    if (!w) return DefWindowProcW(h, msg, wp, lp);
    auto keep = w->weak_from_this().lock();  // handlers may drop the window's record
    Backend& b = *w->backend;
    countLayout(*w, msg);  // its client area holds the controls in view
    LRESULT out = 0;
    if (b.notify(msg, wp, lp, out)) return out;
    switch (msg) {
    case WM_TIMER:
        if (wp == kRefocusTimerId) {
            if (--w->refocusLeft <= 0) KillTimer(h, kRefocusTimerId);
            PostMessageW(h, kRefocusMessage, 0, 0);
            return 0;
        }
        b.tick(*w, wp);
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->desc.floating) return MA_NOACTIVATE;
        break;
    case WM_DPICHANGED: b.changeDpi(*w, HIWORD(wp), *reinterpret_cast<const RECT*>(lp)); return 0;
    case WM_LBUTTONDOWN:
        if (w->drag) b.startDrag(*w);
        return 0;
    case WM_CLOSE:
        // A dialog closes as its close button closes it.
        if (auto it = w->byName.find(w->desc.cancelButton); it != w->byName.end() && it->second->hwnd) {
            b.fire(it->second->desc.onClick);
            return 0;
        }
        // The handler is told; the window closes in any case.
        b.fire(w->desc.onCloseQuery);
        b.destroy(*w);
        return 0;
    case kRefocusMessage: focusAgain(h); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            b.activated(*w, false);
        } else if (!HIWORD(wp)) {
            if (!lp) askFocusAgain(*w, h);  // from another program's window
            if (b.activated(*w, true)) return 0;
        }
        break;
    case WM_QUERYENDSESSION: b.fire(w->desc.onCloseQuery); return TRUE;
    case WM_POWERBROADCAST:
        if (wp == PBT_APMRESUMEAUTOMATIC) b.fire(w->desc.onResumed);  // sent on every wake, with or without a user
        return TRUE;
    case DM_GETDEFID: return b.defaultId(*w);
    case WM_GETOBJECT:
        if (answerGetObject(b, h, wp, lp, out)) return out;
        break;
    case WM_ERASEBKGND:
        if (!highContrast()) break;
        [[fallthrough]];
    case WM_PRINTCLIENT: return paintFace(h, msg, reinterpret_cast<HDC>(wp));
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
        // A scheme turned on or off, or its colours changed: drawn again in the colours now due.
        rereadContrast();
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        break;
    case WM_HOTKEY: b.hotKeyPressed(*w, wp, lp); return 0;
    case WM_DESTROY:
        w->destroying = true;
        b.releaseHotKeys(*w);
        for (auto& [id, timer] : w->timers) KillTimer(h, id);
        KillTimer(h, kSecondClockId);
        b.fire(w->desc.onDestroying);
        return 0;
    case WM_NCDESTROY:
        detachRecord(h);
        b.forget(*w);
        break;
    default: break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

void registerControlClasses(HINSTANCE instance) {
    auto reg = [&](const wchar_t* name, WNDPROC proc, UINT style = 0) {
        registerClass({.name = name, .proc = proc, .instance = instance, .style = style, .arrow = true});
    };
    // A label keeps its DC and the font in it: nothing to make for each paint.
    reg(kLabelClass, selfDrawnProc<paintLabel>, CS_OWNDC);
    reg(kShapeClass, selfDrawnProc<paintShape>);
    reg(kGroupClass, selfDrawnProc<paintGroupBox>);
    reg(kPictureClass, selfDrawnProc<paintPicture>);
    reg(kPageClass, pageProc);
}

void unregisterControlClasses(HINSTANCE instance) {
    for (const wchar_t* n : {kLabelClass, kShapeClass, kGroupClass, kPictureClass, kPageClass})
        UnregisterClassW(n, instance);
}

} // namespace oravix::win32
