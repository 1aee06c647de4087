#pragma once
// What each kind of control is, the same on every backend: one row per kind.
// A backend asks these rows, never a list of kinds of its own.
#include <array>
#include <cstddef>

#include "runtime/desc.h"

namespace oravix {

// What a click on a choice does to its check.
enum class Choice {
    None,
    OneOfGroup,  // checks it and clears the others of its group (container and tab page)
    OnOff,       // turns it over
};

// Which of its description's pictures a control shows.
enum class PictureSource {
    None,
    Picture,     // `picture`
    ThreeLooks,  // `pictures`: normal, hover, pressed (the first stands in for an empty one)
    Icon,        // `icon`, beside the caption
};

struct KindTraits {
    ControlKind kind;
    bool hasFace = false;        // a window of its own; timers and file dialogs have none
    bool push = false;           // a push-type button: Enter on it presses it, and the dialog commands reach it
    Choice choice = Choice::None;
    bool takesFocus = false;     // Tab visits it (when its description allows)
    bool typed = false;          // a line the user types in: its text is its content
    bool takesAccessKey = false; // its caption's marked letter presses it: the ones a click acts on
    bool selfDrawn = false;      // a class of the program's own draws it and makes a click of a press and release
    bool passive = false;        // does nothing with a press itself, so the press may drag the window
    PictureSource picture = PictureSource::None;
};

// In the order of ControlKind.
inline constexpr std::array<KindTraits, 15> kKindTraits{{
    {.kind = ControlKind::Label, .hasFace = true, .selfDrawn = true, .passive = true},
    {.kind = ControlKind::Edit, .hasFace = true, .takesFocus = true, .typed = true},
    {.kind = ControlKind::Radio, .hasFace = true, .choice = Choice::OneOfGroup, .takesFocus = true, .takesAccessKey = true},
    {.kind = ControlKind::Check, .hasFace = true, .choice = Choice::OnOff, .takesFocus = true, .takesAccessKey = true},
    {.kind = ControlKind::GroupBox, .hasFace = true, .selfDrawn = true, .passive = true},
    {.kind = ControlKind::Shape, .hasFace = true, .selfDrawn = true, .passive = true},
    {.kind = ControlKind::Tab, .hasFace = true},
    {.kind = ControlKind::Picture, .hasFace = true, .selfDrawn = true, .passive = true, .picture = PictureSource::Picture},
    {.kind = ControlKind::PictureButton, .hasFace = true, .push = true, .takesFocus = true, .takesAccessKey = true,
     .picture = PictureSource::ThreeLooks},
    {.kind = ControlKind::PushButton, .hasFace = true, .push = true, .takesFocus = true, .takesAccessKey = true},
    {.kind = ControlKind::SuperButton, .hasFace = true, .push = true, .takesFocus = true, .takesAccessKey = true,
     .picture = PictureSource::Icon},
    {.kind = ControlKind::Progress, .hasFace = true, .passive = true},
    {.kind = ControlKind::DropDown, .hasFace = true, .takesFocus = true, .typed = true},
    {.kind = ControlKind::Timer},
    {.kind = ControlKind::FileDialog},
}};

constexpr const KindTraits& traitsOf(ControlKind k) { return kKindTraits[static_cast<std::size_t>(k)]; }

// A kind added to ControlKind without its row, or rows out of order, stops the build.
constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < kKindTraits.size(); ++i)
        if (static_cast<std::size_t>(kKindTraits[i].kind) != i) return false;
    return static_cast<std::size_t>(ControlKind::FileDialog) + 1 == kKindTraits.size();
}
static_assert(rowsInOrder());

} // namespace oravix
