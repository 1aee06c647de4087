#pragma once
// The real backend: windows and controls as Win32 windows, services through
// the system's own calls.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace oravix {

namespace win32 {
class Backend;
class NotificationArea;
class OrdersServer;
}

class Win32Runtime final : public Runtime {
public:
    explicit Win32Runtime(HINSTANCE instance);
    // App and its parts keep a reference to this object for their whole life, so it stays in one
    // place; deleting the copies also rules out moves.
    Win32Runtime(const Win32Runtime&) = delete;
    Win32Runtime& operator=(const Win32Runtime&) = delete;
    // Defined out of line because unique_ptr can delete Backend and NotificationArea only where
    // both types are complete.
    ~Win32Runtime() override;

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
    std::vector<std::string> items(std::string_view window, std::string_view dropDown) override;
    void setItems(std::string_view window, std::string_view dropDown, const std::vector<std::string>& items) override;
    int position(std::string_view window, std::string_view progress) override;
    void setPosition(std::string_view window, std::string_view progress, int value) override;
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
    // Callers are compiled as if nothing follows this call, so an implementation must not return.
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
    PowerCapabilities powerCapabilities() override;

    std::vector<std::string> arguments() override;
    void acceptOrders(std::function<std::string(std::string_view)> handler, std::function<void(bool)> held) override;
    CopyReply sendToRunningCopy(std::string_view text, int timeoutMs, std::string_view instanceObject) override;
    bool startDetachedCopy(const std::vector<std::string>& args) override;
    bool printToParentConsole(std::string_view text) override;

    std::optional<NativeHandle> openFileMappingA(std::string_view name) override;
    // The existed flag covers a copy that made the mapping between the failed open and this call.
    std::optional<CreatedMapping> createFileMappingA(std::string_view name) override;
    void closeHandle(NativeHandle h) override;

    // processes.cpp
    std::vector<RunningProgram> runningPrograms() override;
    std::uint32_t processId() override;
    ProgramWatch openProgramWatch(std::uint32_t pid) override;
    std::optional<ProgramSample> sampleProgram(NativeHandle watch) override;
    std::optional<std::vector<ProcessEntry>> processList() override;
    bool waitForEnds(const std::vector<NativeHandle>& watches, Handler ended) override;
    PathRead readPath(std::string_view path) override;
    void closeProgramWatch(NativeHandle watch) override;
    std::optional<std::uint64_t> networkBytes() override;
    void keepAwake(bool on) override;

private:
    win32::NotificationArea& notificationArea();
    void addWaitingTrayIcon();

    // The icon asked for before the first picture is on screen, added once it is.
    struct WaitingIcon {
        std::string window, icon, tooltip;
    };
    std::optional<WaitingIcon> waitingIcon_;

    // Widths of the texts measured last, by font: a line asked about each second is
    // measured once (each measure takes a screen DC, which Wine makes dear).
    struct Measured {
        HFONT font;
        std::string text;
        LONG width;
    };
    std::vector<Measured> measured_;

    std::unique_ptr<win32::Backend> b_;
    std::unique_ptr<win32::NotificationArea> tray_;  // made with the first icon; goes before the backend
    std::unique_ptr<win32::OrdersServer> orders_;    // while the program takes orders; goes before the backend
};

} // namespace oravix
