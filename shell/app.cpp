#include "shell/app.h"

#include <variant>

#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {

App::App(Runtime& rt) : rt_(rt), engine_(rt) {
    engine_.attach(static_cast<SchedulePanel&>(mainWindow_));
    engine_.attach(static_cast<WatchPanel&>(mainWindow_));
    engine_.watch(warning_);
    engine_.setNoticeHook([this](const std::string& text) { warning_.tell(text); });
}

namespace {

constexpr int kAnswerTimeoutMs = 5000;

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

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
    if (orders_.acts()) return handOver();
    if (orders_.hide) {
        // Hidden with a copy running: that copy hides.
        instanceAtStart_ = checkAlreadyRunning(kInstanceObjectName);
        if (*instanceAtStart_ == 1) return handOver();
    }
    // The start-up work, the icon's events and its removal are the shell's.
    WindowDesc main = mainWindow_.describe();
    main.onCreated = [this] { prepareMainWindow(); };
    main.onTrayEvent = [this](TrayEvent event) { tray_.handleTrayEvent(event); };
    main.onDestroying = [this] {
        rt_.acceptOrders(nullptr);
        tray_.removeTrayIcon();
        engine_.closeDown();
    };
    rt_.loadStartupWindow(main);
    // Set up first, then another copy's orders: a copy that finds this one
    // starting waits for it.
    if (rt_.windowExists(kMainWindow))
        rt_.acceptOrders([this](std::string_view text) { return takeOrders(text); },
                         [this](bool held) { warning_.channelHeld(held); });
    rt_.runMessageLoop();  // until MainWindow is gone, and with it the orders' handler
    return 0;
}

int App::handOver() {
    // Refused by the rules the running copy arms by: no copy is bothered, none is started.
    if (const auto refusal = refuseAtOnce(orders_.order, rt_)) {
        report(*refusal);
        return static_cast<int>(OrderAnswer::Refused);
    }
    if (!instanceAtStart_ && !copyRuns()) {
        // Only what arms something starts a copy: anything else finds nothing waiting.
        if (!std::holds_alternative<PowerOrder>(orders_.order) && !std::holds_alternative<WatchOrder>(orders_.order)) {
            rt_.printToParentConsole(nothingWaitingText());
            return static_cast<int>(OrderAnswer::NothingWaiting);
        }
        // Nobody to carry a power order out: a copy is started apart from the
        // script, with only its icon, and the script goes on at once.
        if (!rt_.startDetachedCopy({"/hide"})) {
            report(noAnswerText());
            return static_cast<int>(OrderAnswer::NoAnswer);
        }
    }
    const CopyReply reply = rt_.sendToRunningCopy(encodeOrders(rt_.arguments()), kAnswerTimeoutMs, kInstanceObjectName);
    if (reply.kind == CopyReply::Kind::NotTheCopy) {
        report(notTheCopyText());
        return static_cast<int>(OrderAnswer::NoAnswer);
    }
    const auto answer = reply.kind == CopyReply::Kind::Answered ? decodeAnswer(reply.text) : std::nullopt;
    if (!answer) {
        report(noAnswerText());
        return static_cast<int>(OrderAnswer::NoAnswer);
    }
    // What was cancelled, or that nothing was: said where a script reads it, never in a box.
    if (answer->code == OrderAnswer::Refused) report(answer->line);
    else if (!answer->line.empty()) rt_.printToParentConsole(answer->line);
    return static_cast<int>(answer->code);
}

bool App::copyRuns() {
    const auto opened = rt_.openFileMappingA(kInstanceObjectName);
    if (opened) rt_.closeHandle(*opened);
    return opened.has_value();
}

Answer App::carryOut(const Orders& orders) {
    // Judged here, by the engine's rules, as the pages' 开始 judges: the sender's checks are not ours.
    const Answer answer = std::visit(
        Overloaded{
            [](std::monostate) { return Answer{}; },
            [this](const PowerOrder& p) {
                const auto refusal =
                    p.countdown ? engine_.orderCountdown(p.code, p.hour, p.minute, p.second)
                                : engine_.orderClockSchedule(p.code, ClockTarget{p.hour, p.minute, p.second});
                return refusal ? refusedAnswer(*refusal) : Answer{};
            },
            // The program may be gone by now.
            [this](const WatchOrder& w) {
                const auto refusal = engine_.orderWatch(w);
                return refusal ? refusedAnswer(*refusal) : Answer{};
            },
            [this](CancelOrder) {
                const std::string dropped = cancelledText(engine_.cancelArmed());
                return dropped.empty() ? Answer{OrderAnswer::NothingWaiting, nothingWaitingText()}
                                       : Answer{OrderAnswer::Done, dropped};
            },
        },
        orders.order);
    if (orders.hide && answer.code != OrderAnswer::Refused) mainWindow_.hideMainWindow();
    return answer;
}

std::string App::takeOrders(std::string_view text) {
    const auto parsed = decodeOrders(text);
    const auto* orders = std::get_if<Orders>(&parsed);
    // Only what a start hands over: something to do, or to hide.
    if (!orders || orders->usage || (!orders->acts() && !orders->hide))
        return encodeAnswer({OrderAnswer::Refused, usageLine()});
    return encodeAnswer(carryOut(*orders));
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

void App::exitProgram() {
    if (!mayDropArmed(*this, kExitQuestion)) return;
    // The program may have been ended while the question was open.
    if (rt_.windowExists(kMainWindow)) rt_.destroyWindow(kMainWindow);
}

void App::finishExit() {
    rt_.destroyWindow(kMainWindow);
    rt_.destroyWindow(window::ExitHelperWindow);
}

} // namespace oravix
