// This process's side of orders between copies: its arguments, a copy started
// apart from a script, and the console that started it.
#include <windows.h>

#include <shellapi.h>

#include "runtime/win32/copies.h"
#include "runtime/win32/text.h"

namespace oravix::win32 {

namespace {

std::wstring ownImagePath() {
    wchar_t path[MAX_PATH * 2];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (!QueryFullProcessImageNameW(GetCurrentProcess(), 0, path, &size)) return {};
    return std::wstring(path, size);
}

} // namespace

std::vector<std::string> commandLineArguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!argv) return args;
    for (int i = 1; i < count; ++i) args.push_back(narrow(argv[i]));
    LocalFree(argv);
    return args;
}

bool startDetachedCopy(const std::vector<std::string>& args) {
    const std::wstring path = ownImagePath();
    if (path.empty()) return false;
    std::wstring cmd = L"\"" + path + L"\"";
    for (const auto& a : args) cmd += L" \"" + widen(a) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // No console, no handles, its own process group: nothing ties it to the script,
    // which goes on (or ends) at once.
    const DWORD apart = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
    if (!CreateProcessW(path.c_str(), cmd.data(), nullptr, nullptr, FALSE, apart | CREATE_BREAKAWAY_FROM_JOB, nullptr,
                        nullptr, &si, &pi) &&
        !CreateProcessW(path.c_str(), cmd.data(), nullptr, nullptr, FALSE, apart, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

bool printToParentConsole(std::string_view text) {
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

} // namespace oravix::win32
