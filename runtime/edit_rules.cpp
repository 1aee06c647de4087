/*
 * Measures UTF-8 text in UTF-16 units and cuts inserted text down to what an edit box takes. Both
 * walk the text by whole sequences, so the limit falls between characters.
 */
#include "runtime/edit_rules.h"

#include <algorithm>

namespace oravix {
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A sequence cut off by the end of the text counts only the bytes that are there.
        const std::size_t n = std::min(utf8SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

std::string acceptedInput(std::string_view text, bool numbersOnly, bool multiLine, int maxLength,
                          std::size_t unitsKept) {
    // find gives npos for a missing break, so the smaller result is the first break, or the whole
    // text.
    if (!multiLine) text = text.substr(0, std::min(text.find('\r'), text.find('\n')));
    const std::size_t room = maxLength <= 0 ? std::string::npos
                             : unitsKept >= static_cast<std::size_t>(maxLength) ? 0
                                                                                 : maxLength - unitsKept;
    std::string out;
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(utf8SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string_view ch = text.substr(i, n);
        i += n;
        // Full-width and other scripts' digits are not the digits the schedules read.
        if (numbersOnly && (n != 1 || ch[0] < '0' || ch[0] > '9')) continue;
        const std::size_t u = n == 4 ? 2 : 1;
        // Stops instead of skipping: a character of two units with one unit left ends the text,
        // even if a shorter one follows.
        if (room != std::string::npos && units + u > room) break;
        out += ch;
        units += u;
    }
    return out;
}

} // namespace oravix
