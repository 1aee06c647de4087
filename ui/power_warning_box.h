#pragma once
// PowerWarningBox: the last warning before a forced power action, counting the
// seconds down, with a way out. It floats at the bottom-right corner of the
// screen without taking the focus, and lives beside the other windows. While it is
// up, keys of the whole session press its buttons, so the user need not leave
// what they type in: Ctrl+Alt+C 取消, Ctrl+Alt+P 推迟10分钟.
#include <cstdint>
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
    static constexpr HotKey kCancelKey{true, true, false, 'C'};
    static constexpr HotKey kPostponeKey{true, true, false, 'P'};

    // Opens with the open sound, once, titled by its action; an open box just shows the new count, which
    // readers hear every ten seconds and in the last five.
    void show(std::string_view title, std::string_view count, std::int64_t secondsLeft);
    // A second line below the count; empty clears it.
    void showNote(std::string_view note);
    // Gone without a sound: the moment it warned of has passed or moved.
    void close();

private:
    WindowDesc describe(std::string_view title, std::string_view count);
    void placeInCorner();
    // The keys it could have, and the lines that say so: none for a key another program holds.
    void holdKeys();

    Runtime& rt_;
    Actions actions_;
};

} // namespace oravix
