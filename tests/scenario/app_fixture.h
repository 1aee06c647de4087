#pragma once
// One Oravix process on the headless backend, started as the real program starts.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/power_rows.h"
#include "runtime/headless/headless_runtime.h"
#include "shell/app.h"
#include "ui/main_window.h"

namespace oravix::test {

inline constexpr std::string_view kMain = "MainWindow";

inline DateTime at(int h, int m, int s, int y = 2025, int mo = 1, int d = 1) { return {y, mo, d, h, m, s, 0}; }

// Arms the clock-time schedule as a hand does: the power choice ("" for none), the
// fields of the first page (the third with suffix "1"), then 开始.
inline void armClockTime(HeadlessRuntime& r, const char* h, const char* m, const char* s, const char* power = "关机",
                         const char* suffix = "") {
    for (const PowerRow& row : kPowerRows) r.setChecked(kMain, powerChoiceName(PowerPage::Clock, row.code), 0);
    if (*power) r.setChecked(kMain, power, 1);
    r.selectPage(kMain, "选择夹1", *suffix ? 2 : 0);
    for (const auto& [field, text] : {std::pair{"时编辑框", h}, {"分编辑框", m}, {"秒编辑框", s}}) {
        r.clearByUser(kMain, std::string(field) + suffix);
        r.type(kMain, std::string(field) + suffix, text);
    }
    r.click(kMain, "定时图形按钮");
}

// Arms a countdown of minutes and seconds with a power choice ("" for none), its
// buttons shown as the countdown mode shows them.
inline void armCountdownFor(HeadlessRuntime& r, const char* minutes, const char* seconds, const char* power) {
    for (const PowerRow& row : kPowerRows) r.setChecked(kMain, powerChoiceName(PowerPage::Countdown, row.code), 0);
    if (*power) r.setChecked(kMain, power, 1);
    r.setVisible(kMain, "计时图形按钮", true);
    r.setVisible(kMain, "计时更改按钮", true);
    r.selectPage(kMain, "选择夹1", 1);
    for (const auto& [field, text] : {std::pair{"编辑框2", minutes}, {"编辑框3", seconds}}) {
        r.clearByUser(kMain, field);
        r.type(kMain, field, text);
    }
    r.click(kMain, "计时图形按钮");
}

struct Process {
    explicit Process(std::shared_ptr<HeadlessSystem> system, DateTime start = at(10, 0, 0))
        : rt(std::move(system), start), app(rt) {}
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
    HeadlessRuntime rt;
    App app;
};

using Texts = std::vector<std::string>;
using Args = std::vector<std::string>;

// What the program printed to the console that started it.
inline Texts consoleLines(HeadlessRuntime& rt) {
    Texts lines;
    for (const auto& r : rt.requests())
        if (r.rfind("console ", 0) == 0) lines.push_back(r.substr(8));
    return lines;
}

// A copy started from a console with `args`, beside whatever runs on the system.
struct SecondCopy {
    Process p;
    int exitCode;
    SecondCopy(std::shared_ptr<HeadlessSystem> system, Args args) : p(std::move(system)) {
        p.rt.setArguments(std::move(args));
        p.rt.setConsole(true);
        exitCode = p.start();
    }
};

class AppTest : public ::testing::Test {
protected:
    std::shared_ptr<HeadlessSystem> system = std::make_shared<HeadlessSystem>();
    std::unique_ptr<Process> first = std::make_unique<Process>(system);
    HeadlessRuntime& rt = first->rt;
    void SetUp() override { ASSERT_EQ(first->start(), 0); }
};

} // namespace oravix::test
