// probe.exe: reads Oravix windows from inside the Wine prefix and prints JSON
// (UTF-8) so the end-to-end tests can check texts, places and states. It never
// sends input (but for post); reading texts and check states is all it asks of the windows.
//
//   probe list [--all]              visible top-level "Oravix.*" windows (--all: every top-level window)
//   probe tree <Class>              that window (a visible one first, else a hidden one) and all its descendants
//   probe control <Class> <name>    that named control of the window (as tree finds the window) and its
//                                   descendants: one control's look costs less than the whole tree's
//   probe wait <Class> <seconds>    wait until a visible window of that class exists, then print it as in list
//   probe gone <Class> <seconds>    wait until no visible window of that class exists
//   probe focus                     the foreground window and the focused control
//   probe hold                      bring the desktop up, print {"ready": true} and stay until killed
//   probe serve                     as hold, then answer commands read from stdin, one a line: the
//                                   arguments space-separated, each "x" and the hex of its UTF-8; each answer is
//                                   the command's output, then the line "#end <exit code>"
//   probe broadcast <Message>       post the registered window message of that name to every top-level
//                                   window, as Explorer posts "TaskbarCreated" when it starts again
//   probe info                      code pages, locale, screen size and work area Wine gives programs
//   probe glyphs <face> <text>      which face a font request gets and how many characters of text it
//                                   lacks (face "@gui": DEFAULT_GUI_FONT, "@message": the message font)
//   probe extent <face> <px> <text> width and height of text in that face, px pixels high (GB2312
//                                   character set, as the program asks for its dialog font)
//   probe sample <Class> <name> <seconds> <ms>
//                                   the text of that named control every ms for seconds, as a list of
//                                   distinct texts with how often each was seen
//   probe post <Class> <name> <text> post WM_CHAR for each character of text to that named control, as
//                                   another program may (the one command that acts on the program)
//   probe resources <Class>         what the process owning that window holds: GetGuiResources GDI and
//                                   USER counts, GetProcessHandleCount, and measures that still work
//                                   where Wine stubs those (see resources() below)
//   probe acc <Class>               the accessibility tree of that window's client area, as a screen
//                                   reader reads it through oleacc: name, role, state, shortcut, value
//                                   and children of each object (AccessibleChildren)
//   probe menu                      the items of the pop-up menu shown (#32768): through oleacc, and the
//                                   menu's own item texts where the system lets another process read them
//   probe relay <names>             sets HKCU\Software\Wine\Debug RelayInclude (names ';'-separated): what
//                                   the next program started with +relay traces
//   probe alert <Class> <seconds>   prints {"ready": true}, then waits for EVENT_SYSTEM_ALERT from a
//                                   window of that class and prints it with its object's name and role
//                                   and the foreground window at that moment
//
// Tree nodes carry: name (from the property), class, hwnd, id, text, rect (screen), local (in the
// parent's client area), client_screen (client area in screen coordinates), style, visible,
// enabled, focused, checked (check boxes and radio buttons only), position (progress bars only),
// first_visible_line, lines and last_char (client x, y of the last character; multi-line edit
// boxes only), children.
//
// Exit code: 0 found/ok, 1 not found or timed out, 2 bad arguments.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t* const kPrefix = L"Oravix.";
const wchar_t* const kNameProp = L"Oravix.Name";
const wchar_t* const kUnfinishedProp = L"Oravix.Unfinished";  // still to be completed

std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string quote(const std::wstring& w) {
    std::string out = "\"";
    for (unsigned char c : utf8(w)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string rectJson(const RECT& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return buf;
}

std::string hwndJson(HWND h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\"0x%llx\"", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(h)));
    return buf;
}

std::wstring className(HWND h) {
    wchar_t buf[256] = {};
    GetClassNameW(h, buf, 256);
    return buf;
}

// WM_GETTEXT, not GetWindowText: an edit control in another process keeps its
// text in its own buffer, and only the message reaches it.
std::wstring windowText(HWND h) {
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &len)) return {};
    std::wstring buf(len + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(buf.data()), SMTO_ABORTIFHUNG, 2000, &got))
        return {};
    buf.resize(got);
    return buf;
}

std::wstring controlName(HWND h) {
    auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(h, kNameProp)));
    if (!atom) return {};
    wchar_t buf[256] = {};
    UINT n = GlobalGetAtomNameW(atom, buf, 256);
    return std::wstring(buf, n);
}

bool isButtonWithCheck(HWND h, LONG style) {
    if (_wcsicmp(className(h).c_str(), L"Button") != 0) return false;
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
    case BS_3STATE: case BS_AUTO3STATE:
        return true;
    }
    return false;
}

std::string workArea() {
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return rectJson(r);
}

std::string pad(int depth) { return std::string(static_cast<size_t>(depth) * 2, ' '); }

HWND focusedControl(HWND top) {
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &gti)) return nullptr;
    return gti.hwndFocus;
}

std::string topJson(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    std::string s = "{\"class\": " + quote(className(h)) + ", \"hwnd\": " + hwndJson(h) + ", \"pid\": " +
                    std::to_string(pid) + ", \"text\": " + quote(windowText(h)) + ", \"rect\": " + rectJson(r) +
                    ", \"visible\": " + (IsWindowVisible(h) ? "true" : "false") +
                    ", \"enabled\": " + (IsWindowEnabled(h) ? "true" : "false") +
                    ", \"foreground\": " + (GetForegroundWindow() == h ? "true" : "false") +
                    ", \"topmost\": " + ((GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) ? "true" : "false");
    HWND owner = GetWindow(h, GW_OWNER);
    if (owner) s += ", \"owner\": " + hwndJson(owner) + ", \"owner_class\": " + quote(className(owner));
    return s + "}";
}

void nodeJson(HWND h, HWND focus, int depth, std::string& out) {
    RECT r{};
    GetWindowRect(h, &r);
    RECT local = r;
    HWND parent = GetAncestor(h, GA_PARENT);
    if (parent && parent != GetDesktopWindow()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&local), 2);
    RECT client{};
    GetClientRect(h, &client);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&client), 2);
    LONG style = GetWindowLongW(h, GWL_STYLE);
    char bits[64];
    std::snprintf(bits, sizeof bits, "\"0x%08lx\"", static_cast<unsigned long>(style));
    out += pad(depth) + "{\"name\": " + quote(controlName(h)) + ", \"class\": " + quote(className(h)) +
           ", \"hwnd\": " + hwndJson(h) + ", \"id\": " + std::to_string(GetDlgCtrlID(h)) +
           ", \"text\": " + quote(windowText(h)) + ", \"rect\": " + rectJson(r) + ", \"local\": " + rectJson(local) +
           ", \"client_screen\": " + rectJson(client) + ", \"style\": " + bits +
           ", \"visible\": " + (IsWindowVisible(h) ? "true" : "false") +
           ", \"enabled\": " + (IsWindowEnabled(h) ? "true" : "false") +
           ", \"focused\": " + (h == focus ? "true" : "false");
    if (isButtonWithCheck(h, style)) {
        DWORD_PTR state = 0;
        SendMessageTimeoutW(h, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
        out += ", \"checked\": " + std::to_string(state);
    }
    if (_wcsicmp(className(h).c_str(), L"msctls_progress32") == 0) {
        DWORD_PTR pos = 0;
        SendMessageTimeoutW(h, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &pos);
        out += ", \"position\": " + std::to_string(pos);
    }
    if (_wcsicmp(className(h).c_str(), L"Edit") == 0 && (style & ES_MULTILINE)) {
        // How far a long text is scrolled: the first line shown and where its last character is.
        DWORD_PTR top = 0, lines = 0, len = 0, pos = 0;
        SendMessageTimeoutW(h, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 2000, &top);
        SendMessageTimeoutW(h, EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &lines);
        SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &len);
        if (len) SendMessageTimeoutW(h, EM_POSFROMCHAR, len - 1, 0, SMTO_ABORTIFHUNG, 2000, &pos);
        out += ", \"first_visible_line\": " + std::to_string(top) + ", \"lines\": " + std::to_string(lines) +
               ", \"last_char\": [" + std::to_string(static_cast<short>(LOWORD(pos))) + "," +
               std::to_string(static_cast<short>(HIWORD(pos))) + "]";
    }
    out += ", \"children\": [";
    bool first = true;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        out += first ? "\n" : ",\n";
        first = false;
        nodeJson(c, focus, depth + 1, out);
    }
    out += first ? "]}" : "\n" + pad(depth) + "]}";
}

struct Found {
    std::vector<HWND> windows;
    const wchar_t* cls = nullptr;  // exact class, or null for the prefix match
    bool all = false;              // hidden ones too (and, without cls, every class)
};

BOOL CALLBACK collect(HWND h, LPARAM lp) {
    // Found once every control is in it.
    if (GetPropW(h, kUnfinishedProp)) return TRUE;
    auto* f = reinterpret_cast<Found*>(lp);
    std::wstring cls = className(h);
    bool shown = f->all || IsWindowVisible(h);
    if (f->cls ? cls == f->cls && shown : f->all || (cls.rfind(kPrefix, 0) == 0 && shown)) f->windows.push_back(h);
    return TRUE;
}

std::vector<HWND> topWindows(const wchar_t* cls, bool all = false) {
    Found f;
    f.cls = cls;
    f.all = all;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&f));
    return f.windows;
}

void emit(const std::string& s) {
    // Bytes straight to the handle: the harness reads UTF-8 from a file.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    std::string line = s + "\n";
    WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string listJson(const std::vector<HWND>& wins) {
    std::string s = "[";
    for (size_t i = 0; i < wins.size(); ++i) s += (i ? ",\n " : "") + topJson(wins[i]);
    return s + "]";
}

int waitFor(const wchar_t* cls, double seconds, bool present) {
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        auto wins = topWindows(cls);
        if (!wins.empty() == present) {
            emit(listJson(wins));
            return 0;
        }
        if (GetTickCount64() >= deadline) {
            emit(listJson(wins));
            return 1;
        }
        Sleep(10);
    }
}

// Answers "will this text show as boxes?" without looking at pixels.
int glyphs(const std::wstring& face, const std::wstring& text) {
    HFONT font = nullptr;
    bool owned = false;
    if (face == L"@gui") {
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    } else {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        LOGFONTW lf = ncm.lfMessageFont;
        if (face != L"@message") {
            lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
            lf.lfCharSet = DEFAULT_CHARSET;
        }
        font = CreateFontIndirectW(&lf);
        owned = true;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t used[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, used);
    std::vector<WORD> idx(text.size());
    GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), idx.data(), GGI_MARK_NONEXISTING_GLYPHS);
    int missing = 0;
    for (WORD g : idx) missing += g == 0xffff;
    SelectObject(dc, old);
    DeleteDC(dc);
    if (owned) DeleteObject(font);
    emit("{\"requested\": " + quote(face) + ", \"face\": " + quote(used) + ", \"chars\": " +
         std::to_string(text.size()) + ", \"missing\": " + std::to_string(missing) + "}");
    return missing ? 1 : 0;
}

int extent(const std::wstring& face, int px, const std::wstring& text) {
    HFONT font = CreateFontW(-px, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    emit("{\"width\": " + std::to_string(size.cx) + ", \"height\": " + std::to_string(size.cy) + "}");
    return 0;
}

// Wine 8 stubs GetGuiResources (0, ERROR_CALL_NOT_IMPLEMENTED), so the honest
// measures that remain are reported beside it:
//  - gdi_table: live, non-stock entries of the process's GDI handle table, which
//    Wine keeps in the process's own memory and publishes in its PEB
//    (GdiSharedHandleTable, as Windows does); read with ReadProcessMemory;
//  - windows: every window of the process, top-level and child (the bulk of its
//    USER objects; icons, cursors and menus cannot be seen from outside);
//  - handle_count: GetProcessHandleCount (0 under Wine 8); handle_table: the size of
//    the process's handle table from the system process list (Wine reports the
//    allocated size, which doubles as it fills); handles_open: the handles that
//    can be duplicated out of that table, i.e. the ones in use;
//  - memory: private bytes and working set.
struct GdiEntry {  // GDI_HANDLE_ENTRY, 24 bytes on x64
    unsigned long long object;
    unsigned short ownerPid, ownerCount;
    unsigned char extType, generation;
    unsigned short unique;
    unsigned long long userPointer;
};
static_assert(sizeof(GdiEntry) == 24);
constexpr size_t kGdiEntries = 0x10000;
constexpr size_t kPebGdiTableOffset = 0xF8;  // PEB.GdiSharedHandleTable on x64

long long gdiTableCount(HANDLE process) {
    using QueryProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION pbi{};
    if (!query || query(process, ProcessBasicInformation, &pbi, sizeof pbi, nullptr) != 0) return -1;
    ULONG_PTR table = 0;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const char*>(pbi.PebBaseAddress) + kPebGdiTableOffset, &table,
                           sizeof table, &got) || !table)
        return -1;
    std::vector<GdiEntry> entries(kGdiEntries);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(), entries.size() * sizeof(GdiEntry),
                           &got))
        return -1;
    long long n = 0;
    for (const auto& e : entries) n += (e.extType & 0x7f) != 0 && !(e.extType & 0x80);
    return n;
}

long long systemHandleCount(DWORD pid) {
    using QuerySystem = LONG(WINAPI*)(SYSTEM_INFORMATION_CLASS, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QuerySystem>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    std::vector<unsigned char> buf(1 << 20);
    ULONG need = 0;
    while (query(SystemProcessInformation, buf.data(), static_cast<ULONG>(buf.size()), &need) != 0) {
        if (buf.size() >= (64u << 20)) return -1;
        buf.resize(buf.size() * 2);
    }
    for (size_t off = 0;;) {
        auto* p = reinterpret_cast<SYSTEM_PROCESS_INFORMATION*>(buf.data() + off);
        if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(p->UniqueProcessId)) == pid) return p->HandleCount;
        if (!p->NextEntryOffset) return -1;
        off += p->NextEntryOffset;
    }
}

long long openHandles(HANDLE process, long long tableSize) {
    if (tableSize <= 0) return -1;
    long long n = 0;
    for (long long i = 1; i <= tableSize; ++i) {
        HANDLE copy = nullptr;
        auto h = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(i * 4));
        if (DuplicateHandle(process, h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            ++n;
            CloseHandle(copy);
        }
    }
    return n;
}

BOOL CALLBACK countChild(HWND, LPARAM lp) {
    ++*reinterpret_cast<long long*>(lp);
    return TRUE;
}

BOOL CALLBACK countOwn(HWND h, LPARAM lp) {
    auto* acc = reinterpret_cast<std::pair<DWORD, long long>*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == acc->first) {
        ++acc->second;
        EnumChildWindows(h, countChild, reinterpret_cast<LPARAM>(&acc->second));
    }
    return TRUE;
}

int resources(const wchar_t* cls) {
    auto wins = topWindows(cls);
    if (wins.empty()) wins = topWindows(cls, true);
    if (wins.empty()) {
        emit("null");
        return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(wins.front(), &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_DUP_HANDLE, FALSE, pid);
    if (!process) {
        emit("{\"pid\": " + std::to_string(pid) + ", \"error\": \"OpenProcess " + std::to_string(GetLastError()) + "\"}");
        return 1;
    }
    SetLastError(0);
    DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    DWORD gdiErr = GetLastError();
    SetLastError(0);
    DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    DWORD userErr = GetLastError();
    DWORD handles = 0;
    long long handleCount = GetProcessHandleCount(process, &handles) ? static_cast<long long>(handles) : -1;
    const long long table = systemHandleCount(pid);
    std::pair<DWORD, long long> own{pid, 0};
    EnumWindows(countOwn, reinterpret_cast<LPARAM>(&own));
    PROCESS_MEMORY_COUNTERS_EX mem{};
    mem.cb = sizeof mem;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&mem), sizeof mem);
    emit("{\"pid\": " + std::to_string(pid) + ", \"gdi_objects\": " + std::to_string(gdi) +
         ", \"gdi_objects_error\": " + std::to_string(gdiErr) + ", \"user_objects\": " + std::to_string(user) +
         ", \"user_objects_error\": " + std::to_string(userErr) + ", \"handle_count\": " + std::to_string(handleCount) +
         ", \"handle_table\": " + std::to_string(table) +
         ", \"handles_open\": " + std::to_string(openHandles(process, table)) +
         ", \"gdi_table\": " + std::to_string(gdiTableCount(process)) + ", \"windows\": " + std::to_string(own.second) +
         ", \"private_bytes\": " + std::to_string(mem.PrivateUsage) +
         ", \"working_set\": " + std::to_string(mem.WorkingSetSize) + "}");
    CloseHandle(process);
    return 0;
}

// Finds a named control below h.
HWND findNamed(HWND h, const std::wstring& name) {
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (controlName(c) == name) return c;
        if (HWND deeper = findNamed(c, name)) return deeper;
    }
    return nullptr;
}

// Reading in a loop of our own: many samples a second, where one probe run each would take long.
int sample(const wchar_t* cls, const std::wstring& name, double seconds, int ms) {
    const auto wins = topWindows(cls);
    HWND c = wins.empty() ? nullptr : findNamed(wins.front(), name);
    if (!c) {
        emit("null");
        return 1;
    }
    std::vector<std::pair<std::wstring, int>> seen;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    int total = 0;
    while (GetTickCount64() < deadline && IsWindow(c)) {
        const std::wstring text = windowText(c);
        auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == text; });
        if (it == seen.end()) seen.emplace_back(text, 1);
        else ++it->second;
        ++total;
        Sleep(static_cast<DWORD>(ms));
    }
    std::string out = "{\"samples\": " + std::to_string(total) + ", \"texts\": [";
    for (size_t i = 0; i < seen.size(); ++i)
        out += (i ? ", " : "") + std::string("[") + quote(seen[i].first) + ", " + std::to_string(seen[i].second) + "]";
    emit(out + "]}");
    return 0;
}

HWND namedControl(const wchar_t* cls, const std::wstring& name) {
    const auto wins = topWindows(cls);
    return wins.empty() ? nullptr : findNamed(wins.front(), name);
}

int post(const wchar_t* cls, const std::wstring& name, const std::wstring& text) {
    HWND c = namedControl(cls, name);
    bool ok = c != nullptr;
    for (wchar_t ch : text) ok = ok && PostMessageW(c, WM_CHAR, ch, 1);
    emit(ok ? "{\"posted\": true}" : "{\"posted\": false}");
    return ok ? 0 : 1;
}

// ---- accessibility, as a screen reader reads it -------------------------------------

// Ours: mingw's IID_IAccessible from -loleacc can come out wrong.
const GUID kIAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

template <class Get>
std::wstring takeString(Get get) {
    BSTR b = nullptr;
    const HRESULT hr = get(&b);
    std::wstring s = SUCCEEDED(hr) && b ? std::wstring(b, SysStringLen(b)) : std::wstring();
    if (b) SysFreeString(b);
    return s;
}

std::string hex(long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\"0x%lx\"", static_cast<unsigned long>(v));
    return buf;
}

// One object (child 0) or one simple element of it (child > 0).
std::string accNode(IAccessible* a, long child, int depth) {
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = child;
    const std::wstring name = takeString([&](BSTR* b) { return a->get_accName(id, b); });
    const std::wstring value = takeString([&](BSTR* b) { return a->get_accValue(id, b); });
    const std::wstring shortcut = takeString([&](BSTR* b) { return a->get_accKeyboardShortcut(id, b); });
    VARIANT role{}, state{};
    a->get_accRole(id, &role);
    a->get_accState(id, &state);
    std::string out = pad(depth) + "{\"name\": " + quote(name) + ", \"role\": " +
                      std::to_string(role.vt == VT_I4 ? role.lVal : -1) + ", \"state\": " +
                      hex(state.vt == VT_I4 ? state.lVal : 0) + ", \"shortcut\": " + quote(shortcut) +
                      ", \"value\": " + quote(value);
    HWND h = nullptr;
    if (child == CHILDID_SELF && SUCCEEDED(WindowFromAccessibleObject(a, &h)) && h)
        out += ", \"hwnd\": " + hwndJson(h) + ", \"control\": " + quote(controlName(h));
    out += ", \"children\": [";
    long count = 0;
    if (child == CHILDID_SELF && depth < 24 && SUCCEEDED(a->get_accChildCount(&count)) && count > 0) {
        std::vector<VARIANT> kids(static_cast<size_t>(count));
        long got = 0;
        if (SUCCEEDED(AccessibleChildren(a, 0, count, kids.data(), &got))) {
            for (long i = 0; i < got; ++i) {
                out += i ? ",\n" : "\n";
                VARIANT& k = kids[static_cast<size_t>(i)];
                IAccessible* sub = nullptr;
                if (k.vt == VT_DISPATCH && k.pdispVal &&
                    SUCCEEDED(k.pdispVal->QueryInterface(kIAccessible, reinterpret_cast<void**>(&sub))) && sub) {
                    out += accNode(sub, CHILDID_SELF, depth + 1);
                    sub->Release();
                } else if (k.vt == VT_I4) {
                    out += accNode(a, k.lVal, depth + 1);
                } else {
                    out += pad(depth + 1) + "null";
                }
                VariantClear(&k);
            }
            if (got) out += "\n" + pad(depth);
        }
    }
    return out + "]}";
}

std::string accTree(HWND h) {
    IAccessible* a = nullptr;
    if (FAILED(AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                          reinterpret_cast<void**>(&a))) || !a)
        return "null";
    std::string out = accNode(a, CHILDID_SELF, 0);
    a->Release();
    return out;
}

int acc(const wchar_t* cls) {
    auto wins = topWindows(cls);
    if (wins.empty()) wins = topWindows(cls, true);
    if (wins.empty()) {
        emit("null");
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    emit(accTree(wins.front()));
    return 0;
}

int menu() {
    HWND popup = nullptr;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h) && className(h) == L"#32768") popup = h;
    if (!popup) {
        emit("null");
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string items = "[";
    const auto hmenu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    const int n = hmenu ? GetMenuItemCount(hmenu) : -1;
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_STRING;
        mi.dwTypeData = text;
        mi.cch = 255;
        const bool ok = GetMenuItemInfoW(hmenu, static_cast<UINT>(i), TRUE, &mi);
        items += std::string(i ? ", " : "") + "{\"text\": " + quote(ok ? text : L"") + ", \"type\": " +
                 hex(ok ? static_cast<long>(mi.fType) : -1) + "}";
    }
    emit("{\"hwnd\": " + hwndJson(popup) + ", \"count\": " + std::to_string(n) + ", \"items\": " + items +
         "], \"acc\": " + accTree(popup) + "}");
    return 0;
}

struct Alert {
    HWND hwnd = nullptr;
    LONG object = 0, child = 0;
    HWND foreground = nullptr;
    const wchar_t* cls = nullptr;
} g_alert;

void CALLBACK onAlert(HWINEVENTHOOK, DWORD, HWND h, LONG object, LONG child, DWORD, DWORD) {
    // Only noted here: the object is read once the program is out of its call.
    if (g_alert.hwnd || !h || className(GetAncestor(h, GA_ROOT)) != g_alert.cls) return;
    g_alert.hwnd = h;
    g_alert.object = object;
    g_alert.child = child;
    g_alert.foreground = GetForegroundWindow();
}

int alert(const wchar_t* cls, double seconds) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_alert.cls = cls;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, onAlert, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    emit(hook ? "{\"ready\": true}" : "{\"ready\": false}");
    if (!hook) return 1;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    while (!g_alert.hwnd && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    UnhookWinEvent(hook);
    if (!g_alert.hwnd) {
        emit("{\"alert\": null}");
        return 1;
    }
    IAccessible* a = nullptr;
    VARIANT child{};
    std::string object = "null";
    if (SUCCEEDED(AccessibleObjectFromEvent(g_alert.hwnd, static_cast<DWORD>(g_alert.object),
                                            static_cast<DWORD>(g_alert.child), &a, &child)) && a) {
        object = accNode(a, child.vt == VT_I4 ? child.lVal : CHILDID_SELF, 0);
        a->Release();
    }
    emit("{\"alert\": {\"hwnd\": " + hwndJson(g_alert.hwnd) + ", \"class\": " + quote(className(g_alert.hwnd)) +
         ", \"text\": " + quote(windowText(g_alert.hwnd)) + ", \"object\": " + std::to_string(g_alert.object) +
         ", \"child\": " + std::to_string(g_alert.child) + ", \"foreground_class\": " +
         quote(g_alert.foreground ? className(g_alert.foreground) : L"") + ", \"accessible\": " + object + "}}");
    return 0;
}

int usage() {
    emit("{\"error\": \"usage: probe list [--all] | tree <Class> | wait <Class> <s> | gone <Class> <s> | focus | resources <Class> | broadcast <Message> | post <Class> <name> <text>\"}");
    return 2;
}

int run(int argc, wchar_t** argv);

std::wstring wide(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// One process answers a whole test's questions: a Wine process start costs far more than a look.
int serve() {
    GetDesktopWindow();
    emit("{\"ready\": true}");
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buf[4096];
    for (;;) {
        size_t nl;
        while ((nl = pending.find('\n')) == std::string::npos) {
            DWORD got = 0;
            if (!ReadFile(in, buf, sizeof buf, &got, nullptr) || got == 0) return 0;  // the harness is gone
            pending.append(buf, got);
        }
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        std::vector<std::wstring> args{L"probe"};
        size_t at = 0;
        while (at < line.size()) {
            size_t end = line.find(' ', at);
            if (end == std::string::npos) end = line.size();
            std::string arg;
            for (size_t i = at + 1; i + 1 < end; i += 2) arg += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            if (end > at && line[at] == 'x') args.push_back(wide(arg));
            at = end + 1;
        }
        int rc = 2;
        if (args.size() >= 2 && args[1] != L"hold" && args[1] != L"serve") {
            std::vector<wchar_t*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            rc = run(static_cast<int>(args.size()), argv.data());
        } else {
            usage();
        }
        emit("#end " + std::to_string(rc));
    }
}

int run(int argc, wchar_t** argv) {
    if (argc < 2) return usage();
    std::wstring cmd = argv[1];
    if (cmd == L"list") {
        bool all = argc > 2 && std::wstring(argv[2]) == L"--all";
        emit(listJson(topWindows(nullptr, all)));
        return 0;
    }
    if (cmd == L"tree" && argc == 3) {
        auto wins = topWindows(argv[2]);
        if (wins.empty()) wins = topWindows(argv[2], true);
        if (wins.empty()) {
            emit("null");
            return 1;
        }
        std::string out;
        nodeJson(wins.front(), focusedControl(wins.front()), 0, out);
        emit(out);
        return 0;
    }
    if (cmd == L"control" && argc == 4) {
        auto wins = topWindows(argv[2]);
        if (wins.empty()) wins = topWindows(argv[2], true);
        HWND c = wins.empty() ? nullptr : findNamed(wins.front(), argv[3]);
        if (!c) {
            emit("null");
            return 1;
        }
        std::string out;
        nodeJson(c, focusedControl(wins.front()), 0, out);
        emit(out);
        return 0;
    }
    if ((cmd == L"wait" || cmd == L"gone") && argc == 4) return waitFor(argv[2], _wtof(argv[3]), cmd == L"wait");
    if (cmd == L"focus") {
        HWND fg = GetForegroundWindow();
        HWND focus = fg ? focusedControl(fg) : nullptr;
        // "focus acc": also what a reader is told of the focused window (its object, as after a focus event).
        const bool heard = argc == 3 && std::wstring(argv[2]) == L"acc";
        if (heard) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        emit("{\"foreground\": " + (fg ? topJson(fg) : std::string("null")) + ", \"focus\": " +
             (focus ? "{\"name\": " + quote(controlName(focus)) + ", \"class\": " + quote(className(focus)) +
                          ", \"hwnd\": " + hwndJson(focus) + (heard ? ", \"acc\": " + accTree(focus) : std::string()) + "}"
                    : std::string("null")) +
             "}");
        return 0;
    }
    if (cmd == L"info") {
        wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
        GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
        wchar_t uiLang[16] = {};
        GetLocaleInfoW(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), LOCALE_SNAME, uiLang, 16);
        emit("{\"acp\": " + std::to_string(GetACP()) + ", \"oemcp\": " + std::to_string(GetOEMCP()) +
             ", \"locale\": " + quote(locale) + ", \"ui_language\": " + quote(uiLang) +
             ", \"screen\": [" + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "," +
             std::to_string(GetSystemMetrics(SM_CYSCREEN)) + "], \"work_area\": " + workArea() + "}");
        return 0;
    }
    if (cmd == L"hold") {
        // While one ordinary process lives, Wine keeps its desktop and services
        // up; otherwise they shut down each time the last program exits, and a
        // program started in that moment finds no display driver.
        GetDesktopWindow();
        emit("{\"ready\": true}");
        Sleep(INFINITE);
    }
    if (cmd == L"broadcast" && argc == 3) {
        const UINT msg = RegisterWindowMessageW(argv[2]);
        const bool sent = msg && PostMessageW(HWND_BROADCAST, msg, 0, 0);
        emit(sent ? "{\"posted\": true}" : "{\"posted\": false}");
        return sent ? 0 : 1;
    }
    if (cmd == L"glyphs" && argc == 4) return glyphs(argv[2], argv[3]);
    if (cmd == L"extent" && argc == 5) return extent(argv[2], _wtoi(argv[3]), argv[4]);
    if (cmd == L"resources" && argc == 3) return resources(argv[2]);
    if (cmd == L"post" && argc == 5) return post(argv[2], argv[3], argv[4]);
    if (cmd == L"acc" && argc == 3) return acc(argv[2]);
    if (cmd == L"menu") return menu();
    if (cmd == L"alert" && argc == 4) return alert(argv[2], _wtof(argv[3]));
    if (cmd == L"relay" && argc == 3) {
        // Read by each process as it starts with +relay: a program traces only what its test reads.
        const DWORD bytes = static_cast<DWORD>((wcslen(argv[2]) + 1) * sizeof(wchar_t));
        const LSTATUS rc = RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Debug", L"RelayInclude", REG_SZ,
                                           argv[2], bytes);
        emit(rc == ERROR_SUCCESS ? "{\"set\": true}" : "{\"set\": false}");
        return rc == ERROR_SUCCESS ? 0 : 1;
    }
    if (cmd == L"sample" && argc == 6) return sample(argv[2], argv[3], _wtof(argv[4]), _wtoi(argv[5]));
    return usage();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"serve") return serve();
    return run(argc, argv);
}
