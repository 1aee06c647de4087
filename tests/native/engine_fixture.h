#pragma once
// MainWindow as the engine sees it, wired to an Engine inside a headless
// runtime, and the few moves a person at that window makes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/timetext.h"
#include "runtime/headless/headless_runtime.h"

namespace oravix::fixture {

inline constexpr std::string_view kTabs = "选择夹1";

inline WindowDesc mainWindow(Engine& engine) {
    WindowDesc w;
    w.name = std::string(kMainWindow);
    w.rect = {200, 150, 300, 194};
    w.caption = "Oravix";
    const auto add = [&w](ControlKind kind, std::string name, int page = -1, std::string text = "") -> ControlDesc& {
        ControlDesc c;
        c.kind = kind;
        c.name = std::move(name);
        if (page >= 0) c.parent = std::string(kTabs);
        c.page = page;
        c.text = std::move(text);
        w.controls.push_back(std::move(c));
        return w.controls.back();
    };
    const auto timeField = [&](std::string name, int page, void (Engine::*read)(std::string_view)) {
        ControlDesc& f = add(ControlKind::Edit, name, page);
        f.maxLength = 2;
        f.numbersOnly = true;
        f.onChanged = [&engine, read, name] { (engine.*read)(name); };
    };
    const auto radios = [&](int page, std::string_view suffix) {
        for (const char* action : {"关机", "重启", "注销", "待机"}) add(ControlKind::Radio, action + std::string(suffix), page);
        w.controls[w.controls.size() - 4].checked = 1;
    };

    add(ControlKind::PictureButton, "定时图形按钮").onClick = [&engine] { engine.armClockSchedule(); };
    add(ControlKind::PictureButton, "定时更改按钮").onClick = [&engine] { engine.changeClockSchedule(); };
    add(ControlKind::PictureButton, "计时图形按钮").onClick = [&engine] { engine.armCountdown(); };
    add(ControlKind::PictureButton, "计时更改按钮").onClick = [&engine] { engine.changeCountdown(); };

    // First page: clock-time shutdown.
    timeField("时编辑框", 0, &Engine::readTargetHour);
    timeField("分编辑框", 0, &Engine::readTargetMinute);
    timeField("秒编辑框", 0, &Engine::readTargetSecond);
    radios(0, "");
    add(ControlKind::Label, "时间标签", 0);
    add(ControlKind::Label, "现在时间标签", 0);
    add(ControlKind::Label, "剩余时间标签", 0);

    // Second page: countdown.
    for (const char* name : {"编辑框1", "编辑框2", "编辑框3"}) {
        ControlDesc& f = add(ControlKind::Edit, name, 1);
        f.maxLength = 2;
        f.numbersOnly = true;
    }
    radios(1, "1");
    add(ControlKind::SuperButton, "超级按钮4", 1, "暂停").onClick = [&engine] { engine.toggleCountdownPause(); };
    add(ControlKind::Label, "现在时间标签2", 1);
    add(ControlKind::Label, "现在时间标签3", 1);

    // Third page: other tasks.
    timeField("时编辑框1", 2, &Engine::readTargetHour);
    timeField("分编辑框1", 2, &Engine::readTargetMinute);
    timeField("秒编辑框1", 2, &Engine::readTargetSecond);
    add(ControlKind::Check, "运行程序选择框", 2, "运行程序");
    add(ControlKind::Edit, "运行程序编辑框", 2);
    add(ControlKind::Check, "弹出窗口选择框", 2, "弹出窗口");
    add(ControlKind::Edit, "窗口内容编辑框", 2).multiLine = true;
    add(ControlKind::Check, "播放音乐选择框", 2, "播放音乐");
    add(ControlKind::Edit, "播放音乐编辑框", 2);
    add(ControlKind::Label, "时间标签1", 2);
    add(ControlKind::Label, "现在时间标签1", 2);

    add(ControlKind::Tab, std::string(kTabs)).pages = {"定时关机", "计时关机", "其他功能"};

    const auto timer = [&](std::string name, int period, void (Engine::*tick)()) {
        ControlDesc& t = add(ControlKind::Timer, std::move(name));
        t.period = period;
        t.onTick = [&engine, tick] { (engine.*tick)(); };
    };
    timer("时钟1", 1000, &Engine::refreshDateLabels);
    timer("现在时间时钟", 1000, &Engine::refreshClockLabels);
    timer("剩余时间时钟", 1000, &Engine::tickClockSchedule);
    timer("时钟2", 0, &Engine::tickCountdown);

    w.onCreated = [&engine] {
        engine.refreshDateLabels();
        engine.refreshClockLabels();
    };
    return w;
}

inline DateTime on9May(int hour, int minute, int second, int millisecond = 500) {
    return DateTime{2024, 5, 9, hour, minute, second, millisecond};
}

// A running main window. Its timers tick at the millisecond of the start time.
struct Harness {
    HeadlessRuntime rt;
    Engine engine{rt};

    explicit Harness(DateTime start) : rt(start) {
        // The boxes open as modal windows, so they show in the record.
        engine.setReminderBoxHook([this] { rt.loadModal(box("ReminderBox")); });
        engine.setInfoBoxHook([this] { rt.loadModal(box("InfoBox")); });
        rt.loadStartupWindow(mainWindow(engine));
    }
    Harness(int hour, int minute, int second, int millisecond = 500)
        : Harness(on9May(hour, minute, second, millisecond)) {}

    static WindowDesc box(std::string name) {
        WindowDesc w;
        w.name = std::move(name);
        return w;
    }

    // A person turns to the control's page first.
    bool type(std::string_view field, std::string_view text) { return showPageOf(field) && rt.type(kMainWindow, field, text); }
    bool clear(std::string_view field) { return showPageOf(field) && rt.clearByUser(kMainWindow, field); }
    bool click(std::string_view control) { return showPageOf(control) && rt.click(kMainWindow, control); }
    bool showPageOf(std::string_view control) {
        const int page = rt.control(kMainWindow, control).page;
        return page < 0 || rt.selectPage(kMainWindow, kTabs, page);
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
        for (const std::string& r : rt.requests())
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
