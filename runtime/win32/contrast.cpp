/*
 * Chooses between the skin's designed colours and the system's: shade asks a flag that the first
 * query fills from the system setting, or else the user's saved one, and that rereadContrast
 * refreshes.
 */
#include "runtime/win32/contrast.h"

#include <cwchar>

namespace oravix::win32 {
namespace {

// The setting as the system keeps it for the user: Wine answers SPI_GETHIGHCONTRAST with
// "off" whatever is set, and keeps only this.
bool savedContrast() {
    wchar_t flags[16] = {};
    DWORD size = sizeof flags;
    // A value that is missing, not a string or longer than 15 characters fails here and counts as
    // off.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Accessibility\\HighContrast", L"Flags", RRF_RT_REG_SZ, nullptr,
                     flags, &size) != ERROR_SUCCESS)
        return false;
    // Decimal text whose lowest bit is the switch: "127" is on, "126" off.
    return (std::wcstoul(flags, nullptr, 10) & HCF_HIGHCONTRASTON) != 0;
}

bool readContrast() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON)) return true;
    return savedContrast();
}

bool& cached() {
    // Kept after the first call, so painting does not read the registry each time.
    static bool on = readContrast();
    return on;
}

} // namespace

bool highContrast() { return cached(); }

void rereadContrast() { cached() = readContrast(); }

COLORREF shade(Part part, COLORREF designed) {
    if (!highContrast()) return designed;
    switch (part) {
    case Part::Face: return GetSysColor(COLOR_BTNFACE);
    case Part::Text: return GetSysColor(COLOR_BTNTEXT);
    case Part::TitleFace: return GetSysColor(COLOR_ACTIVECAPTION);
    case Part::TitleText: return GetSysColor(COLOR_CAPTIONTEXT);
    case Part::Outline: return GetSysColor(COLOR_WINDOWTEXT);
    case Part::Hot: return GetSysColor(COLOR_HIGHLIGHT);
    case Part::HotText: return GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    // Reached only by a value outside the enum.
    return designed;
}

} // namespace oravix::win32
