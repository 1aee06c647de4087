#include "shell/app.h"

#include "ui/dialogs.h"
#include "ui/names.h"

namespace oravix {

App::App(Runtime& rt) : rt_(rt), engine_(rt) {
    engine_.attach(mainWindow_);
    engine_.setNoticeHook([this](const std::string& text) { warning_.tell(text); });
}

int App::run() {
    rt_.loadStartupWindow(mainWindow_.describe());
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

bool App::anotherInstanceRuns() { return checkAlreadyRunning(kInstanceObjectName) == 1; }

void App::prepareMainWindow() {
    if (anotherInstanceRuns()) openAlreadyRunningBox(*this);
    rt_.setGeometry(kMainWindow, "", Geometry::Width, 300);
    rt_.setGeometry(kMainWindow, "", Geometry::Height, 194);
    engine_.refreshDateLabels();
    engine_.refreshClockLabels();
    tray_.installTrayIcon();
    tray_.setUpMenuSkin();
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
