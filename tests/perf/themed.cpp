// The themed floor: the floor with what oravix.exe's look cannot do without, and
// nothing of its own: the common controls of version 6 with visual styles (a tab
// strip, an edit box, a radio button, a check box, a progress bar) and a line of
// Chinese text in 宋体. Not a goal of the benchmark: it shows how much of the
// distance to the floor the look itself costs.
#include <windows.h>
#include <commctrl.h>

static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"OravixThemed";
    RegisterClassW(&wc);
    HWND w = CreateWindowW(L"OravixThemed", L"themed", WS_OVERLAPPEDWINDOW, 50, 50, 414, 434, nullptr, nullptr, inst, nullptr);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    auto add = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int cx, int cy) {
        HWND c = CreateWindowW(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, w, nullptr, inst, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return c;
    };
    HWND tab = add(WC_TABCONTROLW, L"", TCS_BOTTOM, 10, 130, 245, 162);
    const wchar_t* pages[] = {L"定时关机", L"计时关机", L"其他功能"};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(pages[i]);
        SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    add(L"STATIC", L"获取当前时间数据,请稍后...", 0, 10, 10, 300, 20);
    add(L"EDIT", L"23", ES_NUMBER, 10, 40, 30, 18);
    add(L"BUTTON", L"关机", BS_AUTORADIOBUTTON, 10, 70, 60, 16);
    add(L"BUTTON", L"运行程序", BS_AUTOCHECKBOX, 80, 70, 80, 16);
    add(PROGRESS_CLASSW, L"", 0, 10, 100, 240, 16);
    ShowWindow(w, show);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
