#pragma once
// What an edit box keeps of text that the user puts in at once (a paste, a
// drop, an input method's result), the same on every backend.
#include <cstddef>
#include <string>
#include <string_view>

namespace oravix {

// Bytes of the UTF-8 sequence led by `lead`; a stray byte counts alone.
std::size_t utf8SequenceLength(unsigned char lead);

// UTF-16 units of UTF-8 text: the measure of an edit box's length limit.
std::size_t utf16Length(std::string_view text);

// The part of `text` that goes in: only ASCII digits in a numbers-only box,
// only the first line in a single-line box, and no more than the room left
// by the limit (0: none) beside `unitsKept` units already there.
std::string acceptedInput(std::string_view text, bool numbersOnly, bool multiLine, int maxLength,
                          std::size_t unitsKept);

} // namespace oravix
