#pragma once
// Small builders that keep the window tables readable.
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/desc.h"

namespace oravix {

class ControlList {
public:
    // The reference stays valid while the list lives: controls sit in a deque.
    ControlDesc& add(ControlKind kind, std::string_view name, std::string_view parent, Rect rect,
                     std::string text = {}) {
        ControlDesc& c = items_.emplace_back();
        c.kind = kind;
        c.name = std::string(name);
        c.parent = std::string(parent);
        c.rect = rect;
        c.text = std::move(text);
        return c;
    }
    std::vector<ControlDesc> take() {
        std::vector<ControlDesc> out(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
        items_.clear();
        return out;
    }

private:
    std::deque<ControlDesc> items_;
};

inline constexpr Color rgb(unsigned hex) {
    return Color{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex)};
}

inline std::array<std::string, 3> pictureSet(const std::string& set) {
    return {set + "_normal.gif", set + "_hover.gif", set + "_pressed.gif"};
}

// A window's title, as readers, the taskbar and Alt+Tab name it: the words of its title
// strip before the version ("    帮助窗口  版本：V0401" is 帮助), less the 窗口 its role says.
inline std::string windowTitle(std::string_view strip) {
    std::string_view s = strip.substr(0, strip.find("版本"));
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.size() > std::string_view("窗口").size() && s.ends_with("窗口")) s.remove_suffix(std::string_view("窗口").size());
    return std::string(s);
}

// The gradient title strips of every window.
inline constexpr Color kTitleLeft = rgb(0x38503D), kTitleMiddle = rgb(0x167216), kTitleRight = rgb(0x0D8206);
inline constexpr Color kOutline = rgb(0x808080);

} // namespace oravix
