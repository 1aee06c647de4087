#pragma once
// The program's MainWindow on a headless runtime, and the few moves a person
// at that window makes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/timetext.h"
#include "runtime/headless/headless_runtime.h"
#include "shell/app.h"
#include "ui/names.h"

namespace oravix::fixture {

inline constexpr std::string_view kTabs = "选择夹1";

inline DateTime on9May(int hour, int minute, int second, int millisecond = 500) {
    return DateTime{2024, 5, 9, hour, minute, second, millisecond};
}

// A running main window. Its timers tick at the millisecond of the start time.
struct Harness {
    HeadlessRuntime rt;
    App app{rt};
    Engine& engine = app.engine();
    std::vector<std::string> notices;  // what the notification area would have been told

    // The real program's MainWindow, started as the program starts it; the
    // reminder and information boxes are the real ones.
    explicit Harness(DateTime start) : rt(start) {
        engine.setNoticeHook([this](const std::string& text) { notices.push_back(text); });
        app.run();
    }
    Harness(int hour, int minute, int second, int millisecond = 500)
        : Harness(on9May(hour, minute, second, millisecond)) {}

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
    bool type(std::string_view field, std::string_view text) { return showPageOf(field) && rt.type(kMainWindow, field, text); }
    bool clear(std::string_view field) { return showPageOf(field) && rt.clearByUser(kMainWindow, field); }
    bool click(std::string_view control) { return showPageOf(control) && rt.click(kMainWindow, control); }
    bool paste(std::string_view field, std::string_view text) { return showPageOf(field) && rt.paste(kMainWindow, field, text); }
    // A key with the focus in the control ("" for the window itself, as when the focused field was locked).
    bool press(std::string_view control, DialogKey key) {
        return (control.empty() || showPageOf(control)) && rt.pressKey(kMainWindow, control, key);
    }
    bool showPageOf(std::string_view control) {
        for (std::string name(control); !name.empty();) {
            const ControlDesc& c = rt.control(kMainWindow, name);
            if (c.parent == kTabs) return rt.selectPage(kMainWindow, kTabs, c.page);
            name = c.parent;
        }
        return true;
    }
    // Picks a kind of task in the mode dialog, opened from its menu entry.
    void chooseMode(std::string_view radio) {
        rt.onModal([this, radio] {
            rt.click(window::ModeSelectDialog, radio);
            rt.click(window::ModeSelectDialog, dlg::图形按钮1);
        });
        rt.click(kMainWindow, "超级按钮1");
        rt.click(kMainWindow, "超级按钮5");
    }
    // The countdown's start and change buttons, or the clock-time ones in their place.
    void showScheduleButtons(bool countdown) { chooseMode(countdown ? dlg::倒时单选框 : dlg::其他单选框); }
    void showCountdownButtons() { showScheduleButtons(true); }
    // The same buttons put in view without the dialog, which would ask before
    // dropping what is armed.
    void placeScheduleButtons(bool countdown) {
        rt.setVisible(kMainWindow, mainw::计时图形按钮, countdown);
        rt.setVisible(kMainWindow, mainw::定时图形按钮, !countdown);
        rt.setVisible(kMainWindow, mainw::计时更改按钮, countdown);
        rt.setVisible(kMainWindow, mainw::定时更改按钮, !countdown);
    }
    void enterClockTarget(std::string_view h, std::string_view m, std::string_view s, std::string_view page = "") {
        type(joinTexts("时编辑框", page), h);
        type(joinTexts("分编辑框", page), m);
        type(joinTexts("秒编辑框", page), s);
    }

    std::string text(std::string_view control) { return rt.text(kMainWindow, control); }
    std::string caption() { return rt.text(kMainWindow, ""); }
    bool enabled(std::string_view control) { return rt.enabled(kMainWindow, control); }
    int period(std::string_view timer) { return rt.period(kMainWindow, timer); }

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

    std::vector<std::string> requestsStartingWith(std::string_view prefix) {
        std::vector<std::string> found;
        for (const std::string& r : rt.requestsBesides("PowerWarningBox"))
            if (r.compare(0, prefix.size(), prefix) == 0) found.push_back(r);
        return found;
    }
    std::vector<std::string> powerRequests() { return requestsStartingWith("power"); }
    std::vector<std::string> messages() { return requestsStartingWith("message"); }
    bool timeFieldsEnabled(bool on) {
        for (const char* f : {"时编辑框", "分编辑框", "秒编辑框", "时编辑框1", "分编辑框1", "秒编辑框1"})
            if (enabled(f) != on) return false;
        return true;
    }
};

} // namespace oravix::fixture
