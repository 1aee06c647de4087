/*
 * Turns typed field text into numbers, and numbers and times into display text. Input runs from
 * textToNumber to a double, on which callers do their sums, and then through truncateToInt. Bad
 * input is not reported: it comes out as 0, the same as a typed zero, so callers must judge zero
 * themselves. The functions share no state.
 */
#include "engine/timetext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace oravix {

std::int32_t truncateToInt(double x) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Checked before the cast, because converting a double that int64_t cannot hold is undefined.
    if (std::isnan(x) || std::fabs(x) >= kLimit) return 0;
    const auto wide = static_cast<std::int64_t>(x);
    // Wraps modulo 2^32: 4294967297 becomes 1, and 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

std::int32_t wholePart(double x) { return truncateToInt(std::trunc(x)); }

// The result takes the sign of x: 3725 by 3600 leaves 125, -5 by 3 leaves -2.
double remainderOf(double x, double y) { return x - y * std::trunc(x / y); }

double textToNumber(std::string_view text) {
    // False past the end, so looking one character ahead needs no bounds check.
    const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t intStart = i;
    while (digit(i)) ++i;
    std::string number(text.substr(intStart, i - intStart));
    // A point counts only with a digit after it: "5." reads as 5, ".5" as 0.5.
    if (i < text.size() && text[i] == '.' && digit(i + 1)) {
        const std::size_t fracStart = ++i;
        while (digit(i)) ++i;
        number += '.';
        number += text.substr(fracStart, i - fracStart);
    }
    if (number.empty()) return 0.0;
    if (number.front() == '.') number.insert(number.begin(), '0');

    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Too long a run of digits before the point overflows; after it, underflows.
        const bool huge = number.find_first_not_of('0') < number.find('.');
        // from_chars leaves value unchanged when out of range. 400 nines give infinity, which
        // truncateToInt turns into 0.
        value = huge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::string numberToText(std::int32_t n) { return std::to_string(n); }

std::string numberToText(double x) {
    if (x == 0.0) return "0";  // also -0
    char buffer[400];          // the longest fixed form of a double is about 330 characters
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

std::string joinTexts(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view p : parts) size += p.size();
    std::string joined;
    joined.reserve(size);
    for (std::string_view p : parts) joined += p;
    return joined;
}

bool textEquals(std::string_view a, std::string_view b) { return a == b; }

namespace {
// The width is a minimum: 5 at width 2 gives "05", and longer values stay whole.
std::string padded(int value, std::size_t width) {
    std::string s = std::to_string(value);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}
} // namespace

std::string dateTimeToText(const DateTime& t) {
    // The padded temporaries live until the call returns, so the views of them stay valid.
    return joinTexts(padded(t.year, 4), "-", padded(t.month, 2), "-", padded(t.day, 2), " ", padded(t.hour, 2), ":",
                     padded(t.minute, 2), ":", padded(t.second, 2));
}

// Date and milliseconds are dropped, so moments a day apart can read alike.
std::string clockText(std::int64_t wallMs) {
    const DateTime t = fromWallMs(wallMs);
    return joinTexts(padded(t.hour, 2), ":", padded(t.minute, 2), ":", padded(t.second, 2));
}

std::string dateText(const DateTime& t) {
    return joinTexts(numberToText(t.year), "年", numberToText(t.month), "月", numberToText(t.day), "日");
}

} // namespace oravix
