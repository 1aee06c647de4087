#pragma once
// PowerWarningBox: the last warning before a forced power action, counting the
// seconds down, with a way out. It floats at the bottom-right corner of the
// screen without taking the focus, and lives beside the other windows.
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace oravix {

class PowerWarningBox {
public:
    struct Actions {
        Handler cancel;    // 取消
        Handler postpone;  // 推迟10分钟
        Handler close;     // the close button (and Escape): the box goes, the action stays
    };

    PowerWarningBox(Runtime& rt, Actions actions) : rt_(rt), actions_(std::move(actions)) {}
    PowerWarningBox(const PowerWarningBox&) = delete;
    PowerWarningBox& operator=(const PowerWarningBox&) = delete;

    bool isOpen();
    // Opens with the open sound, once, titled "关机警告框"; an open box just shows the new count.
    void show(std::string_view title, std::string_view count);
    // A second line below the count; empty clears it.
    void showNote(std::string_view note);
    // Gone without a sound: the moment it warned of has passed or moved.
    void close();

private:
    WindowDesc describe(std::string_view title, std::string_view count);
    void placeInCorner();

    Runtime& rt_;
    Actions actions_;
};

} // namespace oravix
