// The services a handler asks for: message box, file dialog, clocks, starting
// a program, sound and music, power requests and named file mappings.
#include "runtime/win32/win32_runtime.h"

#include <commdlg.h>
#include <mmsystem.h>
#include <powrprof.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/win32/backend.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/system_dll.h"
#include "runtime/win32/text.h"
#include "runtime/win32/wakeup.h"

namespace oravix {

using win32::narrow;
using win32::widen;

namespace {

constexpr wchar_t kMusicAlias[] = L"oravix_music";

MCIERROR mci(const std::wstring& command) {
    static auto* send = win32::systemFunction<decltype(mciSendStringW)>(L"winmm.dll", "mciSendStringW");
    return send ? send(command.c_str(), nullptr, 0, nullptr) : MCIERR_DEVICE_NOT_INSTALLED;
}

bool enableShutdownPrivilege() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return false;
    win32::Handle token(raw);
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid)) return false;
    return AdjustTokenPrivileges(token.get(), FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
}

std::wstring lowerExtension(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring ext = path.substr(dot);
    for (auto& ch : ext) ch = static_cast<wchar_t>(std::towlower(ch));
    return ext;
}

// Why a program could not be started, in a few words for a balloon.
std::string failureReason(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return "找不到文件";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return "拒绝访问";
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_BAD_FORMAT: return "不是有效的程序";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "内存不足";
    default: return "错误代码 " + std::to_string(error);
    }
}

// Why music could not be played: a file that is not there is said as such,
// anything else the device refused is a file it cannot play.
std::string musicFailureReason(MCIERROR error, const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const DWORD why = GetLastError();
        return why == ERROR_ACCESS_DENIED ? "拒绝访问" : "找不到文件";
    }
    switch (LOWORD(error)) {
    case MCIERR_FILE_NOT_FOUND: return "找不到文件";
    case MCIERR_INVALID_FILE:
    case MCIERR_UNRECOGNIZED_COMMAND:
    case MCIERR_INVALID_DEVICE_NAME:
    case MCIERR_CANNOT_LOAD_DRIVER:
    case MCIERR_UNSUPPORTED_FUNCTION:
    case MCIERR_FILE_NOT_SAVED:
    case MCIERR_CREATEWINDOW: return "无法播放此文件";
    default: return "错误代码 " + std::to_string(LOWORD(error));
    }
}

// The box as it first activates: centred on its owner, moved back only as far as
// needed to lie inside the work area of the owner's monitor.
thread_local HWND boxOwner = nullptr;
thread_local HHOOK boxHook = nullptr;

LRESULT CALLBACK placeBox(int code, WPARAM wp, LPARAM lp) {
    const HHOOK hook = boxHook;
    const LRESULT next = CallNextHookEx(hook, code, wp, lp);
    wchar_t cls[16] = {};
    const HWND box = reinterpret_cast<HWND>(wp);
    if (code != HCBT_ACTIVATE || !boxOwner || !GetClassNameW(box, cls, 16) || std::wstring_view(cls) != L"#32770")
        return next;
    RECT b{}, o{};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetWindowRect(box, &b) && GetWindowRect(boxOwner, &o) &&
        GetMonitorInfoW(MonitorFromWindow(boxOwner, MONITOR_DEFAULTTONEAREST), &mi)) {
        const int width = b.right - b.left, height = b.bottom - b.top;
        const int left = std::max<int>(mi.rcWork.left, std::min<int>((o.left + o.right - width) / 2, mi.rcWork.right - width));
        const int top = std::max<int>(mi.rcWork.top, std::min<int>((o.top + o.bottom - height) / 2, mi.rcWork.bottom - height));
        SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    boxOwner = nullptr;
    boxHook = nullptr;
    UnhookWindowsHookEx(hook);
    return next;
}

BOOL CALLBACK collectEnabled(HWND h, LPARAM lp) {
    auto& found = *reinterpret_cast<std::vector<HWND>*>(lp);
    if (IsWindowVisible(h) && IsWindowEnabled(h)) found.push_back(h);
    return TRUE;
}

} // namespace

void Win32Runtime::messageBox(std::string_view text) {
    // No caption: the system supplies its default title. Owned by MainWindow and
    // placed on it, as the program's own boxes are; with MainWindow out of reach
    // (hidden, or waiting on another box) it is centred on the screen.
    const HWND main = b_->startupHwnd();
    const HWND owner = main && IsWindowVisible(main) && IsWindowEnabled(main) ? main : nullptr;
    // Every window of the program waits for the answer, so no second box can open:
    // the box disables its owner, and the others are disabled here as a task-modal box would.
    std::vector<HWND> others;
    if (owner) {
        EnumThreadWindows(GetCurrentThreadId(), collectEnabled, reinterpret_cast<LPARAM>(&others));
        std::erase(others, owner);
        for (HWND h : others) EnableWindow(h, FALSE);
        boxOwner = owner;
        boxHook = SetWindowsHookExW(WH_CBT, placeBox, nullptr, GetCurrentThreadId());
    }
    {
        const win32::SystemLoop loop;
        MessageBoxW(owner, widen(text).c_str(), nullptr, MB_OK | (owner ? MB_APPLMODAL : MB_TASKMODAL));
    }
    if (boxHook) {
        UnhookWindowsHookEx(boxHook);
        boxHook = nullptr;
    }
    boxOwner = nullptr;
    for (HWND h : others)
        if (IsWindow(h)) EnableWindow(h, TRUE);
}

namespace {

// The picker opens on the typed folder or file.
int CALLBACK pickerStarted(HWND picker, UINT msg, LPARAM, LPARAM start) {
    if (msg == BFFM_INITIALIZED && start) SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

// A folder or a file: the system's folder picker with the files shown. Nothing chosen, or
// a place with no path (a printer, the network's root), keeps what was typed.
std::string pickFolderOrFile(HWND owner, const std::string& typed) {
    const std::wstring start = widen(typed);
    BROWSEINFOW bi{};
    bi.hwndOwner = owner;
    bi.lpszTitle = L"请选择要等待的文件夹或文件";
    bi.ulFlags = BIF_BROWSEINCLUDEFILES | BIF_RETURNFSANCESTORS;
    bi.lpfn = pickerStarted;
    bi.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE chosen = nullptr;
    {
        const win32::SystemLoop loop;
        chosen = SHBrowseForFolderW(&bi);
    }
    if (!chosen) return typed;
    std::wstring path(MAX_PATH + 1, L'\0');
    const bool got = SHGetPathFromIDListW(chosen, path.data()) != FALSE;
    ILFree(chosen);
    if (!got || !path[0]) return typed;
    return narrow(path.c_str());
}

} // namespace

std::string Win32Runtime::runFileDialog(std::string_view window, std::string_view dialog) {
    win32::Control* c = b_->control(window, dialog);
    if (!c || c->desc.kind != ControlKind::FileDialog) return {};
    if (c->desc.folders) {
        auto keep = c->window->weak_from_this().lock();
        const std::string chosen = pickFolderOrFile(c->window->hwnd, text(window, dialog));
        setText(window, dialog, chosen);
        return chosen;
    }
    if (c->fileName.empty()) c->fileName.assign(4096, L'\0');
    std::wstring filter = widen(c->desc.filterName);
    filter.push_back(L'\0');
    filter += widen(c->desc.filterPattern);
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    const std::wstring ext = widen(c->desc.defaultExt);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = c->window->hwnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = c->fileName.data();
    ofn.nMaxFile = static_cast<DWORD>(c->fileName.size());
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    auto keep = c->window->weak_from_this().lock();
    // The dialog opens at the folder and name its buffer holds; a cancel keeps them.
    static auto* open = win32::systemFunction<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
    const std::vector<wchar_t> before = c->fileName;
    const win32::SystemLoop loop;
    if (!open || !open(&ofn)) c->fileName = before;
    c->fileName.back() = L'\0';
    return narrow(c->fileName.data());
}

DateTime Win32Runtime::now() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return DateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

// The tick count runs on through a sleep and a hibernation (it is the interrupt
// time, which QueryUnbiasedInterruptTime would give less the sleeps), and no one sets it.
std::int64_t Win32Runtime::monotonicMs() { return static_cast<std::int64_t>(GetTickCount64()); }

std::string Win32Runtime::startProgramAndWait(std::string_view commandLine) {
    std::wstring cmd = widen(commandLine);
    if (cmd.empty()) return failureReason(ERROR_FILE_NOT_FOUND);
    cmd.push_back(L'\0');  // CreateProcessW may write into the command line
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return failureReason(GetLastError());
    win32::Handle process(pi.hProcess), thread(pi.hThread);
    // Keep the program's own windows answering and its orders carried out while it
    // runs; stop waiting if the user ended the program meanwhile.
    const win32::OwnLoop own;
    // At first what is queued counts; after the queue was emptied only what comes (one
    // the system fails to deliver stays).
    bool queued = true;
    for (;;) {
        if (win32::waitForMessage(process.get(), queued) != win32::Woke::Look) return {};
        queued = false;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                return {};
            }
            const win32::SystemLoop maybe(win32::mayEnterSystemLoop(m));
            b_->dispatch(m);
        }
        if (!b_->startupHwnd()) return {};
    }
}

std::string Win32Runtime::playMusic(std::string_view path) {
    mci(std::wstring(L"close ") + kMusicAlias);
    const std::wstring p = widen(path);
    if (p.empty()) return failureReason(ERROR_FILE_NOT_FOUND);
    // The path goes between quotes in an MCI command.
    if (p.find(L'"') != std::wstring::npos) return failureReason(ERROR_INVALID_NAME);
    const std::wstring ext = lowerExtension(p);
    std::wstring type;
    if (ext == L".mid" || ext == L".midi" || ext == L".rmi") type = L" type sequencer";
    else if (ext == L".wav") type = L" type waveaudio";
    else if (ext == L".mp3") type = L" type mpegvideo";
    const std::wstring open = L"open \"" + p + L"\"" + type + L" alias " + kMusicAlias;
    MCIERROR e = mci(open);
    if (e == 0) {
        e = mci(std::wstring(L"play ") + kMusicAlias);
        if (e != 0) mci(std::wstring(L"close ") + kMusicAlias);
    }
    return e == 0 ? std::string() : musicFailureReason(e, p);
}

void Win32Runtime::playSound(std::string_view asset) {
    const auto bytes = b_->assets().bytes(asset);
    if (bytes.empty()) return;
    // The resource stays mapped for the life of the process, as SND_ASYNC needs.
    static auto* play = win32::systemFunction<decltype(PlaySoundW)>(L"winmm.dll", "PlaySoundW");
    if (play) play(reinterpret_cast<LPCWSTR>(bytes.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

// The system's own words for an error, in the user's language.
static std::string systemWords(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string words = n && buffer ? narrow(std::wstring_view(buffer, n)) : std::string();
    if (buffer) LocalFree(buffer);
    return words;
}

PowerOutcome Win32Runtime::requestPower(PowerAction action) {
    const UINT force = action.force ? EWX_FORCE : 0;
    const DWORD reason = SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED;
    BOOL done = TRUE;
    switch (action.call) {
    case PowerCall::PowerOff:
    case PowerCall::Reboot:
    case PowerCall::LogOff: {
        const UINT how = action.call == PowerCall::PowerOff ? EWX_POWEROFF : action.call == PowerCall::Reboot ? EWX_REBOOT : EWX_LOGOFF;
        if (how != EWX_LOGOFF) enableShutdownPrivilege();
        done = ExitWindowsEx(how | force, reason);
        break;
    }
    case PowerCall::Sleep:
    case PowerCall::Hibernate: {
        // Loaded here, not before a shutdown's request: its load costs that request a few ms.
        static auto* suspend = win32::systemFunction<decltype(SetSuspendState)>(L"powrprof.dll", "SetSuspendState");
        enableShutdownPrivilege();
        if (!suspend) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            done = FALSE;
        } else {
            done = suspend(action.call == PowerCall::Hibernate, TRUE, FALSE);
        }
        break;
    }
    case PowerCall::Lock: done = LockWorkStation(); break;
    case PowerCall::DisplayOff:
        // Answered by the default window procedure, which reports nothing.
        if (HWND main = b_->startupHwnd()) SendMessageW(main, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
        break;
    }
    if (done) return {};
    const DWORD error = GetLastError();
    return {false, error, systemWords(error)};
}

PowerCapabilities Win32Runtime::powerCapabilities() {
    static auto* read = win32::systemFunction<decltype(GetPwrCapabilities)>(L"powrprof.dll", "GetPwrCapabilities");
    SYSTEM_POWER_CAPABILITIES c{};
    // Unknown: sleep as before, and hibernation is left to the system to refuse.
    if (!read || !read(&c)) return {.s3 = true, .hibernation = true};
    // The SDK's AoAc is the last of mingw's spare2 (after Hiberboot and WakeAlarmPresent).
    return {.s1 = c.SystemS1 != 0, .s2 = c.SystemS2 != 0, .s3 = c.SystemS3 != 0, .aoac = c.spare2[2] != 0,
            .hibernation = c.SystemS4 && c.HiberFilePresent};
}

std::optional<NativeHandle> Win32Runtime::openFileMappingA(std::string_view name) {
    const std::string n(name);
    HANDLE h = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, n.c_str());
    if (!h) return std::nullopt;
    return reinterpret_cast<NativeHandle>(h);
}

std::optional<CreatedMapping> Win32Runtime::createFileMappingA(std::string_view name) {
    const std::string n(name);
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), n.c_str());
    // Read at once: the creation's own answer whether it was there already.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!h) return std::nullopt;
    // Its holder, for a sender of orders to tell the running copy from a program that took the pipe's name.
    if (!existed)
        if (void* view = MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) {
            const DWORD pid = GetCurrentProcessId();
            std::memcpy(view, &pid, sizeof pid);
            UnmapViewOfFile(view);
        }
    return CreatedMapping{reinterpret_cast<NativeHandle>(h), existed};
}

void Win32Runtime::closeHandle(NativeHandle h) { CloseHandle(reinterpret_cast<HANDLE>(h)); }

} // namespace oravix
