// One row per control kind: its window class and style, its procedure, what it
// needs once made and at a new DPI, what its notifications mean, how it is drawn.
#include "runtime/win32/kind_rows.h"

#include <imm.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "runtime/win32/backend.h"
#include "runtime/win32/text.h"

namespace oravix::win32 {
namespace {

// ---- edit boxes ----------------------------------------------------------------

void editStyle(const ControlDesc& d, DWORD& style, DWORD& ex) {
    style |= (d.multiLine ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : ES_AUTOHSCROLL) | (d.vScroll ? WS_VSCROLL : 0) |
             (d.numbersOnly ? ES_NUMBER : 0) | (d.readOnly ? ES_READONLY : 0) | (d.centered ? ES_CENTER : ES_LEFT);
    switch (d.border) {
    case Border::None: break;
    case Border::ThinSunken: ex |= WS_EX_STATICEDGE; break;
    case Border::Sunken: ex |= WS_EX_CLIENTEDGE; break;
    case Border::Single: style |= WS_BORDER; break;
    case Border::Raised: ex |= WS_EX_DLGMODALFRAME; break;
    }
}

// Narrow margins: a two-digit field is only 18 pixels wide.
void editMargins(Window& w, Control& c) {
    SendMessageW(c.hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(w.px(1), w.px(1)));
}

// Its text comes once its font and margins are set: laid out in the system font
// first, Wine's edit control keeps some 9 KB each time a box of wrapped Chinese text is made.
void editMade(Backend&, Window& w, Control& c) {
    const ControlDesc& d = c.desc;
    // No input method over digits-only boxes: its results would be refused anyway.
    if (d.numbersOnly) ImmAssociateContextEx(c.hwnd, nullptr, 0);
    if (d.maxLength > 0) SendMessageW(c.hwnd, EM_LIMITTEXT, static_cast<WPARAM>(d.maxLength), 0);
    editMargins(w, c);
    if (!d.text.empty()) {
        c.programWrite = true;
        SetWindowTextW(c.hwnd, widen(d.text).c_str());
        c.programWrite = false;
    }
    c.lastText = windowText(c.hwnd);
}

void editCommand(Backend& b, Control& c, UINT code) {
    if (code == EN_CHANGE && !c.programWrite) b.editChanged(c);
}

// ---- buttons, radio buttons and check boxes --------------------------------------

void buttonCommand(Backend& b, Control& c, UINT code) {
    if (code == BN_CLICKED) b.buttonClicked(c);
}

void choiceMade(Backend&, Window&, Control& c) {
    SendMessageW(c.hwnd, BM_SETCHECK, static_cast<WPARAM>(c.desc.checked), 0);
}

// ---- drop-down lists ------------------------------------------------------------

// The list hangs below the line; the system takes the window's height for both.
constexpr int kListHeight = 160;

void dropDownStyle(const ControlDesc&, DWORD& style, DWORD&) { style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL; }

// The line as tall as its description, at any DPI, and the list below it.
void dropDownSize(Window& w, Control& c) {
    const Rect r = w.backend->deviceRect(c);
    SendMessageW(c.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, r.height - w.px(6)));
    SetWindowPos(c.hwnd, nullptr, 0, 0, r.width, r.height + w.px(kListHeight), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void dropDownMade(Backend&, Window& w, Control& c) {
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    if (GetComboBoxInfo(c.hwnd, &parts) && parts.hwndItem)
        SetWindowSubclass(parts.hwndItem, dropDownLineProc, 0, reinterpret_cast<DWORD_PTR>(&c));
    fillDropDown(c);
    dropDownSize(w, c);
}

void dropDownCommand(Backend& b, Control& c, UINT code) {
    switch (code) {
    case CBN_DROPDOWN: b.fire(c.desc.onDropDown); return;
    case CBN_SELCHANGE: {
        // The line takes the entry only after this notice: it is written now, so a reader sees the choice.
        const LRESULT at = SendMessageW(c.hwnd, CB_GETCURSEL, 0, 0);
        if (at < 0 || static_cast<size_t>(at) >= c.desc.items.size()) return;
        c.programWrite = true;
        SetWindowTextW(c.hwnd, widen(c.desc.items[static_cast<size_t>(at)]).c_str());
        c.programWrite = false;
        c.desc.text = c.desc.items[static_cast<size_t>(at)];
        b.fire(c.desc.onChanged);
        return;
    }
    case CBN_EDITCHANGE:
        if (!c.programWrite) b.fire(c.desc.onChanged);
        return;
    default: return;
    }
}

// ---- the rest --------------------------------------------------------------------

void progressMade(Backend&, Window&, Control& c) {
    SendMessageW(c.hwnd, PBM_SETRANGE32, 0, c.desc.maximum);
    SendMessageW(c.hwnd, PBM_SETPOS, static_cast<WPARAM>(c.desc.position), 0);
}

// A strip of 20 pixels, as the page area assumes.
void tabStrip(Window& w, Control& c) { SendMessageW(c.hwnd, TCM_SETITEMSIZE, 0, MAKELPARAM(0, w.px(18))); }

void tabMade(Backend& b, Window& w, Control& c) {
    const ControlDesc& d = c.desc;
    for (size_t i = 0; i < d.pages.size(); ++i) {
        std::wstring caption = widen(d.pages[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(c.hwnd, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    tabStrip(w, c);
    const size_t n = std::max<size_t>(d.pages.size(), 1);
    for (size_t i = 0; i < n; ++i) {
        HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (i == 0 ? WS_VISIBLE : 0),
                                    0, 0, 0, 0, c.hwnd, nullptr, b.instance(), &c);
        if (page) c.pages.push_back(page);
    }
    b.placePages(c);
}

void tabRescaled(Window& w, Control& c) {
    tabStrip(w, c);
    w.backend->placePages(c);
}

// Pages change only when the program says so.
LRESULT tabNotified(Control&, const NMHDR& n) { return n.code == static_cast<UINT>(TCN_SELCHANGING) ? TRUE : 0; }

// File dialogs keep their buffer between runs.
void fileDialogMade(Backend&, Window&, Control& c) { c.fileName.assign(4096, L'\0'); }

// Containers let the Tab key walk into the controls they hold.
constexpr DWORD kHolds = WS_CLIPCHILDREN;
constexpr DWORD kHoldsEx = WS_EX_CONTROLPARENT;

// In the order of ControlKind. Every kind with a face takes WS_TABSTOP from its
// description if it takes the focus (traitsOf).
constexpr std::array<Win32Kind, 15> kRows{{
    {.kind = ControlKind::Label, .windowClass = kLabelClass},
    {.kind = ControlKind::Edit, .windowClass = L"EDIT", .styleOf = editStyle, .subclass = editControlProc,
     .textOnceMade = true, .made = editMade, .rescaled = editMargins, .command = editCommand},
    {.kind = ControlKind::Radio, .windowClass = L"BUTTON", .style = BS_RADIOBUTTON, .subclass = systemControlProc,
     .made = choiceMade, .command = buttonCommand},
    {.kind = ControlKind::Check, .windowClass = L"BUTTON", .style = BS_AUTOCHECKBOX, .subclass = systemControlProc,
     .made = choiceMade, .command = buttonCommand},
    {.kind = ControlKind::GroupBox, .windowClass = kGroupClass, .style = kHolds, .exStyle = kHoldsEx},
    {.kind = ControlKind::Shape, .windowClass = kShapeClass, .style = kHolds, .exStyle = kHoldsEx},
    {.kind = ControlKind::Tab, .windowClass = WC_TABCONTROLW, .style = kHolds | TCS_BOTTOM | TCS_FOCUSNEVER,
     .exStyle = kHoldsEx, .subclass = systemControlProc, .made = tabMade, .rescaled = tabRescaled, .notified = tabNotified},
    {.kind = ControlKind::Picture, .windowClass = kPictureClass},
    {.kind = ControlKind::PictureButton, .windowClass = L"BUTTON", .style = BS_OWNERDRAW, .subclass = ownerButtonProc,
     .command = buttonCommand, .draw = drawPictureButton},
    {.kind = ControlKind::PushButton, .windowClass = L"BUTTON", .style = BS_OWNERDRAW, .subclass = ownerButtonProc,
     .command = buttonCommand, .draw = drawPushButton},
    {.kind = ControlKind::SuperButton, .windowClass = L"BUTTON", .style = BS_OWNERDRAW, .subclass = ownerButtonProc,
     .command = buttonCommand, .draw = drawSuperButton},
    {.kind = ControlKind::Progress, .windowClass = PROGRESS_CLASSW, .subclass = systemControlProc, .made = progressMade},
    {.kind = ControlKind::DropDown, .windowClass = WC_COMBOBOXW, .styleOf = dropDownStyle, .subclass = systemControlProc,
     .made = dropDownMade, .rescaled = dropDownSize, .command = dropDownCommand},
    {.kind = ControlKind::Timer},
    {.kind = ControlKind::FileDialog, .made = fileDialogMade},
}};

// Rows in order, one for each kind, a window class exactly for the kinds with a face.
constexpr bool rowsMatchTraits() {
    if (kRows.size() != kKindTraits.size()) return false;
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].kind != kKindTraits[i].kind || (kRows[i].windowClass != nullptr) != kKindTraits[i].hasFace)
            return false;
    return true;
}
static_assert(rowsMatchTraits());

} // namespace

void fillDropDown(Control& c) {
    if (!c.hwnd) return;
    // Emptying the list empties the line too: what was typed stays.
    const std::wstring typed = windowText(c.hwnd);
    c.programWrite = true;
    SendMessageW(c.hwnd, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : c.desc.items)
        SendMessageW(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
    SetWindowTextW(c.hwnd, typed.empty() ? widen(c.desc.text).c_str() : typed.c_str());
    c.programWrite = false;
}

const Win32Kind& win32Kind(ControlKind k) { return kRows[static_cast<std::size_t>(k)]; }

} // namespace oravix::win32
