#pragma once
// Our window classes, and the record each of our windows carries to its procedure.
#include <windows.h>

namespace oravix::win32 {

struct WindowClass {
    const wchar_t* name = nullptr;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    HBRUSH background = nullptr;  // not owned
    bool arrow = false;           // the arrow pointer over it; else none of its own
};

// False if the system refused it, or has it already.
inline bool registerClass(const WindowClass& c) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = c.style;
    wc.lpfnWndProc = c.proc;
    wc.hInstance = c.instance;
    wc.hCursor = c.arrow ? LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */) : nullptr;
    wc.hbrBackground = c.background;
    wc.lpszClassName = c.name;
    return RegisterClassExW(&wc) != 0;
}

// The record lives in GWLP_USERDATA; null until attached and once detached.
template <class Record>
void attachRecord(HWND h, Record* r) {
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(r));
}

inline void detachRecord(HWND h) { SetWindowLongPtrW(h, GWLP_USERDATA, 0); }

template <class Record>
Record* attachedRecord(HWND h) {
    return reinterpret_cast<Record*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

// For a window procedure: the record given to CreateWindowExW, attached at WM_NCCREATE.
template <class Record>
Record* recordFromCreation(HWND h, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) attachRecord(h, static_cast<Record*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    return attachedRecord<Record>(h);
}

} // namespace oravix::win32
