#pragma once
#include <cstdint>

namespace oravix {

// Local wall-clock time, to the millisecond.
struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const DateTime&) const = default;
};

// Whole seconds since 1970-01-01 00:00:00 of the same (local) calendar.
std::int64_t toSerialSeconds(const DateTime& t);
DateTime fromSerialSeconds(std::int64_t s);
// Milliseconds on the same scale, and back.
std::int64_t toWallMs(const DateTime& t);
DateTime fromWallMs(std::int64_t ms);

// Division that rounds toward minus infinity, for times before 1970 too.
std::int64_t floorDiv(std::int64_t a, std::int64_t b);

} // namespace oravix
