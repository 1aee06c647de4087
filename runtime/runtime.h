#pragma once
// What the program asks of its platform. Controls are addressed by window and
// control name; an empty control name means the window itself.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/datetime.h"
#include "runtime/desc.h"

namespace oravix {

// The numbers go between copies: a new code takes the next one, before End.
enum class PowerCode : int {
    Shutdown = 1,
    Restart = 2,
    LogOff = 3,
    Standby = 4,
    Hibernate = 5,
    Lock = 6,
    DisplayOff = 7,
    End,  // one past the last, to count them by: no action
};

// What the system is asked to do: the engine picks it from the action and what the machine can.
enum class PowerCall {
    PowerOff,    // ExitWindowsEx EWX_POWEROFF
    Reboot,      // EWX_REBOOT
    LogOff,      // EWX_LOGOFF
    Sleep,       // SetSuspendState(FALSE, ...): S1 to S3
    Hibernate,   // SetSuspendState(TRUE, ...)
    Lock,        // LockWorkStation
    DisplayOff,  // SC_MONITORPOWER 2: Modern Standby's way in, too
};

struct PowerAction {
    PowerCode code = PowerCode::Shutdown;
    bool force = true;
    PowerCall call = PowerCall::PowerOff;
};

// The sleeping states the system says it has (GetPwrCapabilities).
struct PowerCapabilities {
    bool s1 = false, s2 = false, s3 = false;
    bool aoac = false;              // Modern Standby (S0 low-power idle)
    bool hibernation = false;       // S4 and its file present: hibernation is on
    bool operator==(const PowerCapabilities&) const = default;
};

// A power call's answer: refused, the system's error and its own words for it.
struct PowerOutcome {
    bool done = true;
    std::uint32_t error = 0;
    std::string words;  // FormatMessage's, in the system's language; may be empty
};

enum class Geometry { Left, Top, Width, Height };

// A key combination of the whole session: the modifiers and a letter or digit.
struct HotKey {
    bool ctrl = false, alt = false, shift = false;
    char key = 0;  // 'A'..'Z', '0'..'9'
    bool operator==(const HotKey&) const = default;
};
// "Ctrl+Alt+C"
std::string hotKeyText(const HotKey& k);

using NativeHandle = std::uintptr_t;

// A named object made or found by createFileMappingA.
struct CreatedMapping {
    NativeHandle handle = 0;
    bool existed = false;  // another process had made it first
};

// What became of text sent to the running copy.
struct CopyReply {
    enum class Kind {
        Answered,
        NoAnswer,    // no copy answered within the time: nothing was carried out
        NotTheCopy,  // the channel's name is held by a program that is not the running copy
    };
    Kind kind = Kind::NoAnswer;
    std::string text;  // the answer
};

// A program running in this session, as the list of programs to watch shows it.
struct RunningProgram {
    std::uint32_t pid = 0;
    std::string file;       // the program file's name, "downloader.exe"
    std::string title;      // its visible window's title; empty: it shows none
    bool watchable = true;  // false: another user's or elevated, the system lets us not watch it
};

// A watch opened on a program: a handle held from then on, never its number.
struct ProgramWatch {
    enum class Outcome { Opened, Gone, Denied };
    Outcome outcome = Outcome::Gone;
    NativeHandle handle = 0;  // when opened
    std::string file;         // the program file's name, read through the handle
};

struct ProgramSample {
    bool alive = false;
    std::int64_t cpuUs = 0;     // its CPU time so far, all its threads, user and kernel
    std::uint64_t ioBytes = 0;  // read and written so far, files and devices
    std::int64_t startedUs = 0; // its creation, on the system's clock (an order of starts)
    std::int64_t endedUs = 0;   // its end on the same clock; 0 while alive
    bool countsTold = true;     // false: the handle does not tell CPU and I/O (Wine's, of another process)
};

// An entry of a folder, or a file itself, as the watch for files that stop changing reads it.
struct FileEntry {
    std::string name;  // within its folder
    bool folder = false;
    bool link = false;  // a folder that leads elsewhere (a junction): not walked into
    std::uint64_t bytes = 0;
    std::int64_t writtenUs = 0;  // its last write, on the system's clock
};

struct PathRead {
    enum class Outcome { Read, Gone, Unreadable };
    Outcome outcome = Outcome::Gone;
    bool folder = false;
    std::vector<FileEntry> entries;  // a folder's own (not its subfolders'), or the one file itself
};

// An entry of the system's process list: what a process's descendants are found by.
struct ProcessEntry {
    std::uint32_t pid = 0;
    std::uint32_t parentPid = 0;  // the process that made it, or one that had that number before
    std::int64_t startedUs = 0;   // as ProgramSample's
    std::int64_t cpuUs = 0;
    std::uint64_t ioBytes = 0;
};

class Runtime {
public:
    virtual ~Runtime() = default;

    // Properties. A missing text reads as the empty text.
    virtual std::string text(std::string_view window, std::string_view control) = 0;
    virtual void setText(std::string_view window, std::string_view control, std::string_view text) = 0;
    virtual bool enabled(std::string_view window, std::string_view control) = 0;
    virtual void setEnabled(std::string_view window, std::string_view control, bool on) = 0;
    virtual bool visible(std::string_view window, std::string_view control) = 0;
    virtual void setVisible(std::string_view window, std::string_view control, bool on) = 0;
    virtual int checked(std::string_view window, std::string_view control) = 0;
    virtual void setChecked(std::string_view window, std::string_view control, int state) = 0;
    virtual int period(std::string_view window, std::string_view timer) = 0;
    virtual void setPeriod(std::string_view window, std::string_view timer, int ms) = 0;
    virtual int page(std::string_view window, std::string_view tab) = 0;
    virtual void setPage(std::string_view window, std::string_view tab, int index) = 0;
    virtual int position(std::string_view window, std::string_view progress) = 0;
    virtual void setPosition(std::string_view window, std::string_view progress, int value) = 0;
    // A drop-down's list.
    virtual std::vector<std::string> items(std::string_view window, std::string_view dropDown) = 0;
    virtual void setItems(std::string_view window, std::string_view dropDown, const std::vector<std::string>& items) = 0;
    virtual int geometry(std::string_view window, std::string_view control, Geometry g) = 0;
    // Whether text, on the control's one line in its font, shows whole inside its border.
    virtual bool textFits(std::string_view window, std::string_view control, std::string_view text) = 0;
    virtual void setGeometry(std::string_view window, std::string_view control, Geometry g, int value) = 0;
    // Milliseconds until a running timer's next tick; nothing while it is stopped.
    virtual std::optional<std::int64_t> nextTickIn(std::string_view window, std::string_view timer) = 0;

    // Windows.
    // Builds the window and runs its created handler; the program's first window.
    virtual void loadStartupWindow(const WindowDesc& desc) = 0;
    // Builds the window, runs its created handler and returns once it is destroyed.
    virtual void loadModal(const WindowDesc& desc) = 0;
    // Builds the window and runs its created handler; returns at once, the window
    // living beside the others until it is destroyed.
    virtual void openWindow(const WindowDesc& desc) = 0;
    virtual void destroyWindow(std::string_view window) = 0;
    virtual bool windowExists(std::string_view window) = 0;
    virtual void enableDrag(std::string_view window) = 0;
    virtual NativeHandle nativeHandle(std::string_view window) = 0;
    // The work area (the screen less its taskbars) of the monitor nearest to a point.
    virtual Rect workAreaNear(int left, int top) = 0;
    // Runs the message loop until the start-up window is gone.
    virtual void runMessageLoop() = 0;
    [[noreturn]] virtual void exitProcess(int code) = 0;

    // The notification area. A window has at most one icon; it stays (added again
    // when the taskbar restarts, redrawn at the size a new DPI asks for) until removed.
    // Its mouse actions reach the window's onTrayEvent.
    virtual void setTrayIcon(std::string_view window, std::string_view icon, std::string_view tooltip) = 0;
    virtual void removeTrayIcon(std::string_view window) = 0;
    virtual void setTrayTooltip(std::string_view window, std::string_view tooltip) = 0;
    // A warning balloon at the window's icon; onClick runs if the user clicks it.
    virtual void showTrayBalloon(std::string_view window, std::string_view title, std::string_view text,
                                 Handler onClick) = 0;
    // Pops the menu up at the pointer for the window; once it has closed, runs the
    // chosen item's handler. Returns when both are done.
    virtual void popUpMenu(std::string_view window, const MenuDesc& menu) = 0;

    // Readers (screen readers, magnifiers). A change of the control's text that they would
    // not hear of by themselves (empty control: the window's caption): at most one a second
    // for each, one asked for sooner comes once its second is up. Nothing for a control out of view.
    virtual void announce(std::string_view window, std::string_view control) = 0;
    // Something to hear at once though the focus is elsewhere: the control (or the window) as an alert.
    virtual void alert(std::string_view window, std::string_view control) = 0;

    // A key combination of the whole session that presses the control, wherever the focus
    // is, until released or the window goes; readers hear it as the control's shortcut.
    // False: another program holds it, and nothing is held.
    virtual bool holdHotKey(std::string_view window, std::string_view control, HotKey key) = 0;
    virtual void releaseHotKeys(std::string_view window) = 0;

    // Modal message box with the text, an OK button and the platform's default title.
    virtual void messageBox(std::string_view text) = 0;
    // Runs the file dialog control modally; returns the file name it holds afterwards.
    virtual std::string runFileDialog(std::string_view window, std::string_view dialog) = 0;

    // Clocks.
    virtual DateTime now() = 0;
    // Never set, and counts through a sleep: a duration is this clock's step alone.
    virtual std::int64_t monotonicMs() = 0;

    // Services. Starting a program and playing music answer why they failed, in a
    // few words for a balloon ("找不到文件", "错误代码 N"); empty when they worked.
    virtual std::string startProgramAndWait(std::string_view commandLine) = 0;
    virtual std::string playMusic(std::string_view path) = 0;
    virtual void playSound(std::string_view asset) = 0;
    // Makes the call; the system's answer. A call the system takes may end this process.
    virtual PowerOutcome requestPower(PowerAction action) = 0;
    virtual PowerCapabilities powerCapabilities() = 0;

    // Orders between copies of the program. The arguments after the program's own name.
    virtual std::vector<std::string> arguments() = 0;
    // From now on text that another copy of this user's program sends reaches the
    // handler, whose result is the answer; an empty handler stops taking it. Until
    // then a sender waits, so a copy that is starting takes its own orders first.
    // held hears whether the channel is this copy's: false while another program holds
    // its name (it is tried again until it is ours), true once it is.
    virtual void acceptOrders(std::function<std::string(std::string_view)> handler,
                              std::function<void(bool held)> held = {}) = 0;
    // Hands text to the running copy, the process that holds the single-instance object
    // named instanceObject, and waits for its answer. An answer comes only from that copy,
    // and text reaches it only to be carried out within the time: a copy that answers
    // nothing carries nothing out later.
    virtual CopyReply sendToRunningCopy(std::string_view text, int timeoutMs, std::string_view instanceObject) = 0;
    // Starts this program again with the arguments, apart from this process: it
    // inherits nothing, and nobody waits for it. False when it could not start.
    virtual bool startDetachedCopy(const std::vector<std::string>& args) = 0;
    // Writes a line to the console of the process that started this one; false when there is none.
    virtual bool printToParentConsole(std::string_view text) = 0;

    // Named file mapping, by the raw bytes of its ANSI name.
    virtual std::optional<NativeHandle> openFileMappingA(std::string_view name) = 0;
    // Nothing if it could be neither made nor opened; `existed` is the system's own
    // answer at the creation, so two processes racing never both see it new. One made
    // new records this process as its holder, which a sender of orders checks.
    virtual std::optional<CreatedMapping> createFileMappingA(std::string_view name) = 0;
    virtual void closeHandle(NativeHandle h) = 0;

    // Watching for a job's end. The defaults are a platform that watches nothing.
    // Every running program, this one too; those with a visible window carry its title.
    virtual std::vector<RunningProgram> runningPrograms() { return {}; }
    // This process's number, as runningPrograms lists it.
    virtual std::uint32_t processId() = 0;
    virtual ProgramWatch openProgramWatch(std::uint32_t /*pid*/) { return {}; }
    // Nothing when the system would not say. Through the handle alone: cheap each second.
    virtual std::optional<ProgramSample> sampleProgram(NativeHandle /*watch*/) { return std::nullopt; }
    // The whole process list: dearer, read only as often as a watch must. Nothing
    // when the system would not say.
    virtual std::optional<std::vector<ProcessEntry>> processList() { return std::nullopt; }
    virtual void closeProgramWatch(NativeHandle /*watch*/) {}
    // Runs ended from the message loop once one of the watches is signalled (its
    // program ended), in place of the watches waited for before; none stops it. False:
    // the platform cannot wait on them (or not on so many), and they are read each second.
    virtual bool waitForEnds(const std::vector<NativeHandle>& /*watches*/, Handler /*ended*/) { return false; }
    // What is at the path now: a folder's entries, or the file itself.
    virtual PathRead readPath(std::string_view /*path*/) { return {}; }
    // Bytes in and out so far over every interface but loopback; nothing when unreadable.
    virtual std::optional<std::uint64_t> networkBytes() { return std::nullopt; }
    // Asks the system not to sleep by idle (the display may still turn off), or lets it again.
    virtual void keepAwake(bool /*on*/) {}
};

} // namespace oravix
