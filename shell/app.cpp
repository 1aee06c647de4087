#include "shell/app.h"

#include "ui/windows.h"

namespace oravix {

namespace {
constexpr std::string_view kAlreadyRunningBox = "AlreadyRunningBox";
constexpr std::string_view kExitHelperWindow = "ExitHelperWindow";
} // namespace

App::App(Runtime& rt) : rt_(rt), engine_(rt) {}

int App::run() {
    rt_.loadStartupWindow(mainWindowDesc(*this));
    rt_.runMessageLoop();
    return 0;
}

int App::checkAlreadyRunning(std::string_view name) {
    int answer;
    const auto opened = rt_.openFileMappingA(name);
    if (opened) {
        answer = 1;
    } else {
        // Never closed: the object lives as long as this process.
        answer = rt_.createFileMappingA(name) ? 0 : -1;
    }
    if (opened) rt_.closeHandle(*opened);
    return answer;
}

void App::prepareMainWindow() {
    if (checkAlreadyRunning(kInstanceObjectName) == 1) rt_.loadModal(alreadyRunningBoxDesc(*this));
    rt_.setGeometry(kMainWindow, "", Geometry::Width, 300);
    rt_.setGeometry(kMainWindow, "", Geometry::Height, 194);
    engine_.refreshDateLabels();
    engine_.refreshClockLabels();
    rt_.setVisible(kMainWindow, "图片框2", true);
    rt_.setGeometry(kMainWindow, "图片框2", Geometry::Left, 43);
    rt_.setGeometry(kMainWindow, "图片框2", Geometry::Top, 30);
}

void App::fillAlreadyRunningBox() {
    rt_.playSound("open.wav");
    if (checkAlreadyRunning(kInstanceObjectName) == 1)
        rt_.setText(kAlreadyRunningBox, "编辑框1", "程序已经在运行啦！");
}

void App::endSecondInstance() {
    rt_.playSound("close.wav");
    rt_.exitProcess(0);
}

void App::exitProgram() { rt_.destroyWindow(kMainWindow); }

void App::exitThroughHelperWindow() {
    hideDropDownPanel("外形框2");
    rt_.loadModal(exitHelperWindowDesc(*this));
}

void App::finishExit() {
    rt_.destroyWindow(kMainWindow);
    rt_.destroyWindow(kExitHelperWindow);
}

} // namespace oravix
