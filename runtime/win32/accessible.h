#pragma once
// What a screen reader reads of the program's windows: a small IAccessible for each
// window and control, asked for through WM_GETOBJECT. Its name, role and state come
// from the kind's row (runtime/control_kinds.h) and the description; oleacc, ole32 and
// oleaut32 are loaded when a reader first asks, so a program nobody reads never pays for them.
#include <windows.h>

namespace oravix::win32 {

class Backend;

// WM_GETOBJECT for the client area of one of the program's windows or controls;
// false: the system's own answer stands.
bool answerGetObject(Backend& b, HWND h, WPARAM wp, LPARAM lp, LRESULT& out);

// Shown and inside every container's client area up to the top window, enabled or not:
// the drop-down panels wait below the window's visible part.
bool inView(HWND h, HWND top);

} // namespace oravix::win32
