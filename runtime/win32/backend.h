#pragma once
// Internal model of the Win32 backend: the windows built from descriptions,
// their controls, and the shared resources (fonts, classes, assets).
#include <windows.h>

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/announcing.h"
#include "runtime/control_kinds.h"
#include "runtime/desc.h"
#include "runtime/dpi.h"
#include "runtime/runtime.h"
#include "runtime/win32/assets.h"
#include "runtime/win32/handles.h"

namespace oravix::win32 {

class Backend;
struct Window;

struct Control {
    ControlDesc desc;          // look and handlers; also the state of controls without a face
    Window* window = nullptr;
    Control* parent = nullptr; // the container named by desc.parent, if any
    HWND hwnd = nullptr;       // null for timers and file dialogs, not yet made, and once destroyed
    int id = 0;                // the control id it is made with
    bool deferred = false;     // out of sight as the window was built: made when shown or when idle
    GlobalAtom nameAtom;
    HFONT font = nullptr;      // shared, owned by the backend
    Brush brush;               // answer to WM_CTLCOLOR*
    COLORREF brushColor = 0;
    std::vector<HWND> pages;   // tab control pages, destroyed with the tab
    int currentPage = 0;
    bool hover = false;
    bool pressed = false;      // press seen on a clickable self-drawn control
    bool programWrite = false; // edit boxes: content written by the program, not typed
    bool textPending = false;  // labels out of sight: desc.text goes to the window once it is painted or read
    std::wstring lastText;     // edit boxes: content when last reported
    UINT_PTR timerId = 0;
    ULONGLONG nextDue = 0;     // timers: when the next tick is due (GetTickCount64)
    UINT repeat = 0;           // timers: the period the system timer repeats at now
    bool onSecondClock = false; // timers: ticked by the window's second clock, not a timer of its own
    std::vector<wchar_t> fileName; // file dialogs keep their buffer between runs
    // Read-only multi-line boxes with a text too long for the system's edit control
    // to wrap in time (Wine's takes seconds): the text is kept, wrapped and drawn here.
    struct LongText {
        std::wstring text;
        std::vector<std::pair<size_t, size_t>> lines;  // start and length in text
        int top = 0;                                    // first line shown
    };
    std::unique_ptr<LongText> longText;
    // Labels: where the first line starts clear of the siblings lying over it, as
    // last found; good while the window's layout count and what it was found for hold.
    struct ClearStart {
        unsigned layout = 0;  // 0: not found yet
        int dpi = 0;
        LONG lead = 0, left = 0, lineTop = 0, lineBottom = 0;
        LONG start = 0;
    } clearStart;
    // Shown, whether its middle lies inside each of its containers, as found at that layout count.
    unsigned inViewLayout = 0;
    bool inViewFound = false;

    bool hasFace() const { return traitsOf(desc.kind).hasFace; }
    HBRUSH brushFor(COLORREF c);
};

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Window : std::enable_shared_from_this<Window> {
    WindowDesc desc;
    Backend* backend = nullptr;
    HWND hwnd = nullptr;       // null once destroyed
    GlobalAtom nameAtom;
    std::vector<std::unique_ptr<Control>> controls;
    // Looked up by name several times a second: hashed, a lookup touches a node or two,
    // where a tree's walk touched a dozen nodes and their names, cold after a second's sleep.
    std::unordered_map<std::string, Control*, NameHash, std::equal_to<>> byName;
    std::map<UINT_PTR, Control*> timers;
    bool drag = false;
    bool destroying = false;
    bool showPending = false;  // built; shown once its created handler has run
    bool deferred = false;     // holds controls not made yet
    bool late = false;         // its controls wait for its created handler: what is in sight then is made
    bool covered = false;      // holds controls left unmade under a picture: made before any input comes
    bool keyboardCues = false; // focus rectangles shown: the keyboard moved the focus
    UINT secondClockRepeat = 0; // the period the second clock's system timer repeats at; 0: stopped
    // Counts each control made, gone, moved, sized, shown or hidden: what was found of
    // the layout (labels' covers) holds while it stays the same.
    unsigned layout = 1;
    int dpi = 96;              // of the monitor the window is on
    // A modal window: the windows it disabled, enabled again before it goes.
    std::vector<std::weak_ptr<Window>> disabledByModal;
    HWND lastFocus = nullptr;
    HWND focusBeforeKey = nullptr; // while an access key presses a control: the focus it leaves where it was  // the control that had the focus when the window was last left
    int refocusLeft = 0;       // the focus asked for again on so many more ticks
    HWND focusBeforePanel = nullptr; // where the keys were before they went into an open panel: back there when it closes

    // The description's 96-dpi pixels in this window's device pixels.
    int px(int v) const { return scaleCoord(v, dpi); }
    double scale() const { return dpi / 96.0; }
};

class Backend {
public:
    explicit Backend(HINSTANCE instance);
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    ~Backend();

    HINSTANCE instance() const { return instance_; }
    AssetStore& assets() { return assets_; }

    // Geometry in descriptions is in 96-DPI pixels; outside any window, the system's DPI.
    int px(int v) const { return scaleCoord(v, dpi_); }
    int dip(int v) const { return unscaleCoord(v, dpi_); }
    // The DPI of the monitor that holds a point (screen pixels).
    int dpiAt(POINT pt) const;

    // Fonts of a description at a DPI, made once and kept.
    HFONT font(const std::optional<Font>& f, int dpi);
    // A control's place in its parent's client area, in device pixels: every edge
    // rounded from its place in the window (runtime/dpi.h).
    Rect deviceRect(const Control& c) const;
    // WM_DPICHANGED: the window moves to the rectangle the system suggests and
    // lays out, picks fonts, icons and pictures again at the new DPI.
    void changeDpi(Window& w, int dpi, const RECT& suggested);

    // Builds the window and its controls, hidden; then runs its created
    // handler and shows it unless the handler hid or destroyed it.
    std::shared_ptr<Window> build(const WindowDesc& desc, bool late = false);
    void finishCreation(Window& w);
    // Runs until the window is gone. Like a dialog box, the program's other
    // windows take no input meanwhile; their timers go on.
    void runModalLoop(Window& w);
    // Destroys the top-level window, the windows its modal loop disabled enabled first
    // (as the system's dialog manager does), so the system activates its owner.
    void destroy(Window& w);
    // The window activated or left: the focus goes back to the control that had it.
    // False: no control had it, the window itself takes it.
    bool activated(Window& w, bool active);
    // Before the control is disabled or hidden: a focus inside it goes on to its
    // named heir, or else the next Tab stop in view.
    void handOnFocus(Control& c);
    // Dispatches one message of a loop, with dialog-box keyboard handling.
    void dispatch(MSG& m);
    void runMainLoop();

    Window* window(std::string_view name);
    Window* windowOf(HWND top);
    Control* control(std::string_view window, std::string_view name);
    Control* fromHwnd(HWND h);
    HWND startupHwnd() const;
    void setStartup(const std::shared_ptr<Window>& w) { startup_ = w; }
    bool shuttingDown() const { return shuttingDown_; }

    // Runs a handler from a copy: the original may go with its window.
    void fire(const Handler& h);

    // Child notifications reaching any container, answered for the control
    // that sent them. False: not ours, let the container's default run.
    bool notify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& out);
    // The user changed an edit box's content.
    void editChanged(Control& c);
    // The user clicked a button, a radio button or a check box.
    void buttonClicked(Control& c);

    void forget(Window& w);     // the top-level window is gone
    void forget(Control& c);    // a control's window is gone
    void startDrag(Window& w);
    void tick(Window& w, UINT_PTR id);
    void tickSecondClock(Window& w);
    // Starts a timer at its period from now, or stops it at period 0.
    void startTimer(Control& timer);
    void setPage(Control& tab, int index);
    // Makes a control that was left out of sight, with what it holds.
    void realize(Control& c);
    void complete(Window& w);  // makes every control it left for later
    // A picture about to go or move may show what lay under it: that is made first.
    void pictureChanging(Control& c) {
        if (c.window->covered && c.desc.kind == ControlKind::Picture) complete(*c.window);
    }
    // Whether the loop has found the queue empty yet: the first picture is on screen.
    bool idleSeen() const { return idleSeen_; }
    // Done then, once (what need not come before the first picture).
    void whenFirstIdle(std::function<void()> f) { atFirstIdle_.push_back(std::move(f)); }
    // Frees a picture's pixels once only hidden picture boxes show it (the start-up picture).
    void releasePicture(std::string_view name);
    // The button Enter presses (the focused one, else the default one), for DM_GETDEFID.
    LRESULT defaultId(Window& w);
    void placePages(Control& tab);

    // Readers: a name change of the control (null: the window), at most one a second each.
    void announce(Window& w, Control* c);
    // An alert named the control: its name changes count afresh.
    void alerted(Window& w, Control* c);
    void announceDue();
    // Session keys that press a control while its window is there.
    bool holdHotKey(Control& c, HotKey key);
    void releaseHotKeys(Window& w);
    // WM_HOTKEY reaching the window: pressed only for a combination it holds now, of its own id.
    void hotKeyPressed(Window& w, WPARAM id, LPARAM keys);
    // The combination that presses the control, "Ctrl+Alt+C"; empty if none.
    std::string hotKeyOf(const Control& c) const;

private:
    // Tab and Shift+Tab: the next control that can be seen and used, in the
    // window's Tab order.
    void moveFocus(Window& w, bool backwards);
    std::vector<Control*> tabStops(Window& w);
    void registerWindowClass(const WindowDesc& desc, const std::wstring& cls);
    bool createTopWindow(Window& w);  // hidden, at its monitor's DPI; false if the system made none
    void startTimers(Window& w);
    void setWindowIcons(Window& w);
    void createControl(Window& w, Control& c, bool shown);
    void createTree(Window& w, Control& c, bool shown);
    void placeInStack(Window& w, Control& c);
    void whenIdle();
    void makeInSight(Window& w);
    HWND parentHwnd(Window& w, const Control& c) const;
    bool dialogKey(const MSG& m, Window& w);
    bool accessKey(const MSG& m, Window& w);
    bool radioArrow(const MSG& m, Window& w);
    // A panel a menu-bar entry opens (its `accPopup`), open in view: null if none.
    Control* openPanel(Window& w);
    std::vector<Control*> panelEntries(Window& w, Control& panel);
    // Escape, Tab, the arrows, Enter and Space while a panel is open.
    bool panelKey(const MSG& m, Window& w);
    void closePanel(Window& w, Control& panel);
    void focusInPanel(Window& w, Control& entry);
    Control* defaultButton(Window& w);

    HINSTANCE instance_;
    int dpi_ = 96;
    bool shuttingDown_ = false;
    bool idleSeen_ = false;
    std::vector<std::function<void()>> atFirstIdle_;
    std::map<std::wstring, Brush> classes_;   // top-level classes and their background brushes
    std::map<std::wstring, OwnedFont> fonts_;
    AssetStore assets_;                       // before windows: pictures outlive no window
    std::vector<std::shared_ptr<Window>> windows_;
    std::weak_ptr<Window> startup_;
    std::unordered_map<HWND, Control*> byHwnd_;
    AnnounceGate announced_;
    struct HeldKey {
        Window* window = nullptr;
        std::string control;
        HotKey key;
        int id = 0;
        DWORD since = 0;  // the message time it was registered at
    };
    std::vector<HeldKey> hotKeys_;
    int lastHotKeyId_ = 0;
    // Where the pointer was last seen over a control of ours (screen pixels): the
    // system also sends a move when a window changes under a pointer that stays.
    POINT lastPointer_{INT_MIN, INT_MIN};

public:
    // A move of the pointer to p, not one the system made up where it stands.
    bool pointerMoved(POINT p);
};

// Self-drawn control classes and their window procedures (controls.cpp).
void registerControlClasses(HINSTANCE instance);
void unregisterControlClasses(HINSTANCE instance);
LRESULT CALLBACK topWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
void drawOwnerButton(Control& c, const DRAWITEMSTRUCT& d);
std::wstring windowText(HWND h);
// A top-level window's text: the program's caption, else its title.
std::wstring windowTextOf(const WindowDesc& d);
// A program write of a control's text (the caller marks it as one).
void setControlText(Control& c, const std::wstring& text);

// Its middle inside the client area of each of its containers up to top, and
// `each` true of it and of every container below top.
bool insideContainers(HWND h, HWND top, bool (*each)(HWND));

inline constexpr wchar_t kNameProp[] = L"Oravix.Name";
// On a top-level window while controls out of sight are still to be made.
inline constexpr wchar_t kUnfinishedProp[] = L"Oravix.Unfinished";
inline constexpr int kFirstControlId = 100;
// One system timer per window ticks all its 1-second clocks that tick as the second
// turns, in their order of description: one wake-up a second instead of one each.
inline constexpr UINT_PTR kSecondClockId = 0x5EC;
// The start-up window's timer for the name changes that wait for their second.
inline constexpr UINT_PTR kAnnounceTimerId = 0x5ED;
// A window just activated asks for the focus again on its ticks (controls.cpp).
inline constexpr UINT_PTR kRefocusTimerId = 0x5EE;
inline constexpr wchar_t kLabelClass[] = L"OravixLabel";
inline constexpr wchar_t kShapeClass[] = L"OravixShape";
inline constexpr wchar_t kGroupClass[] = L"OravixGroupBox";
inline constexpr wchar_t kPictureClass[] = L"OravixPicture";
inline constexpr wchar_t kPageClass[] = L"OravixTabPage";
// Posted to a numbers-only edit box whose content took in something else.
inline constexpr UINT kCleanNumbersMessage = WM_APP + 0x40;
// Posted to a window its dialog gave the activation back to: the focus is set once more.
inline constexpr UINT kRefocusMessage = WM_APP + 0x41;

inline COLORREF rgb(Color c) { return RGB(c.r, c.g, c.b); }

} // namespace oravix::win32
