#pragma once
// What each kind of control is, the same on every backend: one row per kind.
// A backend asks these rows, never a list of kinds of its own.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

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

// Where its accessible name comes from when its description gives none (`accName`).
enum class AccName {
    Caption,      // its caption, less the access mark: "&S.系统设置" is 系统设置, "确定(&E)" 确定
    Described,    // only its description: an edit box's text is what was typed, not what it is
};

// When it stays out of the accessibility tree; what it holds is read as its container's.
enum class AccHidden {
    Never,
    Unnamed,      // a separator, a background, an icon: drawn only
    Always,       // a frame or a panel's face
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
    // What a screen reader hears of it.
    AccRole role = AccRole::None;
    AccName naming = AccName::Caption;
    AccHidden hidden = AccHidden::Never;
};

// In the order of ControlKind.
inline constexpr std::array<KindTraits, 15> kKindTraits{{
    {.kind = ControlKind::Label, .hasFace = true, .selfDrawn = true, .passive = true,
     .role = AccRole::StaticText, .hidden = AccHidden::Unnamed},
    {.kind = ControlKind::Edit, .hasFace = true, .takesFocus = true, .typed = true, .role = AccRole::Text, .naming = AccName::Described},
    {.kind = ControlKind::Radio, .hasFace = true, .choice = Choice::OneOfGroup, .takesFocus = true, .takesAccessKey = true,
     .role = AccRole::RadioButton},
    {.kind = ControlKind::Check, .hasFace = true, .choice = Choice::OnOff, .takesFocus = true, .takesAccessKey = true,
     .role = AccRole::CheckButton},
    {.kind = ControlKind::GroupBox, .hasFace = true, .selfDrawn = true, .passive = true,
     .role = AccRole::Grouping, .hidden = AccHidden::Unnamed},
    {.kind = ControlKind::Shape, .hasFace = true, .selfDrawn = true, .passive = true, .hidden = AccHidden::Always},
    // Its pages change only when the program says so: the strip names them, the fields say which page they are on.
    {.kind = ControlKind::Tab, .hasFace = true, .role = AccRole::PageTabList, .naming = AccName::Described,
     .hidden = AccHidden::Unnamed},
    {.kind = ControlKind::Picture, .hasFace = true, .selfDrawn = true, .passive = true, .picture = PictureSource::Picture,
     .role = AccRole::Graphic, .naming = AccName::Described, .hidden = AccHidden::Unnamed},
    {.kind = ControlKind::PictureButton, .hasFace = true, .push = true, .takesFocus = true, .takesAccessKey = true,
     .picture = PictureSource::ThreeLooks, .role = AccRole::PushButton},
    // The one kind that is a frame: disabled, captionless, beneath everything.
    {.kind = ControlKind::PushButton, .hasFace = true, .push = true, .takesFocus = true, .takesAccessKey = true,
     .role = AccRole::PushButton, .hidden = AccHidden::Unnamed},
    {.kind = ControlKind::SuperButton, .hasFace = true, .push = true, .takesFocus = true, .takesAccessKey = true,
     .picture = PictureSource::Icon, .role = AccRole::PushButton},
    {.kind = ControlKind::Progress, .hasFace = true, .passive = true, .role = AccRole::ProgressBar,
     .naming = AccName::Described},
    {.kind = ControlKind::DropDown, .hasFace = true, .takesFocus = true, .typed = true, .role = AccRole::ComboBox,
     .naming = AccName::Described},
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

// ---- what a screen reader hears, from the rows and the description ----------------

// The caption less its access mark: "&S.系统设置" reads 系统设置, "确定(&E)" 确定, "(&H).即时帮助" 即时帮助, "A&&B" A&B;
// blanks at either end go.
std::string spokenCaption(std::string_view caption);
// A menu item's text as a reader is given it, the words first and their letter after them:
// "(&H).即时帮助" gives "即时帮助(&H)" (drawn by the program, the item still shows its caption).
std::string menuItemText(std::string_view caption);
// Its name: the description's `accName`, else what its kind takes it from (`caption`: what it shows now).
std::string accessibleName(const ControlDesc& d, std::string_view caption);
// A read-only edit box is read as text; an entry that opens a panel as a menu button.
AccRole accessibleRole(const ControlDesc& d);
// Out of the tree: by its kind, or marked so in its description.
bool outOfAccessibleTree(const ControlDesc& d, std::string_view caption);
// "Alt+S" for a kind an access key presses and a caption that marks one; else empty.
std::string accessibleShortcut(const ControlDesc& d, std::string_view caption);

} // namespace oravix
