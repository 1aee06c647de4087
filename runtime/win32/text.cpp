#include "runtime/win32/text.h"

#include <windows.h>

namespace oravix::win32 {

// A short text (the lines a clock rewrites each second) is converted in one pass
// through room on the stack for the longest result: a UTF-16 unit for each byte,
// three bytes for each unit. A longer one is sized first, so it keeps no spare room.
constexpr size_t kShort = 256;

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int in = static_cast<int>(utf8.size());
    if (utf8.size() <= kShort) {
        wchar_t buf[kShort];
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, buf, static_cast<int>(kShort));
        return std::wstring(buf, static_cast<size_t>(n));
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int in = static_cast<int>(utf16.size());
    if (utf16.size() <= kShort) {
        char buf[kShort * 3];
        const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, buf, static_cast<int>(sizeof buf), nullptr, nullptr);
        return std::string(buf, static_cast<size_t>(n));
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace oravix::win32
