// The floor: the least a window program with one label costs under the same
// toolchain and link settings as oravix.exe. The benchmark's yardstick.
#include <windows.h>

static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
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
    wc.lpszClassName = L"OravixFloor";
    RegisterClassW(&wc);
    HWND w = CreateWindowW(L"OravixFloor", L"floor", WS_OVERLAPPEDWINDOW, 50, 50, 414, 434, nullptr, nullptr, inst, nullptr);
    CreateWindowW(L"STATIC", L"floor", WS_CHILD | WS_VISIBLE, 10, 10, 300, 20, w, nullptr, inst, nullptr);
    ShowWindow(w, show);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
