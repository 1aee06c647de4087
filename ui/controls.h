#pragma once
// Small builders that keep the window tables readable.
#include <string>
#include <utility>
#include <vector>

#include "runtime/desc.h"

namespace oravix {

class ControlList {
public:
    ControlDesc& add(ControlKind kind, std::string name, std::string parent, Rect rect, std::string text = {}) {
        ControlDesc c;
        c.kind = kind;
        c.name = std::move(name);
        c.parent = std::move(parent);
        c.rect = rect;
        c.text = std::move(text);
        items_.push_back(std::move(c));
        return items_.back();
    }
    // Caution: references from add() are invalidated by the next add().
    std::vector<ControlDesc> take() { return std::move(items_); }

private:
    std::vector<ControlDesc> items_;
};

inline constexpr Color rgb(unsigned hex) {
    return Color{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex)};
}

inline std::array<std::string, 3> pictureSet(const std::string& set) {
    return {set + "_normal.gif", set + "_hover.gif", set + "_pressed.gif"};
}

} // namespace oravix
