#pragma once
// The four power actions and every word that names one, for the pages, the
// boxes, the warnings and the command line alike. No window, no system.
#include <cstddef>
#include <string_view>

#include "runtime/runtime.h"

namespace oravix {

struct PowerRow {
    PowerCode code;
    std::string_view word;         // the command line's switch, "/shutdown"
    std::string_view caption;      // the pages' choice
    std::string_view action;       // the balloon, the tooltip and what a cancel dropped
    std::string_view shortAction;  // the warning box's count and the usage: less room
    std::string_view question;     // before the action at once; two lines, the box is narrow
};

// In code order: the order the pages list their choices and a firing requests them.
inline constexpr PowerRow kPowerRows[] = {
    {PowerCode::Shutdown, "shutdown", "关机", "关闭系统", "关闭系统", "确定要立即\r\n关闭系统吗？"},
    {PowerCode::Restart, "restart", "重启", "重新启动", "重新启动", "确定要立即\r\n重新启动吗？"},
    {PowerCode::LogOff, "logoff", "注销", "注销系统", "注销系统", "确定要立即\r\n注销系统吗？"},
    {PowerCode::Standby, "standby", "待机", "进入待机状态", "进入待机", "确定要立即\r\n进入待机状态吗？"},
};

// The row of a code's number (as orders carry it between copies), or none.
constexpr const PowerRow* findPowerRow(long number) {
    for (const PowerRow& row : kPowerRows)
        if (static_cast<long>(row.code) == number) return &row;
    return nullptr;
}

// The row of a command-line word, or none.
constexpr const PowerRow* findPowerRow(std::string_view word) {
    for (const PowerRow& row : kPowerRows)
        if (row.word == word) return &row;
    return nullptr;
}

// A code added without its row, or a row without its code, stops the build.
constexpr bool everyCodeHasItsRow() {
    constexpr long first = static_cast<long>(PowerCode::Shutdown), end = static_cast<long>(PowerCode::End);
    for (long number = first; number < end; ++number)
        if (!findPowerRow(number)) return false;
    return std::size(kPowerRows) == static_cast<std::size_t>(end - first);
}
static_assert(everyCodeHasItsRow());

// Every code has its row (checked above), so the first row is never the answer by default.
constexpr const PowerRow& powerRow(PowerCode code) {
    const PowerRow* row = findPowerRow(static_cast<long>(code));
    return row ? *row : kPowerRows[0];
}

} // namespace oravix
