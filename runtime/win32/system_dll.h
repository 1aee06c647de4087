#pragma once
// A function of a system DLL, loaded at its first use. The file dialog, the
// sounds, the music and standby pull in large DLLs (comdlg32 brings the print
// stack) that a program waiting in the notification area never needs.
#include <windows.h>

namespace oravix::win32 {

template <class F>
F* systemFunction(const wchar_t* dll, const char* name) {
    HMODULE m = GetModuleHandleW(dll);
    if (!m) m = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return m ? reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

} // namespace oravix::win32
