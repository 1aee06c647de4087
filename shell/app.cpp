#include "shell/app.h"

#include <iterator>
#include <variant>

#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {

App::App(Runtime& rt) : rt_(rt), engine_(rt) {
    engine_.attach(mainWindow_);
    engine_.watch(warning_);
    engine_.setNoticeHook([this](const std::string& text) { warning_.tell(text); });
}

namespace {

// Refusals travel between copies as numbers.
constexpr std::string_view kRefusals[] = {"错误", "小于当前时间", "时间输入错误"};
constexpr int kNotAnOrder = 9;
constexpr int kAnswerTimeoutMs = 5000;

int codeOf(const std::optional<std::string>& refusal) {
    if (!refusal) return 0;
    for (int i = 0; i < static_cast<int>(std::size(kRefusals)); ++i)
        if (kRefusals[i] == *refusal) return i + 1;
    return kNotAnOrder;
}

} // namespace

int App::run() {
    const auto parsed = parseCommandLine(rt_.arguments());
    if (const auto* bad = std::get_if<BadArguments>(&parsed)) {
        report(bad->why);  // nothing armed, no copy left running
        return static_cast<int>(OrderAnswer::Refused);
    }
    orders_ = std::get<Orders>(parsed);
    if (orders_.usage) {
        report(usageText());
        return 0;
    }
    if (orders_.any()) {
        // A copy runs already: it carries the orders out, and says how it went.
        instanceAtStart_ = checkAlreadyRunning(kInstanceObjectName);
        if (*instanceAtStart_ == 1) {
            const auto answer = rt_.sendToRunningCopy(kMainWindow, encodeOrders(orders_), kAnswerTimeoutMs);
            if (!answer) {
                report("没有正在运行的 Oravix 应答。");
                return static_cast<int>(OrderAnswer::NoAnswer);
            }
            if (*answer == 0) return static_cast<int>(OrderAnswer::Done);
            report(*answer >= 1 && *answer <= static_cast<int>(std::size(kRefusals))
                       ? std::string(kRefusals[*answer - 1])
                       : usageLine());
            return static_cast<int>(OrderAnswer::Refused);
        }
    }
    // The icon is the shell's: its events come here, and it goes with the window.
    WindowDesc main = mainWindow_.describe();
    main.onTrayEvent = [this](TrayEvent event) { tray_.handleTrayEvent(event); };
    main.onDestroying = [this] { tray_.removeTrayIcon(); };
    rt_.loadStartupWindow(main);
    if (orders_.any()) {
        if (const auto refusal = carryOut(orders_)) {
            // The user asked for this copy only to carry the orders out.
            report(*refusal);
            exitProgram();
            return static_cast<int>(OrderAnswer::Refused);
        }
    }
    rt_.runMessageLoop();
    return 0;
}

std::optional<std::string> App::carryOut(const Orders& orders) {
    if (orders.cancel) engine_.cancelArmed();
    if (!orders.power) return std::nullopt;
    const PowerOrder& p = *orders.power;
    return p.countdown ? engine_.orderCountdown(p.code, p.hour, p.minute, p.second)
                       : engine_.orderClockSchedule(p.code, ClockTarget{p.hour, p.minute, p.second});
}

int App::takeOrders(std::string_view text) {
    const auto orders = decodeOrders(text);
    if (!orders) return kNotAnOrder;
    return codeOf(carryOut(*orders));
}

void App::report(const std::string& text) {
    if (!rt_.printToParentConsole(text)) openNoticeBox(*this, text);
}

int App::checkAlreadyRunning(std::string_view name) {
    int answer;
    const auto opened = rt_.openFileMappingA(name);
    if (opened) {
        answer = 1;
    } else if (const auto created = rt_.createFileMappingA(name)) {
        // Never closed: the object lives as long as this process. Another copy
        // may have made it since the open found nothing: the creation knows.
        answer = created->existed ? 1 : 0;
    } else {
        answer = -1;
    }
    if (opened) rt_.closeHandle(*opened);
    return answer;
}

bool App::anotherInstanceRuns() {
    // A start with orders asked once, before any window: asking again would find itself.
    if (instanceAtStart_) return *instanceAtStart_ == 1;
    return checkAlreadyRunning(kInstanceObjectName) == 1;
}

void App::prepareMainWindow() {
    if (anotherInstanceRuns()) openAlreadyRunningBox(*this);
    rt_.setGeometry(kMainWindow, "", Geometry::Width, 300);
    rt_.setGeometry(kMainWindow, "", Geometry::Height, 194);
    engine_.refreshDateLabels();
    engine_.refreshClockLabels();
    tray_.installTrayIcon();
    tray_.setUpMenuSkin();
    // Started hidden: only the icon in the notification area shows the program.
    if (orders_.hide) {
        rt_.setVisible(kMainWindow, "", false);
        return;
    }
    rt_.setVisible(kMainWindow, "图片框2", true);
    rt_.setGeometry(kMainWindow, "图片框2", Geometry::Left, 43);
    rt_.setGeometry(kMainWindow, "图片框2", Geometry::Top, 30);
}

void App::endSecondInstance() {
    rt_.playSound("close.wav");
    rt_.exitProcess(0);
}

void App::exitProgram() { rt_.destroyWindow(kMainWindow); }

void App::finishExit() {
    rt_.destroyWindow(kMainWindow);
    rt_.destroyWindow(window::ExitHelperWindow);
}

} // namespace oravix
