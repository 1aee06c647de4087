#pragma once
// The power actions, each with every word and every control that names it, for
// the pages, the menus, the boxes, the warnings and the command line alike. A
// new action is a row here. No window, no system.
#include <array>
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
    std::string_view warningTitle; // PowerWarningBox's title: what it warns of
    // The pages' radio controls: this name on the first page, with the page's suffix on the others.
    std::string_view choice;
    // The command panel's entry and the tray menu's, both at the same place of their menus;
    // the panel's first column holds the first four places.
    int menuPlace;
    char accessKey;
    std::string_view panelEntry;  // the entry's control
    std::string_view panelText;
    std::string_view panelIcon;
    std::string_view trayText;
    int trayCell;  // of menu_strip.gif
    // A further action's entry in the pages' panel beside their four choices; none for the four.
    std::string_view furtherEntry = {};
};

// In code order: the order the pages list their choices and a firing requests them.
inline constexpr PowerRow kPowerRows[] = {
    {.code = PowerCode::Shutdown, .word = "shutdown", .caption = "关机", .action = "关闭系统", .shortAction = "关闭系统",
     .question = "确定要立即\r\n关闭系统吗？", .warningTitle = "关机警告框", .choice = "关机", .menuPlace = 1,
     .accessKey = 'U', .panelEntry = "超级按钮9", .panelText = "关闭系统", .panelIcon = "icon_shutdown.gif",
     .trayText = "关闭系统", .trayCell = 30},
    {.code = PowerCode::Restart, .word = "restart", .caption = "重启", .action = "重新启动", .shortAction = "重新启动",
     .question = "确定要立即\r\n重新启动吗？", .warningTitle = "重启警告框", .choice = "重启", .menuPlace = 2,
     .accessKey = 'R', .panelEntry = "超级按钮10", .panelText = "重新启动", .panelIcon = "icon_restart.gif",
     .trayText = "重新启动", .trayCell = 28},
    {.code = PowerCode::LogOff, .word = "logoff", .caption = "注销", .action = "注销系统", .shortAction = "注销系统",
     .question = "确定要立即\r\n注销系统吗？", .warningTitle = "注销警告框", .choice = "注销", .menuPlace = 0,
     .accessKey = 'Z', .panelEntry = "超级按钮8", .panelText = "注销系统", .panelIcon = "icon_logoff.gif",
     .trayText = "注销系统", .trayCell = 29},
    {.code = PowerCode::Standby, .word = "standby", .caption = "待机", .action = "进入待机状态", .shortAction = "进入待机",
     .question = "确定要立即\r\n进入待机状态吗？", .warningTitle = "待机警告框", .choice = "待机", .menuPlace = 3,
     .accessKey = 'F', .panelEntry = "超级按钮12", .panelText = "休眠状态", .panelIcon = "icon_sleep.gif",
     .trayText = "系统等待", .trayCell = 25},
    {.code = PowerCode::Hibernate, .word = "hibernate", .caption = "休眠", .action = "休眠", .shortAction = "休眠",
     .question = "确定要立即\r\n休眠吗？", .warningTitle = "休眠警告框", .choice = "休眠", .menuPlace = 4,
     .accessKey = 'X', .panelEntry = "超级按钮16", .panelText = "系统休眠", .panelIcon = "icon_hibernate.gif",
     .trayText = "系统休眠", .trayCell = 47, .furtherEntry = "超级按钮19"},
    {.code = PowerCode::Lock, .word = "lock", .caption = "锁定", .action = "锁定计算机", .shortAction = "锁定计算机",
     .question = "确定要立即\r\n锁定计算机吗？", .warningTitle = "锁定警告框", .choice = "锁定", .menuPlace = 5,
     .accessKey = 'L', .panelEntry = "超级按钮17", .panelText = "锁定系统", .panelIcon = "icon_lock.gif",
     .trayText = "锁定系统", .trayCell = 48, .furtherEntry = "超级按钮20"},
    {.code = PowerCode::DisplayOff, .word = "displayoff", .caption = "关闭显示器", .action = "关闭显示器", .shortAction = "关闭显示器",
     .question = "确定要立即\r\n关闭显示器吗？", .warningTitle = "显示器警告框", .choice = "关闭显示器",
     .menuPlace = 6, .accessKey = 'D', .panelEntry = "超级按钮18", .panelText = "关闭显示器", .panelIcon = "icon_displayoff.gif",
     .trayText = "关闭显示器", .trayCell = 49, .furtherEntry = "超级按钮21"},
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

// The rows in the menus' order, top to bottom.
constexpr std::array<const PowerRow*, std::size(kPowerRows)> powerMenuOrder() {
    std::array<const PowerRow*, std::size(kPowerRows)> order{};
    for (const PowerRow& row : kPowerRows)
        if (row.menuPlace >= 0 && static_cast<std::size_t>(row.menuPlace) < order.size()) order[row.menuPlace] = &row;
    return order;
}
inline constexpr auto kPowerMenu = powerMenuOrder();

// The pages show the first four as radio buttons; the rest are further actions beside them.
inline constexpr std::size_t kPageRadios = 4;

// Each place of the menus is taken once.
constexpr bool everyMenuPlaceTaken() {
    for (const PowerRow* row : kPowerMenu)
        if (!row) return false;
    return true;
}
static_assert(everyMenuPlaceTaken());

// Each action past the four has its entry in the pages' further panel.
constexpr bool everyFurtherActionHasItsEntry() {
    for (std::size_t i = kPageRadios; i < std::size(kPowerRows); ++i)
        if (kPowerRows[i].furtherEntry.empty()) return false;
    return true;
}
static_assert(everyFurtherActionHasItsEntry());

} // namespace oravix
