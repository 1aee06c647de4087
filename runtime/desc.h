#pragma once
// Window descriptions: plain data that a backend turns into a window.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace oravix {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
};

inline constexpr Color kFace{236, 236, 236};

// Each kind has its row of traits in runtime/control_kinds.h; FileDialog stays last.
enum class ControlKind {
    Label,         // static text; may have a gradient background
    Edit,          // edit box
    Radio,         // radio button; one group per parent
    Check,         // check box
    GroupBox,
    Shape,         // filled rectangle with an outline
    Tab,           // tab control; children name it as parent with a page index
    Picture,       // picture box showing an asset
    PictureButton, // button drawn from three pictures (normal, hover, pressed)
    PushButton,
    SuperButton,   // flat text button with optional icon and "&" access letter
    Progress,
    DropDown,      // a line to type in, and a list to pick it from that the program fills as it opens
    Timer,         // no face; ticks every `period` ms while period > 0
    FileDialog,    // no face; an open-file dialog run on demand
};

enum class Border { None, Single, ThinSunken, Sunken, Raised };

struct Font {
    std::string face;    // UTF-8
    int heightPx = 12;
    bool underline = false;
};

using Handler = std::function<void()>;

// A mouse action on a notification-area icon.
enum class TrayEvent { LeftClick = 1, LeftDoubleClick = 2, RightClick = 3 };

// The platform's event codes 1, 2 and 3; any other code is no event.
inline std::optional<TrayEvent> trayEventOfCode(int code) {
    if (code < 1 || code > 3) return std::nullopt;
    return static_cast<TrayEvent>(code);
}

// What a screen reader is told a control is; a backend names it in its platform's terms.
enum class AccRole {
    None,
    StaticText,   // read, not edited: a label, a read-only message
    Text,         // an edit box
    RadioButton,
    CheckButton,
    Grouping,
    PageTabList,
    Graphic,
    PushButton,
    ButtonMenu,   // a push button that opens a panel of entries (its `accPopup`)
    ProgressBar,
    ComboBox,     // a drop-down list whose line may be typed in
    MenuPopup,    // a panel of entries that a menu-bar entry opens, while it is open
    MenuItem,     // an entry of such a panel
};

struct ControlDesc {
    ControlKind kind = ControlKind::Label;
    std::string name;
    std::string parent;      // empty: the window's client area
    int page = -1;           // page index when the parent is a tab control
    Rect rect;               // relative to the parent's client area
    std::string text;        // caption or content
    bool visible = true;
    bool enabled = true;
    int checked = 0;
    int period = 0;          // timers, in ms; 0 = stopped
    bool onTheSecond = false; // timers of whole seconds: at 1000 ms, tick just after the wall clock's
                              // second turns, on the window's one second clock; at another period, plain

    // Look.
    std::optional<Color> textColor;
    std::optional<Color> background;       // none: the platform's default
    std::optional<Color> outline;          // shapes
    std::optional<std::array<Color, 3>> gradient; // left, middle, right
    Border border = Border::None;
    bool transparent = false;             // labels: text over whatever lies beneath
    std::optional<Font> font;
    bool centered = false;

    // Edit boxes.
    int maxLength = 0;       // 0 = no limit
    bool numbersOnly = false;
    bool readOnly = false;
    bool multiLine = false;
    bool vScroll = false;
    bool tabStop = true;
    // Takes the focus when this control, focused, is disabled or hidden; empty: the next Tab stop in view.
    std::string focusHeir;

    // Pictures (asset file names, see assets/).
    std::string picture;                  // Picture
    std::array<std::string, 3> pictures;  // PictureButton: normal, hover, pressed
    std::string icon;                     // SuperButton: 18x18 icon left of the caption
    std::array<Color, 3> stateColors{kFace, kFace, kFace}; // SuperButton: normal, hover, pressed

    // Progress bar.
    int position = 0;
    int maximum = 100;

    // File dialogs.
    std::string filterName;               // e.g. "可执行文件（*.exe）"
    std::string filterPattern;            // e.g. "*.exe"
    std::string defaultExt;
    bool folders = false;                 // a folder or a file, in the system's folder picker

    // Tab control page captions.
    std::vector<std::string> pages;

    // What a screen reader hears of it beyond its kind's row (runtime/control_kinds.h).
    std::string accName;     // where its caption cannot say what it is: a field's "定时关机 时", a picture's "关闭"
    std::string accPopup;    // the control it opens (a menu-bar entry's panel): expanded while that is in view
    bool accHidden = false;  // drawn only: a title strip, whose words the window's title carries
    AccRole accRole = AccRole::None;  // read as this rather than as its kind: a panel as its menu, an entry as its item

    // Drop-down lists: the entries of the list, top to bottom.
    std::vector<std::string> items;

    // Events.
    Handler onClick;
    Handler onLeftDown;
    Handler onMouseMove;
    Handler onChanged;   // content changed (edit boxes)
    Handler onDropDown;  // a drop-down's list is about to open: the time to fill it
    Handler onTick;      // timers
};

// A pop-up menu and the skin it is drawn in.
struct MenuItemDesc {
    std::string caption;     // "-": a separator; "&" marks the access key
    int imageCell = -1;      // 16 x 16 cell of the image strip, counted from 0 at its left; -1: none
    Handler onChosen;        // runs once the menu has closed
};

struct MenuDesc {
    std::string name;
    std::vector<MenuItemDesc> items;      // top to bottom
    std::string imageStrip;               // asset: 16 x 16 cells side by side
    std::string extraPicture;             // asset: a tile of the item face
    std::optional<Font> font;
    std::array<Color, 2> gradient{Color{255, 0, 0}, Color{0, 0, 0}}; // start, end
};

// Backends number a window's controls from here on, in description order:
// above the dialog commands that Enter and Escape send (IDOK = 1 .. IDCONTINUE = 11).
inline constexpr int kFirstControlId = 100;

struct WindowDesc {
    std::string name;        // also the class suffix: "Oravix.<name>"
    Rect rect;               // screen position and design size
    std::string caption;     // what the program writes there (a countdown's seconds)
    // Its name to readers, the taskbar and Alt+Tab, as its window text while the caption is
    // empty; a borderless window draws neither.
    std::string title;
    bool borderless = true;
    std::optional<Color> background;
    std::string icon;        // asset name
    std::vector<ControlDesc> controls; // stacking order, topmost first
    std::string defaultButton;  // pressed by Enter
    std::string cancelButton;   // pressed by Escape, and by a request to close the window
    std::string initialFocus;   // has the focus when the window opens; else the default button
    // Above every other window, shown without taking the focus from where the user
    // types, and usable while a modal window is open.
    bool floating = false;
    // Names in the order Tab visits them; controls not named follow in reading order.
    std::vector<std::string> tabOrder;

    Handler onCreated;
    Handler onDestroying;
    Handler onCloseQuery;    // asked whether it may close
    std::function<void(TrayEvent)> onTrayEvent;
    Handler onResumed;       // the system woke from a sleep (top-level windows)
};

} // namespace oravix
