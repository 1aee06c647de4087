/*
 * Checks the helpers that turn numbers, typed text and dates into one another, each with a table
 * of inputs and exact results. The number helpers must give a defined answer for any input in the
 * tables, including NaN, infinities and text that holds no number. The text helpers treat a
 * default-constructed string_view as an empty text. Doubles are compared exactly, without a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/timetext.h"

namespace oravix {
namespace {

TEST(TruncateToInt, RoundsTowardZeroAndWrapsLikeA64BitValue) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The value is cut to 64 bits and its low 32 bits are read as signed: 2^63 - 1024 gives -1024,
    // and -2^31 - 1 gives 2147483647. A C++ cast from NaN or an out-of-range double is undefined,
    // so the expected 0 needs a check before converting.
    const struct {
        double x;
        std::int32_t expected;
    } cases[] = {
        {59.99, 59},
        {3.9, 3},
        {-3.9, -3},
        {-0.5, 0},
        {10.7, 10},
        {4294967296.0, 0},                    // 2^32: low 32 bits are 0
        {4294967297.5, 1},
        {2147483648.0, -2147483647 - 1},      // 2^31 wraps to the lowest value
        {-2147483649.0, 2147483647},
        {9223372036854774784.0, -1024},       // largest double below 2^63
        {9223372036854775808.0, 0},           // 2^63 has no 64-bit form
        {-9223372036854775808.0, 0},
        {kNaN, 0},
        {kInf, 0},
        {-kInf, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(truncateToInt(c.x), c.expected);
    }
}

TEST(WholePartAndRemainder, SplitSecondsIntoHoursMinutesSeconds) {
    // 363599 runs through as 100.99 cut to 100 hours, a remainder of 3599 giving 59 minutes, and
    // 59 seconds. Hours do not wrap at 24.
    const struct {
        double total;
        std::int32_t hours, minutes;
        double seconds;
    } cases[] = {
        {0, 0, 0, 0}, {59, 0, 0, 59}, {3599, 0, 59, 59}, {3600, 1, 0, 0}, {5400, 1, 30, 0}, {363599, 100, 59, 59},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(wholePart(c.total / 3600), c.hours);
        EXPECT_EQ(wholePart(remainderOf(c.total, 3600) / 60), c.minutes);
        EXPECT_EQ(remainderOf(c.total, 60), c.seconds);
    }
}

TEST(TextToNumber, ReadsTheLongestNumberAtTheStartAndNeverFails) {
    // Leading blanks and one sign are accepted, then digits with at most one point. Reading stops
    // at the first character that does not fit, so "1e3" is 1 and "1.2.3" is 1.2; a full-width
    // digit is not a digit here.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},          {"12", 12},      {"1.5", 1.5},     {"-3", -3},       {"+7", 7},
        {"10.7", 10.7},   {"  42", 42},    {"\t-0.25", -0.25}, {"07", 7},      {".5", 0.5},
        {"5.", 5},        {"12abc", 12},   {"1.2.3", 1.2},   {"1e3", 1},       {"abc", 0},
        {"-", 0},         {"+.", 0},       {"- 3", 0},       {"３", 0},        {"时", 0},
        {"99999999999999999999", 1e20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textToNumber(c.text), c.expected);
    }
}

TEST(NumberToText, PlainDecimalWithoutPaddingOrNegativeZero) {
    const struct {
        std::int32_t n;
        const char* expected;
    } ints[] = {{0, "0"}, {5, "5"}, {-15, "-15"}, {3600, "3600"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(numberToText(c.n), c.expected);
    }
    // Large values are written out without an exponent, and 0.1 keeps its short form instead of
    // the digits of its binary value.
    const struct {
        double x;
        const char* expected;
    } doubles[] = {
        {5.0, "5"}, {-15.0, "-15"}, {0.0, "0"}, {-0.0, "0"}, {1.5, "1.5"}, {-0.25, "-0.25"},
        {1e20, "100000000000000000000"}, {0.1, "0.1"},
    };
    for (const auto& c : doubles) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(numberToText(c.x), c.expected);
    }
}

TEST(JoinTexts, ConcatenatesPartsWithNothingBetween) {
    const std::string_view missing;
    EXPECT_EQ(joinTexts("a", missing, "b"), "ab");
    EXPECT_EQ(joinTexts("a"), "a");
    // The braces pass all parts as one list, a second way of calling joinTexts beside separate
    // arguments.
    EXPECT_EQ(joinTexts({" 剩余时间：", "1", "时"}), " 剩余时间：1时");
    EXPECT_EQ(joinTexts(missing, missing), "");
}

TEST(TextEquals, ComparesBytesAndAMissingTextIsEmpty) {
    // The explicit length 3 keeps the zero byte inside the view; built from the bare literal it
    // would end at "a" and compare equal.
    const struct {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"暂停", "暂停", true}, {"暂停", "继续", false}, {"", std::string_view{}, true},
        {"", " ", false},       {"暂停", "暂停 ", false}, {std::string_view("a\0b", 3), "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "|" + std::string(c.b));
        EXPECT_EQ(textEquals(c.a, c.b), c.equal);
    }
}

TEST(DateTexts, ClockTextIsPaddedAndDateTextIsNot) {
    // The 999 ms are dropped, not rounded: the clock text stays at 22:45:10.
    const struct {
        DateTime t;
        const char* clock;
        const char* date;
    } cases[] = {
        {{2024, 5, 9, 22, 45, 10, 999}, "2024-05-09 22:45:10", "2024年5月9日"},
        {{2025, 1, 1, 0, 0, 0, 0}, "2025-01-01 00:00:00", "2025年1月1日"},
        {{2024, 12, 31, 23, 59, 59, 0}, "2024-12-31 23:59:59", "2024年12月31日"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        EXPECT_EQ(dateTimeToText(c.t), c.clock);
        EXPECT_EQ(dateText(c.t), c.date);
    }
}

} // namespace
} // namespace oravix
