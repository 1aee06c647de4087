// Orders between copies: the arguments, WM_COPYDATA to the running copy's
// window (from a copy of this same program only), and the starting console.
#include <windows.h>

#include <shellapi.h>

#include "runtime/win32/backend.h"
#include "runtime/win32/text.h"
#include "runtime/win32/win32_runtime.h"

namespace oravix {
using win32::narrow;
using win32::widen;

namespace {

// Tells our orders from anything else another program might send.
constexpr ULONG_PTR kOrdersTag = 0x4F524158;  // "ORAX"

std::wstring imagePath(HANDLE process) {
    wchar_t path[MAX_PATH * 2];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) return {};
    return std::wstring(path, size);
}

std::wstring ownImagePath() { return imagePath(GetCurrentProcess()); }

} // namespace

std::vector<std::string> Win32Runtime::arguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!argv) return args;
    for (int i = 1; i < count; ++i) args.push_back(narrow(argv[i]));
    LocalFree(argv);
    return args;
}

std::optional<int> Win32Runtime::sendToRunningCopy(std::string_view window, std::string_view text, int timeoutMs) {
    const std::wstring cls = L"Oravix." + widen(window);
    HWND target = FindWindowW(cls.c_str(), nullptr);
    if (!target) return std::nullopt;
    // The receiver checks who sends: a window of ours names this process.
    HWND self = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    COPYDATASTRUCT data{kOrdersTag, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                                             reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                             static_cast<UINT>(timeoutMs), &answer);
    if (self) DestroyWindow(self);
    // 0 from the window: not an order it took.
    if (!sent || answer == 0) return std::nullopt;
    return static_cast<int>(answer) - 1;
}

bool Win32Runtime::printToParentConsole(std::string_view text) {
    // Output handed down to us (a batch file's redirection, a pipe) is where the
    // starter reads; otherwise the console of the process that started us.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool handedDown = out && out != INVALID_HANDLE_VALUE &&
                            (GetFileType(out) == FILE_TYPE_DISK || GetFileType(out) == FILE_TYPE_PIPE);
    if (!handedDown) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
        out = GetStdHandle(STD_OUTPUT_HANDLE);
        if (!out || out == INVALID_HANDLE_VALUE) return false;
    }
    const std::wstring line = widen(text) + L"\r\n";
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode))
        return WriteConsoleW(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
    // Redirected to a file or a pipe: in the console's code page, as other console programs write.
    const UINT cp = GetConsoleOutputCP();
    const int n = WideCharToMultiByte(cp, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, line.data(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
    return WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0;
}

namespace win32 {

// WM_COPYDATA at a top-level window: an order from another copy of this program.
LRESULT Backend::copyData(Window& w, HWND sender, const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kOrdersTag || !w.desc.onMessage) return 0;
    DWORD pid = 0;
    if (!sender || !GetWindowThreadProcessId(sender, &pid)) return 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return 0;
    const std::wstring senderPath = imagePath(process);
    CloseHandle(process);
    if (senderPath.empty() || lstrcmpiW(senderPath.c_str(), ownImagePath().c_str()) != 0) return 0;
    const std::string text(static_cast<const char*>(data->lpData), data->cbData);
    const auto handler = w.desc.onMessage;  // may destroy the window
    return static_cast<LRESULT>(handler(text)) + 1;
}

} // namespace win32
} // namespace oravix
