#pragma once
// In-memory runtime for native tests: virtual clocks, scripted answers to the
// nested waits, simulated user input and a record of every request.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/announcing.h"
#include "runtime/headless/headless_programs.h"
#include "runtime/runtime.h"

namespace oravix {

// The headless face's widths: 宋体 9 pt at 96 dpi, 6 pixels a character of ASCII and
// 12 one of Chinese; a line shows whole when it is within the width less its border.
bool fitsWidth(std::string_view text, int width);

// Thrown by HeadlessRuntime::exitProcess to unwind the handler stack.
struct HeadlessExit {
    int code = 0;
};

enum class DialogKey { Enter, Escape };

// Named kernel objects, shared by the runtimes that play several processes.
class HeadlessRuntime;

class HeadlessSystem {
public:
    bool failCreation = false;   // createFileMappingA answers nothing
    bool copiesHung = false;     // no running copy answers what is sent to it
    // A program that is not the copy holds the orders channel's name, and answers on it.
    std::function<std::string(std::string_view)> squatter;
    // The squatter lets the name go: the copies that take orders hear the channel is theirs.
    void releaseChannel();
    // Starts a copy apart from the one asking (startDetachedCopy); false: it could not.
    std::function<bool(const std::vector<std::string>&)> startCopy;
    // Runs as a createFileMappingA begins, before the object is looked up: a test
    // starts another process there, in the gap after an open found nothing.
    std::function<void()> beforeCreate;
    int references(std::string_view name) const;
    // Key combinations another program of the session holds ("Ctrl+Alt+C"): a hold of one fails.
    std::vector<std::string> hotKeysHeldElsewhere;
    HeadlessPrograms programs;  // the running programs and the network counters
    // What the machine says it can: a desktop with S3 and hibernation on unless set.
    PowerCapabilities power{.s3 = true, .hibernation = true};
    HeadlessFiles files;

private:
    friend class HeadlessRuntime;
    std::map<std::string, int, std::less<>> objects_;
    std::map<std::string, HeadlessRuntime*, std::less<>> holders_;  // who made each object
    std::vector<HeadlessRuntime*> runtimes_;  // the copies running on this system
    NativeHandle nextHandle_ = 0x1000;
};

class HeadlessRuntime final : public Runtime {
    friend class HeadlessSystem;

public:
    explicit HeadlessRuntime(DateTime start = DateTime{2024, 5, 9, 12, 0, 0, 0},
                             std::shared_ptr<HeadlessSystem> system = nullptr);
    HeadlessRuntime(std::shared_ptr<HeadlessSystem> system, DateTime start)
        : HeadlessRuntime(start, std::move(system)) {}
    ~HeadlessRuntime() override;
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    std::string text(std::string_view window, std::string_view control) override;
    void setText(std::string_view window, std::string_view control, std::string_view text) override;
    bool enabled(std::string_view window, std::string_view control) override;
    void setEnabled(std::string_view window, std::string_view control, bool on) override;
    bool visible(std::string_view window, std::string_view control) override;
    void setVisible(std::string_view window, std::string_view control, bool on) override;
    int checked(std::string_view window, std::string_view control) override;
    void setChecked(std::string_view window, std::string_view control, int state) override;
    int period(std::string_view window, std::string_view timer) override;
    void setPeriod(std::string_view window, std::string_view timer, int ms) override;
    int page(std::string_view window, std::string_view tab) override;
    void setPage(std::string_view window, std::string_view tab, int index) override;
    int position(std::string_view window, std::string_view progress) override;
    void setPosition(std::string_view window, std::string_view progress, int value) override;
    std::vector<std::string> items(std::string_view window, std::string_view dropDown) override;
    void setItems(std::string_view window, std::string_view dropDown, const std::vector<std::string>& items) override;
    int geometry(std::string_view window, std::string_view control, Geometry g) override;
    bool textFits(std::string_view window, std::string_view control, std::string_view text) override;
    void setGeometry(std::string_view window, std::string_view control, Geometry g, int value) override;
    std::optional<std::int64_t> nextTickIn(std::string_view window, std::string_view timer) override;

    void loadStartupWindow(const WindowDesc& desc) override;
    void loadModal(const WindowDesc& desc) override;
    void openWindow(const WindowDesc& desc) override;
    void destroyWindow(std::string_view window) override;
    bool windowExists(std::string_view window) override;
    void enableDrag(std::string_view window) override;
    NativeHandle nativeHandle(std::string_view window) override;
    Rect workAreaNear(int left, int top) override;
    void runMessageLoop() override;
    [[noreturn]] void exitProcess(int code) override;

    void setTrayIcon(std::string_view window, std::string_view icon, std::string_view tooltip) override;
    void removeTrayIcon(std::string_view window) override;
    void setTrayTooltip(std::string_view window, std::string_view tooltip) override;
    void showTrayBalloon(std::string_view window, std::string_view title, std::string_view text,
                         Handler onClick) override;
    void popUpMenu(std::string_view window, const MenuDesc& menu) override;

    void announce(std::string_view window, std::string_view control) override;
    void alert(std::string_view window, std::string_view control) override;
    bool holdHotKey(std::string_view window, std::string_view control, HotKey key) override;
    void releaseHotKeys(std::string_view window) override;

    void messageBox(std::string_view text) override;
    std::string runFileDialog(std::string_view window, std::string_view dialog) override;

    DateTime now() override;
    std::int64_t monotonicMs() override;

    std::string startProgramAndWait(std::string_view commandLine) override;
    std::string playMusic(std::string_view path) override;
    void playSound(std::string_view asset) override;
    PowerOutcome requestPower(PowerAction action) override;
    PowerCapabilities powerCapabilities() override { return system_->power; }

    std::vector<std::string> arguments() override { return arguments_; }
    void acceptOrders(std::function<std::string(std::string_view)> handler, std::function<void(bool)> held) override;
    CopyReply sendToRunningCopy(std::string_view text, int timeoutMs, std::string_view instanceObject) override;
    bool startDetachedCopy(const std::vector<std::string>& args) override;
    bool printToParentConsole(std::string_view text) override;

    std::optional<NativeHandle> openFileMappingA(std::string_view name) override;
    std::optional<CreatedMapping> createFileMappingA(std::string_view name) override;
    void closeHandle(NativeHandle h) override;

    std::vector<RunningProgram> runningPrograms() override;
    // Its own number; a test that lists this process starts a program of this number.
    std::uint32_t processId() override { return processId_; }
    void setProcessId(std::uint32_t pid) { processId_ = pid; }
    ProgramWatch openProgramWatch(std::uint32_t pid) override;
    std::optional<ProgramSample> sampleProgram(NativeHandle watch) override;
    void closeProgramWatch(NativeHandle watch) override;
    std::optional<std::vector<ProcessEntry>> processList() override;
    // As the message loop waits (once a test allows it): the handler runs as time moves on
    // once a waited program has ended.
    bool waitForEnds(const std::vector<NativeHandle>& watches, Handler ended) override;
    void allowEndWaits(bool on) { endWaitsAllowed_ = on; }
    // How often the program sampled a watch: what it reads each second.
    std::size_t samples() const { return samples_; }
    std::optional<std::uint64_t> networkBytes() override;
    PathRead readPath(std::string_view path) override;
    void keepAwake(bool on) override;
    // Every keepAwake call in order (asking twice or letting go twice is a fault), and the state now.
    const std::vector<bool>& keepAwakeCalls() const { return keepAwakeCalls_; }
    bool keepingAwake() const { return keepingAwake_; }

    // Clocks. setWallClock is a change of the system clock: monotonic time stays.
    // Monotonic time counts a sleep, as Windows' tick count does: advanceQuietly is one.
    void setWallClock(const DateTime& t);
    // Moves both clocks, delivering every timer tick on the way at its moment.
    void advance(std::int64_t ms);
    // Moves both clocks with the thread busy: overdue timers fire once later.
    void advanceQuietly(std::int64_t ms);
    void deliverDueTimers() { advance(0); }
    // The system's notice of waking from a sleep, to every window that takes it.
    void resumeFromSleep();
    // One tick of a running timer now. An overdue timer counts it as its late tick.
    void tickTimer(std::string_view window, std::string_view timer);
    // Timer ticks delivered so far, of every timer: the program's wake-ups.
    std::uint64_t ticksDelivered() const { return ticks_; }

    // User input. Does nothing and answers false unless the control can be reached.
    bool click(std::string_view window, std::string_view control);
    bool leftDown(std::string_view window, std::string_view control);
    bool mouseMove(std::string_view window, std::string_view control);
    bool type(std::string_view window, std::string_view control, std::string_view text);
    bool clearByUser(std::string_view window, std::string_view control);
    // Text put in at once (a paste): what the box accepts goes in, one change.
    bool paste(std::string_view window, std::string_view control, std::string_view text);
    // A key pressed with the focus in the control (empty: on the window), as the
    // dialog keyboard handles it: Enter presses a focused button, else the window's
    // default button, Escape its cancel button; a window that names none gets the
    // commands IDOK and IDCANCEL.
    bool pressKey(std::string_view window, std::string_view control, DialogKey key);
    // Alt and a letter: presses (a press, then its release) the first control in
    // reach and in view, in the stacking order, whose caption marks that letter with
    // "&". False if none does.
    bool accessKey(std::string_view window, char letter);
    bool selectPage(std::string_view window, std::string_view tab, int index);  // then onClick
    // A drop-down's arrow pressed: its list is filled (onDropDown) and opens.
    bool openDropDown(std::string_view window, std::string_view dropDown);
    // An entry of the open list picked: it becomes the line's text, one change.
    bool chooseItem(std::string_view window, std::string_view dropDown, std::size_t index);
    // The system asks the window to close (Alt+F4): its cancel button, or else asked and destroyed.
    bool requestClose(std::string_view window);
    // Windows itself shuts down or logs off (WM_QUERYENDSESSION, then WM_ENDSESSION):
    // each window is asked whether it may close, then the system ends the process.
    [[noreturn]] void endSession();
    bool reachable(std::string_view window, std::string_view control);
    // The keyboard focus: the control keys go to in the window (empty: the window itself).
    // A focused control that is disabled or hidden hands it on first, to its heir or else
    // the next Tab stop in reach and in view.
    std::string focused(std::string_view window);
    // The user puts the focus in the control; false unless it takes it and can be reached.
    bool focus(std::string_view window, std::string_view control);
    // Tab, or Shift+Tab: the focus to the next (previous) Tab stop in reach and in view,
    // as in a dialog box, a multi-line box left as any field. Answers where it is then.
    std::string pressTab(std::string_view window, bool backwards = false);

    // What readers were told, in order, as it went out: "name MainWindow.剩余时间标签",
    // "alert PowerWarningBox" (a window), "alert MainWindow.现在时间标签3". A name change waiting
    // for its second goes out as the clocks pass it.
    const std::vector<std::string>& readerEvents() const { return readerEvents_; }
    void clearReaderEvents() { readerEvents_.clear(); }
    // The user presses a key combination of the session: the control that holds it is
    // pressed if it is shown and enabled; false if nothing of this program holds it.
    bool pressHotKey(HotKey key);
    // The combination the control holds, "Ctrl+Alt+C"; empty if none.
    std::string hotKeyOf(std::string_view window, std::string_view control) const;

    // How the process was started: its arguments, and whether from a console
    // (what it prints there is recorded as "console <text>").
    void setArguments(std::vector<std::string> args) { arguments_ = std::move(args); }
    void setConsole(bool attached) { console_ = attached; }

    // What the program asked for, in order.
    const std::vector<std::string>& requests() const { return requests_; }
    // The same without a window's openings and the sound each made as it opened:
    // for tests of other things that a notice may come between.
    std::vector<std::string> requestsBesides(std::string_view window) const;
    void clearRequests() { requests_.clear(); }

    // Scripts for the nested waits, used in order; none queued: the default.
    void onModal(std::function<void()> fn) { modalScripts_.push_back(std::move(fn)); }
    void onMessageBox(std::function<void()> fn) { messageScripts_.push_back(std::move(fn)); }
    void onProgram(std::function<void()> fn) { programScripts_.push_back(std::move(fn)); }
    // The next program start or music playback fails with this reason (recorded
    // as "program <line> failed: <reason>"); the program's script does not run.
    void failNextProgram(std::string reason) { programFailures_.push_back(std::move(reason)); }
    void failNextMusic(std::string reason) { musicFailures_.push_back(std::move(reason)); }
    // The system's answer to the next power call: refused with this error and its words.
    void failNextPower(std::uint32_t error, std::string words) { powerFailures_.push_back({false, error, std::move(words)}); }
    // The calls made, in order, beside the requests' "power N force".
    const std::vector<PowerCall>& powerCalls() const { return powerCalls_; }
    // The file the user picks in the next file dialog; a cancel leaves the dialog's
    // file name as it was. None queued: a cancel.
    void fileDialogAnswer(std::string fileName) { fileAnswers_.push_back(std::move(fileName)); }
    void fileDialogCancel() { fileAnswers_.push_back(std::nullopt); }
    // The file name the last file dialog opened at (its folder and name).
    const std::string& fileDialogOpenedAt() const { return fileDialogOpenedAt_; }
    // The caption the user picks in the next pop-up menu; "" closes it without a choice.
    void menuAnswer(std::string caption) { menuAnswers_.push_back(std::move(caption)); }

    // The notification area. Icons stay until removed, also those of windows that are gone.
    struct TrayIcon {
        std::string icon, tooltip;
    };
    std::optional<TrayIcon> trayIcon(std::string_view window) const;
    // What the program asked of it, in order: "tray add <window> <icon> <tooltip>",
    // "tray remove <window>", "tray tip <window> <tooltip>", "balloon <window> <title>|<text>".
    const std::vector<std::string>& trayRequests() const { return trayRequests_; }
    // A mouse action on the window's icon, as its event code; false if it has no icon.
    bool trayEvent(std::string_view window, int code);
    // Explorer restarted: the icons come back as the runtime adds them again.
    void restartTaskbar();
    // Clicks the last balloon shown; false if there is none.
    bool clickBalloon();
    // The menu popped up last.
    const std::optional<MenuDesc>& lastMenu() const { return lastMenu_; }

    // Every property write to the window and its controls from now on, in order:
    // "MainWindow left 50", "MainWindow.时钟2 period 0". As in the real runtime, a
    // control given the value it has already is not written (nor recorded); an edit
    // box's text, a timer's period and the window's own properties always are.
    void watchWrites(std::string_view window) { watched_ = std::string(window); }
    const std::vector<std::string>& writes() const { return writes_; }

    // The monitors' work areas; one 1920 x 1080 screen with a 40-pixel taskbar at first.
    void setWorkAreas(std::vector<Rect> areas) { workAreas_ = std::move(areas); }

    // Screens. Windows open at the system's DPI (96 at first). A monitor of another DPI
    // reaches a window as WM_DPICHANGED does: it takes the suggested rectangle (device
    // pixels) and lays itself out, picks its fonts and pictures again at the new DPI.
    void setSystemDpi(int dpi) { systemDpi_ = dpi; }
    void changeDpi(std::string_view window, int dpi, Rect suggested);
    int dpi(std::string_view window);
    // Device pixels: the window on its screen (empty control name), or a control in
    // its parent's client area, as the real backend places them (runtime/dpi.h).
    Rect deviceRect(std::string_view window, std::string_view control);
    // The asset a picture, picture button (look 0 normal, 1 hover, 2 pressed) or the
    // icon of a flat button is drawn from at its window's DPI.
    std::string pictureShown(std::string_view window, std::string_view control, int look = 0);
    // The pixel height of the control's font at its window's DPI.
    int fontHeight(std::string_view window, std::string_view control);
    // The window's controls, in description order.
    std::vector<std::string> controlNames(std::string_view window);

    bool exited() const { return exitCode_.has_value(); }
    int exitCode() const { return exitCode_.value_or(0); }
    bool loopEnded() const { return loopEnded_; }
    bool dragEnabled(std::string_view window);
    // Where a destroyed window last was.
    std::optional<Rect> placeWhenDestroyed(std::string_view window) const;
    // Current state of a control, for tests to read.
    const ControlDesc& control(std::string_view window, std::string_view control);
    std::optional<std::int64_t> nextDue(std::string_view window, std::string_view timer);
    HeadlessSystem& system() { return *system_; }

private:
    struct Control {
        ControlDesc desc;
        int currentPage = 0;               // tabs
        std::optional<std::int64_t> due;   // timers: monotonic ms of the next tick
    };
    struct Window {
        WindowDesc desc;                   // handlers and the window's own properties
        std::vector<Control> controls;     // description order
        std::map<std::string, std::size_t, std::less<>> index;
        std::uint64_t serial = 0;
        NativeHandle handle = 0;
        bool visible = true, enabled = true, drag = false, destroying = false;
        std::string focus;                 // the focused control; empty: the window itself
        int dpi = 96;
        Rect device;                       // on the screen, in device pixels
    };
    struct Due {
        std::int64_t at;
        std::uint64_t serial;
        std::size_t index;
        std::string window;
    };

    Window* findWindow(std::string_view name);
    Window& window(std::string_view name);
    Control& controlIn(Window& w, std::string_view name);
    Control& controlOf(std::string_view window, std::string_view name, ControlKind kind);
    Control* reach(std::string_view window, std::string_view control);
    bool inView(Window& w, const Control& c);
    bool within(Window& w, const Control& c, const Control& outer);  // c is outer or inside it
    std::vector<std::string> tabStops(Window& w);
    void handOnFocus(Window& w, const Control& leaving);
    Window& build(const WindowDesc& desc);
    std::optional<Due> earliestDue(std::int64_t limit);
    void moveClocks(std::int64_t ms);
    void record(std::string entry) { requests_.push_back(std::move(entry)); }
    bool shown(std::string_view window, std::string_view control);
    void tellReaders(const std::string& key);
    void announceDue();
    void noteWrite(std::string_view window, std::string_view control, std::string_view what, std::string_view value);

    std::shared_ptr<HeadlessSystem> system_;
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
    std::uint64_t nextSerial_ = 1;
    std::string startupWindow_;
    std::int64_t wallMs_ = 0;
    std::int64_t firstDue(const ControlDesc& timer) const;
    std::int64_t monoMs_ = 0;
    std::uint64_t ticks_ = 0;
    std::vector<std::string> requests_;
    std::deque<std::function<void()>> modalScripts_, messageScripts_, programScripts_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::deque<std::string> menuAnswers_, programFailures_, musicFailures_;
    std::deque<PowerOutcome> powerFailures_;
    std::vector<PowerCall> powerCalls_;
    std::string fileDialogOpenedAt_;
    std::map<std::string, TrayIcon, std::less<>> trayIcons_;
    std::vector<std::string> trayRequests_;
    Handler balloonClick_;
    std::optional<MenuDesc> lastMenu_;
    std::string watched_;
    std::vector<std::string> writes_;
    std::map<NativeHandle, std::string> mappings_;
    std::vector<Rect> workAreas_{Rect{0, 0, 1920, 1040}};
    std::map<std::string, Rect, std::less<>> destroyedPlaces_;
    std::optional<int> exitCode_;
    std::vector<std::string> arguments_;
    std::function<std::string(std::string_view)> orders_;
    std::function<void(bool)> channelHeld_;
    bool console_ = false;
    bool loopEnded_ = false;
    int systemDpi_ = 96;
    std::vector<bool> keepAwakeCalls_;
    std::vector<NativeHandle> endWaits_;
    Handler ended_;
    std::size_t samples_ = 0;
    bool endWaitsAllowed_ = false;
    void deliverEnds();
    bool keepingAwake_ = false;
    AnnounceGate announced_;
    std::vector<std::string> readerEvents_;
    struct HeldKey {
        std::string window, control;
        HotKey key;
    };
    std::vector<HeldKey> hotKeys_;
    std::uint32_t processId_ = 2;  // no program the tests start has it: those start from 1000
};

// Runs fn, which is expected to end the process; its exit code, or nothing if fn returned.
std::optional<int> expectExit(const std::function<void()>& fn);

} // namespace oravix
