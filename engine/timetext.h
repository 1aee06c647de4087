#pragma once
// Number, text and time helpers of the timing engine. Texts are UTF-8.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/datetime.h"

namespace oravix {

// Toward zero through a 64-bit integer, keeping its low 32 bits; NaN and
// magnitudes of 2^63 or more give 0.
std::int32_t truncateToInt(double x);
std::int32_t wholePart(double x);
// x - y * (integer part of x / y).
double remainderOf(double x, double y);

// The longest decimal number at the start (after blanks): sign, digits,
// fraction. Anything else gives 0.
double textToNumber(std::string_view text);
std::string numberToText(std::int32_t n);
// Integral values are written like integers; zero is always "0".
std::string numberToText(double x);

std::string joinTexts(std::initializer_list<std::string_view> parts);
template <class... Parts>
std::string joinTexts(const Parts&... parts) {
    return joinTexts({std::string_view(parts)...});
}
bool textEquals(std::string_view a, std::string_view b);

// "2024-05-09 22:45:10"
std::string dateTimeToText(const DateTime& t);
// "2024年5月9日"
std::string dateText(const DateTime& t);
// "23:30:00": the time of day of a wall-clock moment.
std::string clockText(std::int64_t wallMs);

} // namespace oravix
