#include "runtime/access_keys.h"

namespace oravix {

namespace {
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool letterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
} // namespace

char accessLetter(std::string_view caption) {
    // The bound stops one short, so a trailing "&" marks nothing; "A&&B&c" skips the pair and
    // gives 'C'.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        const char c = upper(caption[i + 1]);
        return letterOrDigit(c) ? c : 0;
    }
    return 0;
}

bool sameAccessLetter(char letter, unsigned key) {
    return letter != 0 && key < 0x80 && upper(static_cast<char>(key)) == letter;
}

} // namespace oravix
