#pragma once
// The Win32 side of each control kind, one row per kind (kinds.cpp); what every
// backend knows of a kind is its row in runtime/control_kinds.h. The backend
// looks rows up, so this names its types without including it.
#include <windows.h>
#include <commctrl.h>

#include "runtime/desc.h"

namespace oravix::win32 {

class Backend;
struct Window;
struct Control;

struct Win32Kind {
    ControlKind kind;
    const wchar_t* windowClass = nullptr;  // null: no face, nothing is made
    DWORD style = 0;                       // besides a child's and what the description asks of every control
    DWORD exStyle = 0;
    // The style bits its description chooses.
    void (*styleOf)(const ControlDesc&, DWORD& style, DWORD& exStyle) = nullptr;
    SUBCLASSPROC subclass = nullptr;       // null: its class's own procedure
    bool textOnceMade = false;             // made empty: `made` writes its text
    // Once made, with its font (faceless kinds: once their record is there).
    void (*made)(Backend&, Window&, Control&) = nullptr;
    // At a new DPI, once its font and place are set.
    void (*rescaled)(Window&, Control&) = nullptr;
    // A WM_COMMAND notification it sent; null: not the program's to answer.
    void (*command)(Backend&, Control&, UINT code) = nullptr;
    // A WM_NOTIFY it sent: the answer; null: not the program's to answer.
    LRESULT (*notified)(Control&, const NMHDR&) = nullptr;
    // An owner-drawn face, into a buffer the size of the control.
    void (*draw)(Control&, HDC, const RECT&, bool pressed, bool enabled) = nullptr;
};

const Win32Kind& win32Kind(ControlKind k);
// A drop-down's list made again from its description's entries, keeping what its line holds.
void fillDropDown(Control& c);

// The procedures and faces the rows name (controls.cpp).
LRESULT CALLBACK editControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
LRESULT CALLBACK systemControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
LRESULT CALLBACK ownerButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
// A drop-down's line, where Tab puts the focus: a reader asking it is answered by the drop-down.
LRESULT CALLBACK dropDownLineProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
void drawPictureButton(Control& c, HDC dc, const RECT& rc, bool pressed, bool enabled);
void drawSuperButton(Control& c, HDC dc, const RECT& rc, bool pressed, bool enabled);
void drawPushButton(Control& c, HDC dc, const RECT& rc, bool pressed, bool enabled);

} // namespace oravix::win32
