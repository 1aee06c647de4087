#pragma once
// One Oravix process on the headless backend, started as the real program starts, and the
// moves a person at its windows makes. The engine's tests and the app's scenarios drive the
// program through it alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/power_rows.h"
#include "engine/timetext.h"
#include "runtime/headless/headless_runtime.h"
#include "shell/app.h"
#include "ui/main_window.h"
#include "ui/names.h"

namespace oravix::test {

inline constexpr std::string_view kMain = kMainWindow;
inline constexpr std::string_view kTabs = "选择夹1";

inline DateTime at(int h, int m, int s, int y = 2025, int mo = 1, int d = 1) { return {y, mo, d, h, m, s, 0}; }
inline DateTime on9May(int hour, int minute, int second, int millisecond = 500) {
    return DateTime{2024, 5, 9, hour, minute, second, millisecond};
}

using Texts = std::vector<std::string>;
using Args = std::vector<std::string>;

// A person turns to the page that holds the control first.
inline bool showPageOf(HeadlessRuntime& rt, std::string_view control) {
    for (std::string name(control); !name.empty();) {
        const ControlDesc& c = rt.control(kMain, name);
        if (c.parent == kTabs) return rt.selectPage(kMain, kTabs, c.page);
        name = c.parent;
    }
    return true;
}

// Arms the clock-time schedule as a hand does: the power choice ("" for none), the
// fields of the first page (the third with suffix "1"), then 开始.
inline void armClockTime(HeadlessRuntime& rt, const char* h, const char* m, const char* s, const char* power = "关机",
                         const char* suffix = "") {
    for (const PowerRow& row : kPowerRows) rt.setChecked(kMain, powerChoiceName(PowerPage::Clock, row.code), 0);
    if (*power) rt.setChecked(kMain, power, 1);
    for (const auto& [field, text] : {std::pair{"时编辑框", h}, {"分编辑框", m}, {"秒编辑框", s}}) {
        const std::string name = joinTexts(field, suffix);
        showPageOf(rt, name);
        rt.clearByUser(kMain, name);
        rt.type(kMain, name, text);
    }
    rt.click(kMain, mainw::定时图形按钮);
}

// Arms a countdown of minutes and seconds with a power choice ("" for none), its
// buttons shown as the countdown mode shows them.
inline void armCountdownFor(HeadlessRuntime& rt, const char* minutes, const char* seconds, const char* power) {
    for (const PowerRow& row : kPowerRows) rt.setChecked(kMain, powerChoiceName(PowerPage::Countdown, row.code), 0);
    if (*power) rt.setChecked(kMain, power, 1);
    rt.setVisible(kMain, mainw::计时图形按钮, true);
    rt.setVisible(kMain, mainw::计时更改按钮, true);
    for (const auto& [field, text] : {std::pair{"编辑框2", minutes}, {"编辑框3", seconds}}) {
        showPageOf(rt, field);
        rt.clearByUser(kMain, field);
        rt.type(kMain, field, text);
    }
    rt.click(kMain, mainw::计时图形按钮);
}

// What the program asked of the system, besides the warning box's own requests, that begin so.
inline Texts requestsStartingWith(HeadlessRuntime& rt, std::string_view prefix) {
    Texts found;
    for (const std::string& r : rt.requestsBesides("PowerWarningBox"))
        if (r.compare(0, prefix.size(), prefix) == 0) found.push_back(r);
    return found;
}

// What the program printed to the console that started it.
inline Texts consoleLines(HeadlessRuntime& rt) {
    Texts lines;
    for (const auto& r : rt.requests())
        if (r.rfind("console ", 0) == 0) lines.push_back(r.substr(8));
    return lines;
}

struct Driver {
    HeadlessRuntime rt;
    App app;
    Engine& engine = app.engine();
    std::vector<std::string> notices;  // what the engine told the notification area (a started first copy's)

    // A copy on `system`, beside whatever runs there; start() starts it.
    explicit Driver(std::shared_ptr<HeadlessSystem> system, DateTime start = at(10, 0, 0))
        : rt(std::move(system), start), app(rt) {}
    // The first copy on a system of its own, started; its timers tick at the millisecond of
    // the start time. The engine's notices are kept instead of shown.
    explicit Driver(DateTime start) : rt(start), app(rt) {
        engine.setNoticeHook([this](const std::string& text) { notices.push_back(text); });
        app.run();
    }
    Driver(int hour, int minute, int second, int millisecond = 500)
        : Driver(on9May(hour, minute, second, millisecond)) {}

    // Process start: runs the created handler of MainWindow; a refused copy exits inside.
    int start() {
        try {
            return app.run();
        } catch (const HeadlessExit& e) {
            return e.code;
        }
    }
    // Runs an action that may end the process.
    template <class F>
    void act(F&& f) {
        try {
            f();
        } catch (const HeadlessExit&) {
        }
    }

    // The next modal window is that box: a person reads it and presses one of its buttons.
    void answerBox(std::string_view box, std::string_view button = dlg::图形按钮1, std::string* shown = nullptr,
                   std::function<void()> meanwhile = nullptr) {
        rt.onModal([this, box = std::string(box), button = std::string(button), shown, meanwhile] {
            if (shown) *shown = rt.text(box, dlg::编辑框1);
            if (meanwhile) meanwhile();
            rt.click(box, button);
        });
    }

    // A person turns to the control's page first.
    bool type(std::string_view field, std::string_view text) { return showPageOf(field) && rt.type(kMain, field, text); }
    bool clear(std::string_view field) { return showPageOf(field) && rt.clearByUser(kMain, field); }
    bool click(std::string_view control) { return showPageOf(control) && rt.click(kMain, control); }
    bool paste(std::string_view field, std::string_view text) { return showPageOf(field) && rt.paste(kMain, field, text); }
    // A key with the focus in the control ("" for the window itself, as when the focused field was locked).
    bool press(std::string_view control, DialogKey key) {
        return (control.empty() || showPageOf(control)) && rt.pressKey(kMain, control, key);
    }
    bool showPageOf(std::string_view control) { return test::showPageOf(rt, control); }
    // Picks a kind of task in the mode dialog, opened from its menu entry.
    void chooseMode(std::string_view radio) {
        rt.onModal([this, radio] {
            rt.click(window::ModeSelectDialog, radio);
            rt.click(window::ModeSelectDialog, dlg::图形按钮1);
        });
        rt.click(kMain, "超级按钮1");
        rt.click(kMain, "超级按钮5");
    }
    // The countdown's start and change buttons, or the clock-time ones in their place.
    void showScheduleButtons(bool countdown) { chooseMode(countdown ? dlg::倒时单选框 : dlg::其他单选框); }
    void showCountdownButtons() { showScheduleButtons(true); }
    // The same buttons put in view without the dialog, which would ask before
    // dropping what is armed.
    void placeScheduleButtons(bool countdown) {
        rt.setVisible(kMain, mainw::计时图形按钮, countdown);
        rt.setVisible(kMain, mainw::定时图形按钮, !countdown);
        rt.setVisible(kMain, mainw::计时更改按钮, countdown);
        rt.setVisible(kMain, mainw::定时更改按钮, !countdown);
    }
    void enterClockTarget(std::string_view h, std::string_view m, std::string_view s, std::string_view page = "") {
        type(joinTexts("时编辑框", page), h);
        type(joinTexts("分编辑框", page), m);
        type(joinTexts("秒编辑框", page), s);
    }

    std::string text(std::string_view control) { return rt.text(kMain, control); }
    std::string caption() { return rt.text(kMain, ""); }
    bool enabled(std::string_view control) { return rt.enabled(kMain, control); }
    int period(std::string_view timer) { return rt.period(kMain, timer); }

    void tick() { rt.advance(1000); }
    // The machine sleeps: both clocks move on and nothing ticks; on waking the
    // system says so and the overdue ticks come at once.
    void sleep(std::int64_t ms) {
        rt.advanceQuietly(ms);
        rt.resumeFromSleep();
        rt.deliverDueTimers();
    }
    // Runs the clock on to that second of the day (tomorrow's if it is past).
    void runUntil(int hour, int minute, int second) {
        const DateTime now = rt.now();
        DateTime target = now;
        target.hour = hour;
        target.minute = minute;
        target.second = second;
        std::int64_t ms = (toSerialSeconds(target) - toSerialSeconds(now)) * 1000;
        if (ms < 0) ms += 86400 * 1000;
        rt.advance(ms);
    }
    std::string clock() { return dateTimeToText(rt.now()).substr(11); }

    Texts requestsStartingWith(std::string_view prefix) { return test::requestsStartingWith(rt, prefix); }
    Texts powerRequests() { return requestsStartingWith("power"); }
    Texts messages() { return requestsStartingWith("message"); }
    bool timeFieldsEnabled(bool on) {
        for (const char* f : {"时编辑框", "分编辑框", "秒编辑框", "时编辑框1", "分编辑框1", "秒编辑框1"})
            if (enabled(f) != on) return false;
        return true;
    }
};

// A copy started from a console with `args`, beside whatever runs on the system.
struct SecondCopy {
    Driver p;
    int exitCode;
    SecondCopy(std::shared_ptr<HeadlessSystem> system, Args args) : p(std::move(system)) {
        p.rt.setArguments(std::move(args));
        p.rt.setConsole(true);
        exitCode = p.start();
    }
};

// A scenario's first copy, started on a system of its own, the others started beside it.
class AppTest : public ::testing::Test {
protected:
    std::shared_ptr<HeadlessSystem> system = std::make_shared<HeadlessSystem>();
    std::unique_ptr<Driver> first = std::make_unique<Driver>(system);
    HeadlessRuntime& rt = first->rt;
    void SetUp() override { ASSERT_EQ(first->start(), 0); }
};

} // namespace oravix::test
