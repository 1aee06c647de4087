/*
 * Converts between calendar fields and a linear count of seconds or milliseconds from 1970, in
 * integer arithmetic with no time zone. The millisecond functions wrap the ones for seconds, which
 * count days in 400-year eras whose years start in March.
 */
#include "runtime/datetime.h"

namespace oravix {
namespace {
// Howard Hinnant's civil calendar conversions.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February belong to the year before, so a leap day comes last in its year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // 1 March gives 0. The -3 wraps as unsigned, and the sum still comes out right.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
} // namespace

std::int64_t toSerialSeconds(const DateTime& t) {
    return daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
           t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime fromSerialSeconds(std::int64_t s) {
    // Rounds down before 1970: -1 gives day -1 and second 86399, which is 1969-12-31 23:59:59.
    std::int64_t z = (s >= 0 ? s : s - 86399) / 86400;
    const std::int64_t secOfDay = s - z * 86400;
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DateTime t;
    t.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(secOfDay / 3600);
    t.minute = static_cast<int>(secOfDay % 3600 / 60);
    t.second = static_cast<int>(secOfDay % 60);
    return t;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

std::int64_t toWallMs(const DateTime& t) { return toSerialSeconds(t) * 1000 + t.millisecond; }

DateTime fromWallMs(std::int64_t ms) {
    // Rounding down keeps the millisecond in 0..999: -1 gives second -1 and millisecond 999.
    const std::int64_t s = floorDiv(ms, 1000);
    DateTime t = fromSerialSeconds(s);
    t.millisecond = static_cast<int>(ms - s * 1000);
    return t;
}

} // namespace oravix
