#pragma once
// One Oravix process on the headless backend, started as the real program starts.
#include <memory>

#include <gtest/gtest.h>

#include "runtime/headless/headless_runtime.h"
#include "shell/app.h"

namespace oravix::test {

inline constexpr std::string_view kMain = "MainWindow";

inline DateTime at(int h, int m, int s, int y = 2025, int mo = 1, int d = 1) { return {y, mo, d, h, m, s, 0}; }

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

class AppTest : public ::testing::Test {
protected:
    std::shared_ptr<HeadlessSystem> system = std::make_shared<HeadlessSystem>();
    std::unique_ptr<Process> first = std::make_unique<Process>(system);
    HeadlessRuntime& rt = first->rt;
    void SetUp() override { ASSERT_EQ(first->start(), 0); }
};

} // namespace oravix::test
