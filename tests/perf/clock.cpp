// The one-label clock: the floor with its label rewritten from a 1-second
// timer, the yardstick for what a program that ticks may cost at rest.
#include <windows.h>

#include <cwchar>

static HWND label;

static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        SYSTEMTIME t;
        GetLocalTime(&t);
        wchar_t s[32];
        swprintf(s, 32, L"%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
        SetWindowTextW(label, s);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"OravixClock";
    RegisterClassW(&wc);
    HWND w = CreateWindowW(L"OravixClock", L"clock", WS_OVERLAPPEDWINDOW, 50, 50, 414, 434, nullptr, nullptr, inst, nullptr);
    label = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 300, 20, w, nullptr, inst, nullptr);
    SetTimer(w, 1, 1000, nullptr);
    ShowWindow(w, show);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
